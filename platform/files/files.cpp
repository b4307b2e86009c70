#include "platform/files/files.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <poll.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// Standard input or output handed over in non-blocking mode (a parent may
// leave it so): wait until it is ready instead of failing.
bool wouldBlock() {
  return errno == EAGAIN || errno == EWOULDBLOCK;
}
bool waitReady(int fd, short events) {
  pollfd p{fd, events, 0};
  for (;;) {
    if (::poll(&p, 1, -1) >= 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

int fail() {
  setLastError(errno);
  return -1;
}

// Reads up to buffer.size() bytes at offset, retrying after signals and short
// reads; the count read (short only at end of file), or -1.
long readAtOffset(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer) {
  std::size_t done = 0;
  while (done < buffer.size()) {
    ssize_t n =
        ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(offset + done));
    if (n < 0) {
      if (errno == EINTR)
        continue;
      return fail();
    }
    if (n == 0)
      break;
    done += static_cast<std::size_t>(n);
  }
  return static_cast<long>(done);
}

// Writes everything, retrying after signals and short writes.
bool writeAll(int fd, std::span<const std::uint8_t> bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR || (wouldBlock() && waitReady(fd, POLLOUT)))
        continue;
      return false;
    }
    if (n == 0) {
      errno = EIO;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

// A rewrite goes to the file a symbolic link points at, not over the link.
std::string rewriteTarget(const std::string &path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    char buf[PATH_MAX];
    if (::realpath(path.c_str(), buf) != nullptr)
      return buf;
  }
  return path;
}

} // namespace

