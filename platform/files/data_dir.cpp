// Where the programs keep their files, settled once per process.
#include "platform/files/data_dir.h"

#include "platform/files/files.h"
#include "platform/files/paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

std::string withSlash(std::string path) {
  if (path.empty() || path.back() != '/')
    path += '/';
  return path;
}

std::string withoutSlash(std::string path) {
  while (path.size() > 1 && path.back() == '/')
    path.pop_back();
  return path;
}

// Made absolute against the working directory, so every later path built on
// it names the same place.
std::string absolute(const std::string &path) {
  if (path.empty() || path.front() == '/')
    return path;
  char cwd[4096];
  if (::getcwd(cwd, sizeof cwd) == nullptr)
    return path;
  return withSlash(cwd) + path;
}

// Empty counts as unset, as for the XDG variables.
std::optional<std::string> nonEmpty(const std::optional<std::string> &value) {
  if (!value || value->empty())
    return std::nullopt;
  return value;
}

DataDirectory failure(std::string error) {
  DataDirectory d;
  d.error = std::move(error);
  return d;
}

DataDirectory success(const std::string &path) {
  DataDirectory d;
  d.ok = true;
  d.path = withSlash(path);
  return d;
}

std::string why(int err) {
  return std::strerror(err);
}

// An existing directory the programs can write their files into; the error
// text otherwise ("" when it is usable).
std::string unusableReason(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0)
    return why(errno);
  if (!S_ISDIR(st.st_mode))
    return why(ENOTDIR);
  if (::access(path.c_str(), W_OK | X_OK) != 0)
    return "not writable (" + why(errno) + ")";
  return {};
}

// mkdir -p; new directories are private, as the XDG rules ask.
bool makeDirectories(const std::string &path, int &err) {
  std::string built;
  std::size_t start = 0;
  while (start <= path.size()) {
    std::size_t slash = path.find('/', start);
    std::size_t end = slash == std::string::npos ? path.size() : slash;
    built = path.substr(0, end);
    start = end + 1;
    if (built.empty())
      continue;
    if (::mkdir(built.c_str(), 0700) != 0 && errno != EEXIST) {
      err = errno;
      return false;
    }
  }
  return true;
}

// The default configuration of a program installed as PREFIX/bin/, or "".
std::string installedDefault(const std::string &executableDir) {
  std::string bin = withoutSlash(executableDir);
  if (namePart(bin) != "bin")
    return {};
  std::string candidate = dirPart(bin) + "share/zam/" + DEFAULT_CONFIG_NAME;
  struct stat st {};
  if (::stat(candidate.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    return {};
  return candidate;
}

// The directory, with the installed default configuration copied in when it
// has none of its own.
DataDirectory withDefaultConfig(const std::string &dir, const std::string &defaultConfig) {
  const std::string config = withSlash(dir) + DEFAULT_CONFIG_NAME;
  if (!regularFileExists(config)) {
    std::optional<std::vector<std::uint8_t>> bytes = readFile(defaultConfig);
    // Another copy of the program starting at the same moment may win the race.
    if (!bytes || (!writeNewFile(config, *bytes) && lastError() != EEXIST))
      return failure("cannot copy " + defaultConfig + " to " + config + ": " + why(lastError()));
  }
  return success(dir);
}

DataDirectory userDataDirectory(const DataDirectoryInputs &in, const std::string &defaultConfig) {
  // A relative XDG_DATA_HOME is to be ignored, as the XDG rules say.
  std::optional<std::string> xdg = nonEmpty(in.xdgDataHome);
  if (xdg && xdg->front() != '/')
    xdg.reset();
  std::optional<std::string> home = nonEmpty(in.home);
  if (!xdg && !home)
    return failure("HOME is not set, so the data directory $HOME/.local/share/zam is unknown "
                   "(set HOME, XDG_DATA_HOME or ZAM_HOME)");
  std::string base = xdg ? *xdg : withSlash(absolute(*home)) + ".local/share";
  std::string dir = withSlash(withoutSlash(base)) + "zam";

  struct stat st {};
  if (::stat(dir.c_str(), &st) != 0) {
    int err = errno;
    if (err != ENOENT || !makeDirectories(dir, err))
      return failure("cannot create the data directory " + dir + ": " + why(err));
  }
  if (std::string reason = unusableReason(dir); !reason.empty())
    return failure("data directory " + dir + ": " + reason);

  return withDefaultConfig(dir, defaultConfig);
}

std::optional<std::string> environmentValue(const char *name) {
  const char *value = std::getenv(name);
  return value == nullptr ? std::nullopt : std::optional<std::string>(value);
}

} // namespace

DataDirectory resolveDataDirectory(const DataDirectoryInputs &in) {
  if (std::optional<std::string> zamHome = nonEmpty(in.zamHome)) {
    std::string dir = withoutSlash(absolute(*zamHome));
    if (std::string reason = unusableReason(dir); !reason.empty())
      return failure("ZAM_HOME " + dir + ": " + reason);
    // An installed program starts in a new ZAM_HOME as in its XDG home.
    std::string defaultConfig = installedDefault(in.executableDir);
    return defaultConfig.empty() ? success(dir) : withDefaultConfig(dir, defaultConfig);
  }
  if (std::string defaultConfig = installedDefault(in.executableDir); !defaultConfig.empty())
    return userDataDirectory(in, defaultConfig);
  // A build tree or a portable folder: everything beside the program.
  if (in.executableDir.empty())
    return failure("cannot tell where the program is (/proc/self/exe: " + why(lastError()) + ")");
  return success(in.executableDir);
}

const DataDirectory &dataDirectory() {
  static const DataDirectory settled = [] {
    DataDirectoryInputs in;
    in.zamHome = environmentValue("ZAM_HOME");
    in.xdgDataHome = environmentValue("XDG_DATA_HOME");
    in.home = environmentValue("HOME");
    in.executableDir = executableDir();
    return resolveDataDirectory(in);
  }();
  return settled;
}

std::string programDir() {
  const DataDirectory &d = dataDirectory();
  return d.ok ? d.path : std::string();
}

} // namespace platform
