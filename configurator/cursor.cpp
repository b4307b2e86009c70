#include "configurator/cursor.h"

namespace configurator {
namespace {

// The toolkit's cursor word: position in the high word (0-based row, column),
// shape in the low word (start line, end line).
console::CursorWord cursorWord(int row, int col, int startLine, int endLine) {
  auto byte = [](int v) { return static_cast<console::CursorWord>(v & 0xFF); };
  return byte(row - 1) << 24 | byte(col - 1) << 16 | byte(startLine) << 8 | byte(endLine);
}

} // namespace

void moveCursor(int row, int col) {
  const console::CursorWord now = console::saveCursor();
  console::restoreCursor(
      cursorWord(row, col, static_cast<int>(now >> 8 & 0xFF), static_cast<int>(now & 0xFF)));
}

void showCursorAt(int row, int col) {
  constexpr int HIDDEN_BIT = 0x20;
  const console::CursorWord now = console::saveCursor();
  console::restoreCursor(cursorWord(row, col, static_cast<int>(now >> 8 & 0xFF) & ~HIDDEN_BIT,
                                    static_cast<int>(now & 0xFF)));
}

void showCursor(int row, int col, console::CursorShape shape) {
  console::restoreCursor(cursorWord(row, col, shape.startLine, shape.endLine));
}

} // namespace configurator
