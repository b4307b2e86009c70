/*
 * Checks the text helpers on blanks, numbers, searches and fixed-width fields, largely through
 * tables of input and expected result. Inputs with embedded NULs use the s suffix, since a plain
 * literal would end at its first NUL when converted to a string.
 */
#include "base/text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace std::string_literals;

TEST(Text, IsBlank) {
  EXPECT_TRUE(console::isBlank(""));
  EXPECT_TRUE(console::isBlank("   "));
  EXPECT_TRUE(console::isBlank("\0 \0 "s));
  EXPECT_FALSE(console::isBlank(" a "));
  // A tab is not a blank; spaces and NULs are.
  EXPECT_FALSE(console::isBlank("\0\t"s));
}

TEST(Text, TrimBothRemovesBlanksAndNulsAtBothEnds) {
  struct Case {
    std::string in, out;
  };
  // A NUL between other characters stays, as in the last case.
  const Case cases[] = {
      {"  ab cd\0"s, "ab cd"}, {"\0 x \0"s, "x"}, {"\0\0  "s, ""}, {"", ""}, {"a\0b"s, "a\0b"s},
  };
  for (const Case &c : cases)
    EXPECT_EQ(console::trimBoth(c.in), c.out);
}

TEST(Text, ParseInteger) {
  struct Case {
    const char *in;
    std::int32_t value;
  };
  // Spaces are skipped even between digits, and the first other character ends the number: " -1
  // 2x3" gives -12. Values wrap at 32 bits, so 4294967297, which is 2^32 + 1, gives 1.
  const Case cases[] = {
      {" -1 2x3", -12},
      {"abc", 0},
      {"+7", 7},
      {"", 0},
      {"    ", 0},
      {"- 5", -5},
      {"  1200", 1200},
      {"12-3", 12},
      {"+-5", 0},
      {"2147483647", 2147483647},
      {"2147483648", INT32_MIN}, // wraps, no overflow error
      {"4294967297", 1},
      {"-2147483648", INT32_MIN},
  };
  for (const Case &c : cases)
    EXPECT_EQ(console::parseInteger(c.in), c.value) << '"' << c.in << '"';
}

TEST(Text, FindLast) {
  const std::string path = "C:\\ZAM\\BIN\\ZAMN.EXE"; // backslashes at 3, 7, 11
  struct Case {
    int start;
    std::string text, pattern;
    int position;
  };
  // Positions count from 1, and 0 means not found. The result is the last match that begins at or
  // before start, with -1 for no limit: from 10 the backslash at 7 is found, not the one at 11. A
  // ? stands for any one character.
  const Case cases[] = {
      {-1, path, "\\", 11},  {5, path, "\\", 3},
      {7, path, "\\", 7},    {10, path, "\\", 7},
      {-1, path, "Z?M", 12}, {11, path, "Z?M", 4},
      {12, path, "Z?M", 12}, {-1, path, "ZAMN.EXE", 12},
      {500, path, "\\", 11}, // past the end: anywhere
      {2, path, "\\", 0},    {0, path, "\\", 0},
      {-1, path, "Q", 0},    {-1, "ab", "abc", 0},
      {-1, path, "", 0},     {-1, "aaaa", "aa", 3},
      {-1, "a.b", "?", 3},
  };
  for (const Case &c : cases)
    EXPECT_EQ(console::findLast(c.start, c.text, c.pattern), c.position)
        << c.start << " '" << c.text << "' '" << c.pattern << "'";
}

TEST(Text, FixedWidthFields) {
  EXPECT_EQ(console::trimRight("Smith   "), "Smith");
  EXPECT_EQ(console::trimRight("  "), "");
  EXPECT_EQ(console::fitWidth("Smith", 8), "Smith   ");
  EXPECT_EQ(console::fitWidth("Smithers", 5), "Smith");
  EXPECT_EQ(console::fitWidth("", 3), "   ");
}

} // namespace
