// Which record a caller's number belongs to, as tables.
#include "directory/number_match.h"
#include "tests/directory/numbers_directory.h"

#include <gtest/gtest.h>

#include <vector>

using namespace directory;

namespace {

using test_support::directoryOf;

} // namespace

// Punctuation drops out before comparing: "9,1-212-555-0147" becomes 912125550147, which ends in
// 2125550147. An ending needs at least 7 digits, so 550147 with its six fails. Two texts without
// digits, such as "P" and "O", do not count as equal.
TEST(NumberMatch, SameDigitsOrTheShorterEndingTheLonger) {
  struct Case {
    std::string a, b;
    bool match;
  } cases[] = {
      {"+1 212 555-0147", "1-212-555-0147", true},
      {"+12125550147", "555-0147", true},
      {"2125550147", "(212) 555-0147", true},
      {"2125550147", "1-212-555-0147", true},
      {"2125550147", "9,1-212-555-0147", true},
      {"5550147", "5550147", true},
      {"147", "147", true},          // the same digits, however few
      {"0147", "2125550147", false}, // fewer than 7 digits only match whole
      {"550147", "2125550147", false},
      {"2125550147", "3125550147", false}, // another area code
      {"2125550147", "2125550148", false},
      {"", "", false},
      {"P", "O", false},
      {std::string(500, '7'), "777-7777", true},
  };
  for (const auto &c : cases) {
    // Cut to 20 characters so the 500-digit case does not flood a failure message.
    SCOPED_TRACE(c.a.substr(0, 20) + " / " + c.b);
    EXPECT_EQ(numberMatch(c.a, c.b) > 0, c.match);
    // The strength of a match, not just its presence, must be the same whichever number comes
    // first.
    EXPECT_EQ(numberMatch(c.a, c.b), numberMatch(c.b, c.a));
  }
}

// Records count from 0, so 0 is a real result and nullopt means none. In the first case all three
// records match 2125550147: the first by 7 digits, the last by a 10-digit ending, but record 1 has
// exactly the caller's digits and wins.
TEST(NumberMatch, TheLongestMatchWinsThenTheFirstRecord) {
  struct Case {
    const char *what;
    std::vector<std::string> numbers;
    std::string caller;
    std::optional<int> record;
  } cases[] = {
      {"same digits beat a longer ending",
       {"555-0147", "2125550147", "1-212-555-0147"},
       "2125550147",
       1},
      {"more digits beat fewer", {"555-0147", "212-555-0147"}, "+1 212 555 0147", 1},
      {"the first of equal matches", {"555-0147", "555 0147"}, "2125550147", 0},
      {"none", {"555-0100", "312-555-0147"}, "2125550147", std::nullopt},
      {"a record without a number", {"", "5550147"}, "5550147", 1},
      {"no records", {}, "5550147", std::nullopt},
      {"a number of no digits", {"555-0147"}, "P", std::nullopt},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(recordForNumber(directoryOf(c.numbers), c.caller), c.record);
  }
}

// Without a star the pattern follows the rule for two numbers, so 555-0147 fits the end of a
// longer one. With a star its digits must start the number: "(0900) 5" reads as 09005 and fits
// 0900*, while 090 is too short. A star with no digits before it fits nothing.
TEST(NumberMatch, APatternIsANumberOrAPrefixEndingInAStar) {
  struct Case {
    std::string pattern, number;
    bool fits;
  } cases[] = {
      {"+1 212 555-0147", "2125550147", true},
      {"555-0147", "1-212-555-0147", true},
      {"2125550147", "3125550147", false},
      {"0900*", "0900-123", true},
      {"0900*", "(0900) 5", true},
      {"0900*", "090", false},
      {"+1900*", "19005551234", true},
      {"*", "2125550147", false},
      {"0900*", "", false},
      {"", "", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.pattern + " / " + c.number);
    // The pattern goes first; the two arguments are not interchangeable here.
    EXPECT_EQ(numberFitsPattern(c.pattern, c.number), c.fits);
  }
}
