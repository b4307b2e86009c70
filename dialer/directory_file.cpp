#include "dialer/directory_file.h"

#include "console/file_helpers.h"
#include "console/text.h"

#include <array>
#include <cerrno>
#include <cstdint>

namespace dialer {
namespace {

constexpr std::uint8_t CR = 13;
constexpr std::uint8_t LF = 10;
constexpr std::uint8_t CTRL_Z = 26;

// Splits the bytes into lines as they arrive, straight into the slots, and
// notes whatever does not fit.
struct LineReader {
  DirectoryBuffer &dir;
  int lastSlot;
  int slot = firstRecordSlot();
  std::string line;
  bool afterCr = false;
  bool endOfData = false;
  bool cut = false;

  bool full() const { return slot > lastSlot; }
  // Nothing more can change what is loaded or whether something was cut.
  bool done() const { return cut && (full() || endOfData); }

  void finishLine() {
    storeRecord(dir, slot++, line);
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

} // namespace

DirectoryLoad loadDirectory(DirectoryBuffer &dir, const std::string &path) {
  clearDirectory(dir);
  std::int32_t lines = console::countLines(path, 4096);
  if (lines < 0)
    lines = 0;
  dir.endSlot = endSlotFor(static_cast<int>(std::min<std::int32_t>(lines, MAX_RECORDS)));

  LineReader reader{dir, lastRecordSlot(dir.endSlot), firstRecordSlot(), {}, false, false, false};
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

std::string directoryFileText(const DirectoryBuffer &dir) {
  std::string text;
  text.reserve(static_cast<std::size_t>(recordCount(dir)) * (ENTRY_LENGTH + 2));
  for (int slot = firstRecordSlot(); slot <= lastRecordSlot(dir.endSlot); ++slot) {
    auto record = recordText(dir, slot);
    if (console::isBlank(record))
      continue;
    text.append(record);
    text += "\r\n";
  }
  return text;
}

} // namespace dialer
