// The bottom of the file layer: the program's own path, case-insensitive name
// lookup and the last error, shared by the whole-file access.
#include "platform/files/paths.h"

#include "platform/host_context.h"

#include <cerrno>
#include <climits>
#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

FileState &state() {
  return hostContext().files;
}

} // namespace

int lastError() {
  return state().lastError;
}
void setLastError(int err) {
  state().lastError = err;
}

std::string executablePath() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) {
    setLastError(errno);
    return {};
  }
  return std::string(buf, static_cast<std::size_t>(n));
}

std::string dirPart(const std::string &path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

std::string namePart(const std::string &path) {
  auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string executableDir() {
  std::string path = executablePath();
  auto slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string resolvePath(const std::string &path) {
  struct stat st {};
  if (path.empty() || ::lstat(path.c_str(), &st) == 0)
    return path;
  std::string dir = dirPart(path);
  std::string name = namePart(path);
  if (name.empty())
    return path;
  DIR *d = ::opendir(dir.c_str());
  if (d == nullptr)
    return path;
  // The directory's own order is arbitrary: of several spellings the first
  // in name order wins, so the same file opens every time.
  std::string found;
  while (dirent *e = ::readdir(d)) {
    if (::strcasecmp(e->d_name, name.c_str()) == 0 && (found.empty() || e->d_name < found))
      found = e->d_name;
  }
  ::closedir(d);
  if (found.empty())
    return path;
  return (path.find('/') == std::string::npos ? std::string() : dir) + found;
}

} // namespace platform
