#pragma once
// The host's screen read back cell by cell (rows and columns from 1).
#include <cstdint>
#include <string>
#include <vector>

namespace test_support {

// `count` characters from (row, col) on.
std::string screenText(int row, int col, int count);
std::uint8_t screenAttr(int row, int col);
// Every cell of rows `first` to `last`, row by row.
std::vector<std::uint16_t> screenCells(int first, int last);

} // namespace test_support
