#pragma once
#include <cstdint>
#include <span>

// Screen memory: 80 x 25 cells, each a word with the CP437 character in the
// low byte and the attribute in the high byte, as on the PC. Rows and columns
// are 1-based. Writes here are only memory; the terminal backend sends the
// changed cells of the panel rows as one frame whenever the program waits.
namespace platform {

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLS = 80;

// Raw access to all 2000 words, row by row.
std::span<std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screenWords();

// Out-of-range coordinates read as 0 and write nothing.
std::uint16_t readCell(int row, int col);
void writeCell(int row, int col, std::uint16_t word);

inline constexpr std::uint16_t makeCell(std::uint8_t ch, std::uint8_t attr) {
  return static_cast<std::uint16_t>(ch | (attr << 8));
}
inline constexpr std::uint8_t cellChar(std::uint16_t w) {
  return static_cast<std::uint8_t>(w & 0xFF);
}
inline constexpr std::uint8_t cellAttr(std::uint16_t w) {
  return static_cast<std::uint8_t>(w >> 8);
}

// True on a terminal with 8 or more colours.
bool colorDisplay();

// The PC cursor: 0-based position and the start/end scan lines of its shape.
// Bit 5 of the start line hides it. Start line 0 is a block (insert mode);
// anything else is an underline.
struct CursorState {
  std::uint8_t row = 24;
  std::uint8_t col = 0;
  std::uint8_t startLine = 6;
  std::uint8_t endLine = 7;
};
CursorState cursorState();
void setCursorState(const CursorState &state);

// Fills every cell with blank on attribute 7 and resets the cursor; used by the
// session start and by tests.
void resetScreen();

} // namespace platform
