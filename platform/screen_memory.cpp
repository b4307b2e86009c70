/*
 * Keeps the cells, cursor and cursor mark in the one HostContext, so replacing that context, as
 * memhost::reset() does, blanks the screen too.
 */
#include "platform/host.h"
#include "platform/host_context.h"

namespace platform {
namespace {

ScreenMemory &memory() {
  return hostContext().screen;
}

bool onScreen(int row, int col) {
  return row >= 1 && row <= SCREEN_ROWS && col >= 1 && col <= SCREEN_COLS;
}

} // namespace

// A view of the live array: writes through it skip the range check of writeCell().
std::span<std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screenWords() {
  return memory().words;
}

std::uint16_t readCell(int row, int col) {
  if (!onScreen(row, col))
    return 0;
  // Row 25, column 80 gives 24 * 80 + 79 = 1999, the last word.
  return memory().words[static_cast<std::size_t>((row - 1) * SCREEN_COLS + (col - 1))];
}

void writeCell(int row, int col, std::uint16_t word) {
  if (!onScreen(row, col))
    return;
  memory().words[static_cast<std::size_t>((row - 1) * SCREEN_COLS + (col - 1))] = word;
}

CursorState cursorState() {
  return memory().cursor;
}
void setCursorState(const CursorState &state) {
  memory().cursor = state;
}

void setCursorMark(std::optional<CursorMark> mark) {
  memory().cursorMark = mark;
}
std::optional<CursorMark> cursorMark() {
  return memory().cursorMark;
}

// Restores the state a new ScreenMemory starts with, field by field; a field added there needs its
// reset here.
void resetScreen() {
  memory().words.fill(makeCell(' ', 7));
  memory().cursor = CursorState{};
  memory().cursorMark.reset();
}

} // namespace platform
