#pragma once
#include <cstdint>
#include <span>
#include <vector>

// Rectangles copied out of and back into screen memory, one word per cell
// (character low byte, attribute high byte), row by row. The caller restores
// with the coordinates it saved with; a buffer too small for the rectangle is
// filled (or read) only as far as it goes.
namespace console {

void saveRect(int top, int left, int bottom, int right, std::span<std::uint16_t> buffer,
              int page = -1);
void restoreRect(int top, int left, int bottom, int right, std::span<const std::uint16_t> buffer,
                 int page = -1);

// Whole screen rows, `top` to `bottom`: what lies under a program's panel,
// kept while something covers it and put back after.
struct PanelSave {
  PanelSave(int top, int bottom);
  int top;
  int bottom;
  std::vector<std::uint16_t> cells;
};
void savePanel(PanelSave &save);
void restorePanel(const PanelSave &save);

} // namespace console
