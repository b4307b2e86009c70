/*
 * Draws text and colours straight into the cells of the text screen, and reads and sets the cursor
 * through the platform layer. Text runs on linearly from row to row, while rectangles are clipped
 * to the screen's edges. The drawing calls first run detectVideo, which settles the display type
 * once and keeps it in the shared console context. Rows and columns count from 1.
 */
#include "console/screen_output.h"

#include "console/console_context.h"
#include "platform/host.h"

#include <algorithm>

namespace console {
namespace {

VideoState &video() {
  return consoleContext().video;
}

constexpr std::int64_t SCREEN_CELLS = platform::SCREEN_ROWS * platform::SCREEN_COLS;

// Keeps the low 8 bits, so -1 becomes 255 and 263 becomes 7.
std::uint8_t lowByte(int attr) {
  return static_cast<std::uint8_t>(attr & 0xFF);
}

// Calls fn(row, col) for each on-screen cell of the rectangle; cells off the
// screen are dropped. Pages other than 0 do not exist here, so every page
// argument names page 0.
template <typename Fn> void forEachCell(int top, int left, int bottom, int right, Fn fn) {
  // Clamping may leave the first row or column beyond the last, for a rectangle wholly off the
  // screen or given reversed; the loops then do nothing.
  int firstRow = std::max(top, 1);
  int lastRow = std::min(bottom, platform::SCREEN_ROWS);
  int firstCol = std::max(left, 1);
  int lastCol = std::min(right, platform::SCREEN_COLS);
  for (int row = firstRow; row <= lastRow; ++row)
    for (int col = firstCol; col <= lastCol; ++col)
      fn(row, col);
}

} // namespace

int detectVideo() {
  // Zero means not yet detected, so the platform is asked only while no type is stored.
  if (video().adapterType == 0)
    video().adapterType = platform::colorDisplay() ? VIDEO_COLOR : VIDEO_MONO;
  return video().adapterType;
}

bool coloursRefused() {
  return platform::coloursRefused();
}

VideoInfo getVideoInfo() {
  VideoInfo info;
  info.mode = detectVideo() == VIDEO_MONO ? 7 : 3;
  return info;
}

void printAt(std::string_view text, int row, int col, int attr) {
  detectVideo();
  auto words = platform::screenWords();
  std::uint8_t a = lowByte(attr);
  // 255 stands for "leave each cell's colour as it is", and is tested after the cut to a byte, so
  // -1 asks for the same.
  bool keepAttr = a == 255;
  // Cells follow each other linearly, so a text running past column 80
  // continues at column 1 of the next row; what falls off the screen is dropped.
  std::int64_t start = (static_cast<std::int64_t>(row) - 1) * platform::SCREEN_COLS + (col - 1);
  for (std::size_t k = 0; k < text.size(); ++k) {
    std::int64_t cell = start + static_cast<std::int64_t>(k);
    if (cell < 0)
      continue;
    if (cell >= SCREEN_CELLS)
      break;
    std::uint16_t &word = words[static_cast<std::size_t>(cell)];
    auto ch = static_cast<std::uint8_t>(text[k]);
    // The old attribute is read from the word before the assignment replaces it.
    word = platform::makeCell(ch, keepAttr ? platform::cellAttr(word) : a);
  }
}

// Characters stay and only their colour changes. Here 255 is painted as a colour, unlike in
// printAt and clearRect.
void paintAttr(int top, int left, int bottom, int right, int attr, int) {
  detectVideo();
  std::uint8_t a = lowByte(attr);
  forEachCell(top, left, bottom, right, [a](int row, int col) {
    platform::writeCell(row, col,
                        platform::makeCell(platform::cellChar(platform::readCell(row, col)), a));
  });
}

void clearRect(int top, int left, int bottom, int right, int attr, int) {
  detectVideo();
  std::uint8_t a = lowByte(attr);
  forEachCell(top, left, bottom, right, [a](int row, int col) {
    // Looked up for each cell, so blanking with 255 preserves a background of mixed colours.
    std::uint8_t keep = a == 255 ? platform::cellAttr(platform::readCell(row, col)) : a;
    platform::writeCell(row, col, platform::makeCell(' ', keep));
  });
}

void hideCursor() {
  platform::CursorState cursor = platform::cursorState();
  // On PC text hardware this bit of the start line switches the cursor off. The other bits and the
  // position are kept, and hiding twice changes nothing more.
  cursor.startLine |= 0x20;
  platform::setCursorState(cursor);
}

// Hands the position on as given, without clipping it to the screen; no cell is written.
void markCurrentItem(int row, int col) {
  platform::setCursorMark(platform::CursorMark{row, col});
}

CursorWord saveCursor() {
  platform::CursorState c = platform::cursorState();
  return static_cast<CursorWord>(c.row) << 24 | static_cast<CursorWord>(c.col) << 16 |
         static_cast<CursorWord>(c.startLine) << 8 | c.endLine;
}

// Must unpack in the byte order saveCursor uses; each cast drops the higher bytes.
void restoreCursor(CursorWord saved) {
  platform::CursorState c;
  c.row = static_cast<std::uint8_t>(saved >> 24);
  c.col = static_cast<std::uint8_t>(saved >> 16);
  c.startLine = static_cast<std::uint8_t>(saved >> 8);
  c.endLine = static_cast<std::uint8_t>(saved);
  platform::setCursorState(c);
}

CursorShape getCursorShape() {
  platform::CursorState c = platform::cursorState();
  return CursorShape{c.startLine, c.endLine};
}

} // namespace console
