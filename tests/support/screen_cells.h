#pragma once
// The host's screen read back cell by cell (rows and columns from 1).
#include <cstdint>
#include <string>

namespace test_support {

// `count` characters from (row, col) on.
std::string screenText(int row, int col, int count);
std::uint8_t screenAttr(int row, int col);

} // namespace test_support
