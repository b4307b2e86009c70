#include "console/screen_save.h"

#include "console/screen_output.h"
#include "platform/host.h"

namespace console {
namespace {

// Calls fn(row, col, index) for the cells of the rectangle row by row, index
// counting the cells from 0, for as many cells as the buffer holds. Only page
// 0 exists, so the page argument always names it.
template <typename Fn>
void walkRect(int top, int left, int bottom, int right, std::size_t bufferWords, Fn fn) {
  if (bottom < top || right < left)
    return;
  std::size_t index = 0;
  for (long row = top; row <= bottom; ++row)
    for (long col = left; col <= right; ++col) {
      if (index == bufferWords)
        return;
      fn(static_cast<int>(row), static_cast<int>(col), index++);
    }
}

} // namespace

void saveRect(int top, int left, int bottom, int right, std::span<std::uint16_t> buffer, int) {
  detectVideo();
  // Cells off the screen save as 0 and restore as nothing.
  walkRect(top, left, bottom, right, buffer.size(),
           [&](int row, int col, std::size_t k) { buffer[k] = platform::readCell(row, col); });
}

void restoreRect(int top, int left, int bottom, int right, std::span<const std::uint16_t> buffer,
                 int) {
  detectVideo();
  walkRect(top, left, bottom, right, buffer.size(),
           [&](int row, int col, std::size_t k) { platform::writeCell(row, col, buffer[k]); });
}

} // namespace console
