#include "base/file_helpers.h"

#include "platform/files/files.h"

#include <algorithm>
#include <cerrno>
#include <limits>
#include <optional>
#include <vector>

namespace console {
namespace {

// Listed names longer than this do not fit the file picker's 12-character
// elements (an 8.3 name).
constexpr std::size_t LISTED_NAME_LENGTH = 12;
constexpr std::size_t SMALLEST_LINE_BUFFER = 256;
// countLines reads in pieces of this size whatever buffer the caller names:
// the count does not depend on it, and memory stays bounded.
constexpr std::size_t LINE_COUNT_CHUNK = 64 * 1024;
constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;

// writeNewFileBeside gives up after this many taken names.
constexpr int MAX_NAME_SUFFIX = 9999;

void beginOperation() {
  platform::setLastError(0);
}

void failWith(int err) {
  platform::setLastError(err);
}

struct SplitName {
  std::string dir; // with its trailing "/", or empty for the current directory
  std::string pattern;
};

SplitName splitName(const std::string &name) {
  auto slash = name.rfind('/');
  if (slash == std::string::npos)
    return SplitName{"", name};
  return SplitName{name.substr(0, slash + 1), name.substr(slash + 1)};
}

bool hasWildcards(const std::string &pattern) {
  return pattern.find_first_of("*?") != std::string::npos;
}

// Regular files matching a wildcard name. A directory that is missing simply
// holds no matches; other failures stay in lastError.
std::vector<std::string> matching(const std::string &name, std::size_t maxNameLength) {
  if (name.empty())
    return {};
  SplitName split = splitName(name);
  if (split.pattern.empty())
    return {};
  std::vector<std::string> names = platform::listMatching(split.dir, split.pattern, maxNameLength);
  if (platform::lastError() == ENOENT || platform::lastError() == ENOTDIR)
    platform::setLastError(0);
  return names;
}

} // namespace

int lastError() {
  return platform::lastError();
}

bool fileExists(const std::string &name) {
  beginOperation();
  if (name.empty())
    return false;
  bool found = hasWildcards(splitName(name).pattern)
                   ? !matching(name, std::numeric_limits<std::size_t>::max()).empty()
                   : platform::regularFileExists(name);
  // Finding no file is an ordinary answer, not an error.
  platform::setLastError(0);
  return found;
}

int countFiles(const std::string &pattern) {
  beginOperation();
  return static_cast<int>(matching(pattern, LISTED_NAME_LENGTH).size());
}

std::vector<std::string> listFiles(const std::string &pattern) {
  beginOperation();
  return matching(pattern, LISTED_NAME_LENGTH);
}

std::vector<std::string> listFilesIn(const std::string &dir, const std::string &pattern) {
  beginOperation();
  return platform::listMatching(dir, pattern, std::numeric_limits<std::size_t>::max());
}

bool isDirectory(const std::string &path) {
  beginOperation();
  return platform::isDirectory(path);
}

bool makeDirectory(const std::string &path) {
  beginOperation();
  return platform::makeDirectory(path);
}

bool isSymbolicLink(const std::string &path) {
  return platform::isSymbolicLink(path);
}

bool removeFile(const std::string &path) {
  beginOperation();
  return platform::removeFile(path);
}

std::int32_t countLines(const std::string &name, std::size_t bufferSize) {
  beginOperation();
  if (bufferSize < SMALLEST_LINE_BUFFER) {
    failWith(EINVAL);
    return -1;
  }
  if (name.empty()) {
    failWith(ENOENT);
    return -1;
  }
  platform::InputFile file(name);
  if (!file.isOpen())
    return -1;

  std::vector<std::uint8_t> buffer(LINE_COUNT_CHUNK);
  std::int64_t lines = 0;
  bool anyRead = false;
  // The last byte read, carried over from one piece to the next so that a
  // CR LF pair split between them still ends one line.
  std::uint8_t previous = 0;
  for (;;) {
    long n = file.read(buffer);
    if (n < 0)
      return -1;
    if (n == 0)
      break;
    anyRead = true;
    for (long i = 0; i < n; ++i) {
      std::uint8_t b = buffer[static_cast<std::size_t>(i)];
      if (b == CR || (b == LF && previous != CR))
        ++lines;
      previous = b;
    }
  }
  if (!anyRead)
    return 0;
  // A last line without an ending counts too.
  if (previous != CR && previous != LF)
    ++lines;
  return static_cast<std::int32_t>(std::min<std::int64_t>(lines, INT32_MAX));
}

std::string programPath() {
  beginOperation();
  return platform::executablePath();
}

const DataDirectory &dataDirectory() {
  beginOperation();
  return platform::dataDirectory();
}

std::string programDir() {
  beginOperation();
  return platform::programDir();
}

bool regularFileExists(const std::string &path) {
  beginOperation();
  return platform::regularFileExists(path);
}

bool fileIsReadOnly(const std::string &path) {
  beginOperation();
  return platform::fileIsReadOnly(path);
}

std::optional<std::vector<std::uint8_t>> readFile(const std::string &path, std::size_t maxBytes) {
  beginOperation();
  return platform::readFile(path, maxBytes);
}

bool writeFileAtomic(const std::string &path, std::span<const std::uint8_t> bytes) {
  beginOperation();
  return platform::writeFileAtomic(path, bytes);
}

FolderWrites folderWrites(const std::string &dir) {
  return platform::folderWrites(dir);
}

bool writeFileAtomic(FolderWrites &folder, const std::string &path,
                     std::span<const std::uint8_t> bytes) {
  beginOperation();
  return platform::writeFileAtomic(folder, path, bytes);
}

FileKind fileKind(FolderWrites &folder, const std::string &path) {
  beginOperation();
  return platform::fileKind(folder, path);
}

bool removeFile(FolderWrites &folder, const std::string &path) {
  beginOperation();
  return platform::removeFile(folder, path);
}

FileKind fileKind(const std::string &path) {
  beginOperation();
  return platform::fileKind(path);
}

bool writeIntoDevice(const std::string &path, std::span<const std::uint8_t> bytes) {
  beginOperation();
  return platform::writeIntoDevice(path, bytes);
}

bool copyFileAtomic(const std::string &from, const std::string &to) {
  beginOperation();
  return platform::copyFileAtomic(from, to);
}

std::optional<std::string> writeNewFileBeside(const std::string &base,
                                              std::span<const std::uint8_t> bytes,
                                              const std::string &permissionsOf) {
  beginOperation();
  for (int k = 0; k <= MAX_NAME_SUFFIX; ++k) {
    std::string name = k == 0 ? base : base + "." + std::to_string(k);
    if (platform::writeNewFile(name, bytes, permissionsOf))
      return name;
    if (platform::lastError() != EEXIST)
      return std::nullopt;
  }
  return std::nullopt;
}

bool appendToFile(const std::string &path, std::span<const std::uint8_t> bytes) {
  beginOperation();
  return platform::appendToFile(path, bytes);
}

} // namespace console
