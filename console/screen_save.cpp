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

// A panel spans the screen's width.
constexpr int PANEL_LEFT = 1;
constexpr int PANEL_RIGHT = platform::SCREEN_COLS;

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

PanelSave::PanelSave(int top, int bottom)
    : top(top), bottom(bottom),
      cells(bottom < top
                ? 0
                : static_cast<std::size_t>((bottom - top + 1) * (PANEL_RIGHT - PANEL_LEFT + 1))) {}

void savePanel(PanelSave &save) {
  saveRect(save.top, PANEL_LEFT, save.bottom, PANEL_RIGHT, save.cells);
}

void restorePanel(const PanelSave &save) {
  restoreRect(save.top, PANEL_LEFT, save.bottom, PANEL_RIGHT, save.cells);
}

} // namespace console
