#pragma once
#include <cstdint>
#include <span>

// Rectangles copied out of and back into screen memory, one word per cell
// (character low byte, attribute high byte), row by row. The caller restores
// with the coordinates it saved with; a buffer too small for the rectangle is
// filled (or read) only as far as it goes.
namespace console {

void saveRect(int top, int left, int bottom, int right, std::span<std::uint16_t> buffer,
              int page = -1);
void restoreRect(int top, int left, int bottom, int right, std::span<const std::uint16_t> buffer,
                 int page = -1);

} // namespace console
