// Screen cells for tests.
#include "tests/support/screen_cells.h"

#include "platform/host.h"

namespace test_support {

std::string screenText(int row, int col, int count) {
  std::string text;
  // A count of zero or less reads no cell and gives an empty string. Each cell adds exactly one
  // char.
  for (int c = col; c < col + count; ++c)
    text += static_cast<char>(platform::cellChar(platform::readCell(row, c)));
  return text;
}

std::uint8_t screenAttr(int row, int col) {
  return platform::cellAttr(platform::readCell(row, col));
}

} // namespace test_support
