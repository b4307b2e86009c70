// Screen cells for tests.
#include "tests/support/screen_cells.h"

#include "platform/host.h"

namespace test_support {

// Half-open in columns: (2, 5, 3) reads columns 5, 6 and 7, and a count of 0 gives an empty
// string.
std::string screenText(int row, int col, int count) {
  std::string text;
  for (int c = col; c < col + count; ++c)
    text += static_cast<char>(platform::cellChar(platform::readCell(row, c)));
  return text;
}

std::uint8_t screenAttr(int row, int col) {
  return platform::cellAttr(platform::readCell(row, col));
}

std::vector<std::uint16_t> screenCells(int first, int last) {
  std::vector<std::uint16_t> cells;
  // Both end rows count, so rows 1 to 2 give 160 cells; no cell results when first exceeds last.
  for (int row = first; row <= last; ++row)
    for (int col = 1; col <= 80; ++col)
      cells.push_back(platform::readCell(row, col));
  return cells;
}

} // namespace test_support
