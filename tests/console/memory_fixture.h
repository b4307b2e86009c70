/*
 * Base fixture that runs console code against the in-memory host. SetUp turns the clock off and
 * resets the host before each test, and TearDown turns the clock off again. The static helpers
 * read the screen back or fill it, counting rows and columns from 1.
 */
#pragma once
#include "console/clock.h"
#include "platform/memory/memory_host.h"
#include "platform/host.h"
#include "tests/support/screen_cells.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

// Every test starts on a blank screen with no keys, tick 0 and no clock.
class MemoryHostTest : public ::testing::Test {
protected:
  void SetUp() override {
    console::setClock(1, 1, 7, console::CLOCK_OFF);
    memhost::reset();
  }
  void TearDown() override { console::setClock(1, 1, 7, console::CLOCK_OFF); }

  static std::string textAt(int row, int col, int length) {
    return test_support::screenText(row, col, length);
  }
  static std::uint8_t attrAt(int row, int col) { return test_support::screenAttr(row, col); }
  static std::array<std::uint16_t, platform::SCREEN_ROWS * platform::SCREEN_COLS> snapshot() {
    std::array<std::uint16_t, platform::SCREEN_ROWS * platform::SCREEN_COLS> words{};
    auto screen = platform::screenWords();
    std::copy(screen.begin(), screen.end(), words.begin());
    return words;
  }
  // Every cell gets a different character and colour, so moves show.
  static void fillPattern() {
    // Both casts keep the low eight bits: row 16, column 1 gives character 113 and attribute 257 -
    // 256 = 1.
    for (int row = 1; row <= platform::SCREEN_ROWS; ++row)
      for (int col = 1; col <= platform::SCREEN_COLS; ++col)
        platform::writeCell(row, col,
                            platform::makeCell(static_cast<std::uint8_t>(row * 7 + col),
                                               static_cast<std::uint8_t>(row * 16 + col)));
  }
};
