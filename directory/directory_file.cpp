#include "directory/directory_file.h"

#include "base/file_helpers.h"
#include "base/text.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <strings.h>

namespace directory {
namespace {

constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;
constexpr std::uint8_t CTRL_Z = 26;

// Splits the bytes into lines as they arrive, straight into the slots, and
// notes whatever does not fit.
struct LineReader {
  Directory &dir;
  int lines;
  int index = 0;
  std::string line;
  bool afterCr = false;
  bool endOfData = false;
  bool cut = false;

  bool full() const { return index >= lines; }
  // Nothing more can change what is loaded or whether something was cut.
  bool done() const { return cut && (full() || endOfData); }

  void finishLine() {
    storeRecord(dir, index++, line);
    line.clear();
  }

  void feed(std::uint8_t b) {
    if (b == LF && afterCr) {
      afterCr = false;
      return;
    }
    afterCr = false;
    if (endOfData || full()) {
      // Past the data: only the end-of-file mark may follow.
      if (b == CTRL_Z && !endOfData)
        endOfData = true;
      else
        cut = true;
      return;
    }
    if (b == CTRL_Z) {
      endOfData = true;
      return;
    }
    if (b == CR || b == LF) {
      finishLine();
      afterCr = b == CR;
      return;
    }
    if (line.size() < ENTRY_LENGTH)
      line.push_back(static_cast<char>(b));
    else
      cut = true;
  }
};

std::span<const std::uint8_t> bytesOf(const std::string &text) {
  return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// The file as it is on disk goes to the backup first. A file that is no
// longer there has nothing left to lose.
bool keepBackup(const std::string &path) {
  if (console::copyFileAtomic(path, backupPathFor(path)))
    return true;
  return console::lastError() == ENOENT && !console::regularFileExists(path);
}

} // namespace

DirectoryLoad loadDirectory(Directory &dir, const std::string &path) {
  clearDirectory(dir);
  std::int32_t lines = console::countLines(path, 4096);
  if (lines < 0)
    lines = 0;
  dir.count = static_cast<int>(std::min<std::int32_t>(lines, MAX_RECORDS));

  LineReader reader{dir, dir.count, 0, {}, false, false, false};
  console::InputFile file(path);
  // A file that is there but cannot be read may hold anything.
  if (!file.isOpen() && console::lastError() != ENOENT)
    reader.cut = true;
  std::array<std::uint8_t, 4096> chunk{};
  while (file.isOpen() && !reader.done()) {
    long n = file.read(chunk);
    if (n < 0)
      reader.cut = true;
    if (n <= 0)
      break;
    for (long i = 0; i < n && !reader.done(); ++i)
      reader.feed(chunk[static_cast<std::size_t>(i)]);
  }
  // A last line without its ending, and every counted line after a Ctrl-Z or
  // a read error, comes in as well (the latter blank).
  while (!reader.full())
    reader.finishLine();
  return DirectoryLoad{reader.cut};
}

std::string directoryFileText(const Directory &dir) {
  std::string text;
  text.reserve(static_cast<std::size_t>(dir.count) * (ENTRY_LENGTH + 2));
  for (int index = 0; index < dir.count; ++index) {
    auto record = recordAt(dir, index);
    if (console::isBlank(record))
      continue;
    text.append(record);
    text += "\r\n";
  }
  return text;
}

std::string backupPathFor(const std::string &path) {
  std::size_t nameStart = path.rfind('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart)
    return path + ".BAK";
  std::string backup = path.substr(0, dot) + ".BAK";
  if (::strcasecmp(backup.c_str(), path.c_str()) == 0)
    return path + ".BAK";
  return backup;
}

SaveResult saveDirectoryFile(const Directory &dir, const std::string &path, bool backupFirst) {
  if (console::fileIsReadOnly(path))
    return SaveResult::ReadOnly;
  // A FIFO, a device or a folder given by path is never renamed over.
  console::FileKind kind = console::fileKind(path);
  if (kind != console::FileKind::Missing && kind != console::FileKind::Regular)
    return SaveResult::Failed;
  if (backupFirst && !keepBackup(path))
    return SaveResult::Failed;
  if (!console::writeFileAtomic(path, bytesOf(directoryFileText(dir))))
    return SaveResult::Failed;
  return SaveResult::Saved;
}

std::optional<std::string> keepUnsavedCopy(const Directory &dir, const std::string &path) {
  return console::writeNewFileBeside(path + ".save", bytesOf(directoryFileText(dir)), path);
}

} // namespace directory