bool regularFileExists(const std::string &path) {
  struct stat st {};
  return !path.empty() && ::stat(resolvePath(path).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool isDirectory(const std::string &path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    fail();
    return false;
  }
  return S_ISDIR(st.st_mode);
}

bool makeDirectory(const std::string &path) {
  if (path.empty()) {
    errno = ENOENT;
    fail();
    return false;
  }
  if (::mkdir(path.c_str(), 0777) == 0)
    return true;
  if (errno != EEXIST) {
    fail();
    return false;
  }
  if (isDirectory(path))
    return true;
  errno = ENOTDIR;
  fail();
  return false;
}

bool isSymbolicLink(const std::string &path) {
  struct stat st {};
  return !path.empty() && ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool removeFile(const std::string &path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) {
    fail();
    return false;
  }
  if (!S_ISREG(st.st_mode)) {
    errno = S_ISDIR(st.st_mode) ? EISDIR : EPERM;
    fail();
    return false;
  }
  if (::unlink(path.c_str()) != 0) {
    fail();
    return false;
  }
  return true;
}

bool fileIsReadOnly(const std::string &path) {
  std::string target = resolvePath(path);
  struct stat st {};
  if (path.empty() || ::stat(target.c_str(), &st) != 0)
    return false;
  if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
    return true;
  return ::access(target.c_str(), W_OK) != 0 && (errno == EACCES || errno == EPERM);
}

std::vector<std::string> listMatching(const std::string &dir, const std::string &pattern,
                                      std::size_t maxNameLength) {
  std::vector<std::string> names;
  std::string base = dir.empty() ? std::string("./") : dir;
  if (base.back() != '/')
    base += '/';
  DIR *d = ::opendir(base.c_str());
  if (d == nullptr) {
    fail();
    return names;
  }
  while (dirent *e = ::readdir(d)) {
    std::string name = e->d_name;
    if (name.size() > maxNameLength || ::fnmatch(pattern.c_str(), name.c_str(), FNM_CASEFOLD) != 0)
      continue;
    struct stat st {};
    if (::stat((base + name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
      names.push_back(name);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return names;
}

InputFile::InputFile(const std::string &path) {
  // Non-blocking so that a FIFO of that name cannot hang the open; only
  // regular files are read.
  fd = ::open(resolvePath(path).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    fail();
    return;
  }
  struct stat st {};
  int statResult = ::fstat(fd, &st);
  if (statResult != 0 || !S_ISREG(st.st_mode)) {
    // errno is only fstat's when it failed; else it may be left from before.
    if (statResult == 0)
      errno = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    fail();
    ::close(fd);
    fd = -1;
  }
}

InputFile::InputFile(InputFile &&other) noexcept : fd(other.fd) {
  other.fd = -1;
}

InputFile &InputFile::operator=(InputFile &&other) noexcept {
  if (this != &other) {
    if (fd >= 0)
      ::close(fd);
    fd = other.fd;
    other.fd = -1;
  }
  return *this;
}

InputFile::~InputFile() {
  if (fd >= 0)
    ::close(fd);
}

InputFile standardInput() {
  InputFile in;
  in.fd = ::dup(STDIN_FILENO);
  if (in.fd < 0)
    setLastError(errno);
  return in;
}

bool writeStandardOutput(std::span<const std::uint8_t> bytes) {
  if (writeAll(STDOUT_FILENO, bytes))
    return true;
  setLastError(errno);
  return false;
}

bool writeStandardError(std::span<const std::uint8_t> bytes) {
  if (writeAll(STDERR_FILENO, bytes))
    return true;
  setLastError(errno);
  return false;
}

long InputFile::read(std::span<std::uint8_t> buffer) {
  if (fd < 0) {
    setLastError(EBADF);
    return -1;
  }
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n >= 0)
      return static_cast<long>(n);
    if (errno == EINTR || (wouldBlock() && waitReady(fd, POLLIN)))
      continue;
    return fail();
  }
}

long InputFile::readAt(std::uint64_t offset, std::span<std::uint8_t> buffer) {
  if (fd < 0) {
    setLastError(EBADF);
    return -1;
  }
  return readAtOffset(fd, offset, buffer);
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string &path, std::size_t maxBytes) {
  InputFile file(path);
  if (!file.isOpen())
    return std::nullopt;
  std::vector<std::uint8_t> data;
  std::uint8_t chunk[65536];
  while (data.size() < maxBytes) {
    std::size_t want = std::min(sizeof chunk, maxBytes - data.size());
    long n = file.read(std::span(chunk, want));
    if (n < 0)
      return std::nullopt;
    if (n == 0)
      break;
    data.insert(data.end(), chunk, chunk + n);
  }
  return data;
}

namespace {

// The permission bits of an existing file.
std::optional<mode_t> modeOf(const std::string &path) {
  struct stat st {};
  if (path.empty() || ::stat(resolvePath(path).c_str(), &st) != 0)
    return std::nullopt;
  return st.st_mode & 07777;
}

mode_t newFileMode() {
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// A rewrite's temporary file is ".NAME.<pid>.XXXXXX" beside NAME: the
// writer's process id tells one left by a writer that is gone (killed in the
// middle of a save) from one still being written.
std::string tempPrefix(const std::string &target) {
  return "." + namePart(target) + ".";
}

constexpr std::size_t TEMP_SUFFIX_LENGTH = 6; // mkstemp's XXXXXX

// The writer's process id in the name of one of target's temporary files;
// nullopt for any other name.
std::optional<pid_t> tempFileWriter(std::string_view name, std::string_view prefix) {
  if (!name.starts_with(prefix))
    return std::nullopt;
  name.remove_prefix(prefix.size());
  std::size_t dot = name.find('.');
  if (dot == 0 || dot == std::string_view::npos || dot > 9 ||
      name.size() - dot - 1 != TEMP_SUFFIX_LENGTH)
    return std::nullopt;
  pid_t pid = 0;
  for (char c : name.substr(0, dot)) {
    if (c < '0' || c > '9')
      return std::nullopt;
    pid = pid * 10 + (c - '0');
  }
  for (char c : name.substr(dot + 1))
    if (!std::isalnum(static_cast<unsigned char>(c)))
      return std::nullopt;
  if (pid <= 0)
    return std::nullopt;
  return pid;
}

// Removes target's temporary files whose writer no longer runs: only our own
// pattern, only regular files of our own user, and never one whose process
// is there (or may be: kill answers EPERM for another user's).
void removeStaleTempFiles(const std::string &dir, const std::string &target) {
  DIR *d = ::opendir(dir.c_str());
  if (d == nullptr)
    return; // the rewrite itself will say what is wrong
  const std::string prefix = tempPrefix(target);
  while (dirent *e = ::readdir(d)) {
    std::optional<pid_t> writer = tempFileWriter(e->d_name, prefix);
    if (!writer || ::kill(*writer, 0) == 0 || errno != ESRCH)
      continue;
    std::string path = dir + e->d_name;
    struct stat st {};
    if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
      ::unlink(path.c_str());
  }
  ::closedir(d);
}

// Removes one temporary file of a gone writer, with the checks above.
void removeStaleTemp(const std::string &path, pid_t writer) {
  if (::kill(writer, 0) == 0 || errno != ESRCH)
    return;
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
    ::unlink(path.c_str());
}

std::string smallLetters(std::string_view name) {
  std::string lower(name);
  for (char &c : lower)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

void addName(FolderWrites &folder, const std::string &name) {
  std::pair<std::string, std::string> entry{smallLetters(name), name};
  folder.removed.erase(entry);
  if (!std::binary_search(folder.names.begin(), folder.names.end(), entry))
    folder.added.insert(std::move(entry));
}

void forgetName(FolderWrites &folder, const std::string &name) {
  std::pair<std::string, std::string> entry{smallLetters(name), name};
  folder.added.erase(entry);
  folder.removed.insert(std::move(entry));
}

// The folder read once: its names, and the temporary files of gone writers.
void readFolder(FolderWrites &folder) {
  folder.read = true;
  DIR *d = ::opendir(folder.dir.c_str());
  if (d == nullptr)
    return;
  while (dirent *e = ::readdir(d)) {
    std::string_view name = e->d_name;
    folder.names.emplace_back(smallLetters(name), name);
    // ".NAME.<pid>.XXXXXX": the writer's pid before the last dot.
    std::size_t last = name.rfind('.');
    std::size_t before = last == std::string_view::npos || last == 0 ? std::string_view::npos
                                                                      : name.rfind('.', last - 1);
    if (name.starts_with('.') && before != std::string_view::npos && before > 0 &&
        tempFileWriter(name, name.substr(0, before + 1)))
      folder.staleTemps.emplace_back(name);
  }
  ::closedir(d);
  std::sort(folder.names.begin(), folder.names.end());
}

// The path of the folder's entry whose name matches `path`'s without regard
// to case, as resolvePath finds it, from the names read once.
std::string resolveInFolder(const FolderWrites &folder, const std::string &path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) == 0)
    return path;
  std::pair<std::string, std::string> key{smallLetters(namePart(path)), {}};
  // The first spelling in byte order, as resolvePath picks it.
  std::string found;
  for (auto at = std::lower_bound(folder.names.begin(), folder.names.end(), key);
       at != folder.names.end() && at->first == key.first; ++at)
    if (!folder.removed.contains(*at)) {
      found = at->second;
      break;
    }
  if (auto at = folder.added.lower_bound(key);
      at != folder.added.end() && at->first == key.first && (found.empty() || at->second < found))
    found = at->second;
  if (found.empty())
    return path;
  return (path.find('/') == std::string::npos ? std::string() : dirPart(path)) + found;
}

// Of the stale temporary files read once, those of `target`.
void removeStaleTempFiles(FolderWrites &folder, const std::string &target) {
  const std::string prefix = tempPrefix(target);
  std::erase_if(folder.staleTemps, [&](const std::string &name) {
    std::optional<pid_t> writer = tempFileWriter(name, prefix);
    if (writer)
      removeStaleTemp(folder.dir + name, *writer);
    return writer.has_value();
  });
}

bool inFolder(const FolderWrites *folder, const std::string &path) {
  return folder != nullptr && dirPart(path) == folder->dir;
}

// The rewrite itself: `mode` for the new file, else the old file's, else the
// default for a new file.
bool replaceFile(const std::string &path, std::span<const std::uint8_t> bytes,
                 std::optional<mode_t> mode, FolderWrites *folder = nullptr) {
  if (inFolder(folder, path) && !folder->read)
    readFolder(*folder);
  bool batched = inFolder(folder, path);
  std::string target = rewriteTarget(batched ? resolveInFolder(*folder, path) : resolvePath(path));
  std::string dir = dirPart(target);
  if (batched && dir == folder->dir)
    removeStaleTempFiles(*folder, target);
  else
    removeStaleTempFiles(dir, target);
  std::string temp = dir + tempPrefix(target) + std::to_string(::getpid()) + ".XXXXXX";
  int fd = ::mkostemp(temp.data(), O_CLOEXEC);
  if (fd < 0)
    return fail() == 0;
  if (!mode)
    mode = modeOf(target);

  bool ok =
      writeAll(fd, bytes) && ::fchmod(fd, mode.value_or(newFileMode())) == 0 && ::fsync(fd) == 0;
  if (!ok) {
    fail();
    ::close(fd);
    ::unlink(temp.c_str());
    return false;
  }
  if (::close(fd) != 0 || ::rename(temp.c_str(), target.c_str()) != 0) {
    fail();
    ::unlink(temp.c_str());
    return false;
  }
  // Make the rename itself durable; a failure here loses nothing already written.
  int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  if (batched && dir == folder->dir)
    addName(*folder, namePart(target));
  return true;
}

} // namespace

FolderWrites folderWrites(const std::string &dir) {
  FolderWrites folder;
  folder.dir = dir.empty() ? std::string("./") : dir;
  if (folder.dir.back() != '/')
    folder.dir += '/';
  return folder;
}

bool writeFileAtomic(FolderWrites &folder, const std::string &path,
                     std::span<const std::uint8_t> bytes) {
  return replaceFile(path, bytes, std::nullopt, &folder);
}

bool removeFile(FolderWrites &folder, const std::string &path) {
  if (!removeFile(path))
    return false;
  if (inFolder(&folder, path))
    forgetName(folder, namePart(path));
  return true;
}

bool writeFileAtomic(const std::string &path, std::span<const std::uint8_t> bytes) {
  return replaceFile(path, bytes, std::nullopt);
}

bool copyFileAtomic(const std::string &from, const std::string &to) {
  std::optional<std::vector<std::uint8_t>> bytes = readFile(from);
  if (!bytes)
    return false;
  return replaceFile(to, *bytes, modeOf(from));
}

bool writeNewFile(const std::string &path, std::span<const std::uint8_t> bytes,
                  const std::string &permissionsOf) {
  std::string target = resolvePath(path);
  // Private until its permissions are set, as the file it stands for may be.
  int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0)
    return fail() == 0;
  mode_t mode = modeOf(permissionsOf).value_or(newFileMode());
  bool ok = writeAll(fd, bytes) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
  if (!ok)
    fail();
  if (::close(fd) != 0 && ok) {
    fail();
    ok = false;
  }
  if (!ok) {
    ::unlink(target.c_str());
    return false;
  }
  int dfd = ::open(dirPart(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

namespace {

// Writes the bytes to an open file of a kind `wanted` takes (anything else
// fails with EINVAL), then closes it; every failure is recorded.
bool writeAndClose(int fd, bool (*wanted)(mode_t), std::span<const std::uint8_t> bytes) {
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !wanted(st.st_mode)) {
    errno = EINVAL;
    fail();
    ::close(fd);
    return false;
  }
  bool ok = writeAll(fd, bytes);
  if (!ok)
    fail();
  if (::close(fd) != 0 && ok) {
    fail();
    ok = false;
  }
  return ok;
}

} // namespace

bool appendToFile(const std::string &path, std::span<const std::uint8_t> bytes) {
  int fd = ::open(resolvePath(path).c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NONBLOCK,
                  0666);
  if (fd < 0)
    return fail() == 0;
  return writeAndClose(
      fd, [](mode_t mode) { return S_ISREG(mode); }, bytes);
}

namespace {

FileKind kindOfResolved(const std::string &path) {
  struct stat st {};
  if (path.empty() || ::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT)
      return FileKind::Missing;
    fail();
    return FileKind::Other;
  }
  if (S_ISREG(st.st_mode))
    return FileKind::Regular;
  if (S_ISDIR(st.st_mode))
    return FileKind::Directory;
  if (S_ISCHR(st.st_mode))
    return FileKind::CharacterDevice;
  if (S_ISFIFO(st.st_mode))
    return FileKind::Fifo;
  return FileKind::Other;
}

} // namespace

FileKind fileKind(const std::string &path) {
  return kindOfResolved(resolvePath(path));
}

FileKind fileKind(FolderWrites &folder, const std::string &path) {
  if (!inFolder(&folder, path))
    return fileKind(path);
  if (!folder.read)
    readFolder(folder);
  return kindOfResolved(resolveInFolder(folder, path));
}

bool writeIntoDevice(const std::string &path, std::span<const std::uint8_t> bytes) {
  // No O_CREAT: this never makes a file, and O_NOCTTY keeps a terminal from
  // becoming ours. A FIFO's open waits for its reader, as the shell's does.
  int fd = ::open(resolvePath(path).c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0)
    return fail() == 0;
  // One swapped for a file since it was asked about is for writeFileAtomic.
  return writeAndClose(
      fd, [](mode_t mode) { return S_ISCHR(mode) || S_ISFIFO(mode); }, bytes);
}

} // namespace platform
