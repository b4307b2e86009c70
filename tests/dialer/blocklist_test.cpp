// ZAM.BLK's rules as tables: what each line is, which callers an entry
// blocks, and the file's text after an entry is added or taken out.
#include "dialer/blocklist.h"

#include <gtest/gtest.h>

using namespace dialer;

namespace {

Caller given(const std::string &number) {
  return Caller{CallerNumber::Given, number, ""};
}
const Caller WITHHELD{CallerNumber::Withheld, "", ""};
const Caller UNAVAILABLE{CallerNumber::Unavailable, "", ""};

} // namespace

TEST(Blocklist, EachLineIsAnEntryACommentOrSkipped) {
  std::string text = "# my blocklist\r\n"
                     "+1 212 555-0147\r\n"
                     "0900*   # premium lines\n"
                     "\n"
                     "   PRIVATE  \n"
                     "Unavailable\n"
                     "(312) 555.0100\n"
                     "call me maybe\n"
                     "*\n"
                     "12*34\n"
                     "+\n"
                     "++1900*\n"
                     "+1900*";
  Blocklist list = readBlocklist(text);
  ASSERT_EQ(list.entries.size(), 6u);
  EXPECT_EQ(list.entries[0].kind, BlockKind::Number);
  EXPECT_EQ(list.entries[0].pattern, "+1 212 555-0147");
  EXPECT_EQ(list.entries[0].line, 2);
  EXPECT_EQ(list.entries[1].kind, BlockKind::Prefix);
  EXPECT_EQ(list.entries[1].pattern, "0900*");
  EXPECT_EQ(list.entries[2].kind, BlockKind::Withheld);
  EXPECT_EQ(list.entries[3].kind, BlockKind::Unavailable);
  EXPECT_EQ(list.entries[4].pattern, "(312) 555.0100");
  EXPECT_EQ(list.entries[5].kind, BlockKind::Prefix);
  EXPECT_EQ(list.entries[5].line, 13) << "a last line without its end counts";
  EXPECT_EQ(list.unreadLines, (std::vector<int>{8, 9, 10, 11, 12}));
  EXPECT_EQ(unreadLinesNotice(list), "ZAM.BLK: line 8 skipped (+4)");
  EXPECT_EQ(unreadLinesNotice(readBlocklist("x\n")), "ZAM.BLK: line 1 skipped");
  EXPECT_EQ(unreadLinesNotice(readBlocklist("")), "");
  EXPECT_LE(unreadLinesNotice(list).size(), 34u) << "it fits the status row's name field";
}

TEST(Blocklist, WhichCallersAnEntryBlocks) {
  struct Case {
    const char *entry;
    Caller caller;
    bool blocked;
  } cases[] = {
      // A number blocks itself in any notation, as caller ID finds records.
      {"+1 212 555-0147", given("2125550147"), true},
      {"+1 212 555-0147", given("+12125550147"), true},
      {"2125550147", given("1-212-555-0147"), true},
      {"(212) 555-0147", given("5550147"), true},
      {"2125550147", given("3125550147"), false},
      {"2125550147", given("2125550148"), false},
      {"0147", given("2125550147"), false},
      // A prefix blocks the numbers whose digits begin with it.
      {"0900*", given("0900 123456"), true},
      {"0900*", given("09001"), true},
      {"0900*", given("0800123456"), false},
      {"0900*", given("+49900123456"), false},
      {"+1900*", given("+1 900 555 1234"), true},
      {"+1900*", given("19005551234"), true},
      {"+1900*", given("2125550147"), false},
      // Withheld and unavailable callers only by their words.
      {"private", WITHHELD, true},
      {"private", UNAVAILABLE, false},
      {"unavailable", UNAVAILABLE, true},
      {"unavailable", WITHHELD, false},
      {"private", given("2125550147"), false},
      {"2125550147", WITHHELD, false},
      {"0900*", UNAVAILABLE, false},
      {"# 2125550147", given("2125550147"), false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " / " + c.caller.number);
    Blocklist list = readBlocklist(c.entry);
    EXPECT_EQ(blockingEntry(list, c.caller) != nullptr, c.blocked);
  }
}

// With a home country an entry is read in its plan: any notation of the
// same number, a national prefix for the international form and back, and
// never a number of another city that only ends in the same digits.
TEST(Blocklist, WithAHomeCountryEntriesAreReadInItsPlan) {
  const directory::HomeCountry germany{"DE"}, us{"US"};
  struct Case {
    const char *entry;
    directory::HomeCountry home;
    Caller caller;
    bool blocked;
  } cases[] = {
      {"030 1234567", germany, given("+49301234567"), true},
      {"+49 30 1234567", germany, given("0301234567"), true},
      {"030 1234567", germany, given("004930 1234567"), true},
      {"030 1234567", germany, given("+49401234567"), false},
      {"0900*", germany, given("+49900123456"), true},
      {"+49900*", germany, given("0900 123456"), true},
      {"0900*", germany, given("+49800123456"), false},
      {"+1900*", us, given("900 555 1234"), true},
      {"212-555-0147", us, given("+1 312 555 0147"), false},
      {"212-555-0147", us, given("+12125550147"), true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.entry) + " / " + c.caller.number);
    Blocklist list = readBlocklist(c.entry);
    EXPECT_EQ(blockingEntry(list, c.caller, c.home) != nullptr, c.blocked);
  }
}

TEST(Blocklist, AddingAndTakingOutEntriesKeepsTheRestOfTheFile) {
  EXPECT_EQ(withEntryAdded("", "2125550147"), "2125550147\n");
  EXPECT_EQ(withEntryAdded("# mine\r\n0900*", "private"), "# mine\r\n0900*\nprivate\n");
  EXPECT_EQ(entryFor(given("+12125550147")), "+12125550147");
  EXPECT_EQ(entryFor(WITHHELD), "private");
  EXPECT_EQ(entryFor(UNAVAILABLE), "unavailable");

  std::string text = "# mine\r\n+1 212 555-0147\r\n0900*\r\n2125550147 # again\r\nprivate\r\n";
  Blocklist list = readBlocklist(text);
  // The caller's own entries, never a prefix that names others too.
  EXPECT_EQ(ownEntryLines(list, given("2125550147")), (std::vector<int>{2, 4}));
  EXPECT_EQ(ownEntryLines(list, given("0900123")), std::vector<int>{});
  EXPECT_EQ(ownEntryLines(list, WITHHELD), std::vector<int>{5});
  EXPECT_EQ(withLinesRemoved(text, {2, 4}), "# mine\r\n0900*\r\nprivate\r\n");
  EXPECT_EQ(withLinesRemoved("a\nb", {2}), "a\n");
  EXPECT_EQ(withLinesRemoved(text, {}), text);
}
