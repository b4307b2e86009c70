// The directory search: its matching and scanning rules, and sessions driven on the memory host.
#include "dialer/browse_loop.h"
#include "dialer/key_lines.h"
#include "dialer/screen.h"
#include "dialer/search.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

using namespace dialer;

namespace {

// Tests the directory search from the inside out: the two match functions on single records,
// findHit on bare slot numbers, then whole sessions on scripted keys. A session moves between a
// prompt, where the field is edited, and a wait on a hit, where Down and Up scan on and Enter
// dials. A scan without a hit beeps and goes back to the prompt with the text kept. The current
// slot lives in d.dir, which memhost::reset does not touch, so a second search in a test starts
// from the record the first one left.
const std::string DOT = "\xFA";
// The first 23 characters end with the opening dot, the field takes four and the closing dot makes
// 28. The prompt starts in screen column 10, so the field starts in column 33.
const std::string INITIALS_PROMPT = "Search for Initials   " + DOT + "    " + DOT;

// Initials compare the first four columns only. Text is looked for from column 7 on, so "ZQ    J"
// is not found although the whole record starts with it, and an empty text matches nothing.
TEST(SearchMatching, InitialsAndTextRules) {
  struct Case {
    const char *what;
    SearchMode mode;
    std::string record;
    std::string key;
    // When this is false the record is raised to capitals but the key is not: "AB" finds "ab",
    // while "ab" does not even find itself. The caller has to raise the key.
    bool caseSensitive;
    bool expected;
  } cases[] = {
      {"AB and two blanks match AB and four blanks", SearchMode::Initials, entry("AB", "Al Bo"),
       "AB  ", true, true},
      {"AB and two blanks miss ABC", SearchMode::Initials, entry("ABC", "Al Bo"), "AB  ", true,
       false},
      {"columns 5 and 6 are not compared", SearchMode::Initials, entry("AB  XY", "Al Bo"), "AB  ",
       true, true},
      {"case-insensitive: ab", SearchMode::Initials, entry("ab", "x"), "AB  ", false, true},
      {"case-insensitive: Ab", SearchMode::Initials, entry("Ab", "x"), "AB  ", false, true},
      {"case-insensitive: AB", SearchMode::Initials, entry("AB", "x"), "AB  ", false, true},
      {"case-sensitive: ab misses AB", SearchMode::Initials, entry("AB", "x"), "ab  ", true, false},
      {"case-insensitive never raises the field", SearchMode::Initials, entry("ab", "x"), "ab  ",
       false, false},
      {"blank initials field against blank initials", SearchMode::Initials, entry("", "x"), "    ",
       true, true},
      {"text in the name", SearchMode::Text, entry("JS", "John Smith"), "Smith", true, true},
      {"text at column 7 itself", SearchMode::Text, entry("JS", "John Smith"), "John", true, true},
      {"text in the number", SearchMode::Text, entry("JS", "John Smith", "555-0147"), "0147", true,
       true},
      {"text only in the initials", SearchMode::Text, entry("ZQ", "John Smith"), "ZQ", false,
       false},
      {"text across initials and name", SearchMode::Text, entry("ZQ", "John"), "ZQ    J", true,
       false},
      {"case-sensitive smith misses Smith", SearchMode::Text, entry("JS", "John Smith"), "smith",
       true, false},
      {"case-insensitive SMITH finds Smith", SearchMode::Text, entry("JS", "John Smith"), "SMITH",
       false, true},
      {"case-insensitive lower-case text finds nothing", SearchMode::Text,
       entry("JS", "John Smith"), "smith", false, false},
      {"leading blanks are part of the text", SearchMode::Text, entry("JS", "John Smith"),
       "  Smith", true, false},
      {"a text longer than the record", SearchMode::Text, entry("JS", "John Smith"),
       std::string(80, 'J'), false, false},
      {"an empty text", SearchMode::Text, entry("JS", "John Smith"), "", true, false},
  };
  for (const auto &c : cases) {
    bool got = c.mode == SearchMode::Initials ? initialsMatch(c.record, c.key, c.caseSensitive)
                                              : textMatch(c.record, c.key, c.caseSensitive);
    EXPECT_EQ(got, c.expected) << c.what;
  }
}

// Five records fill slots 4 to 8. Down from 5 with matches in 4, 7 and 8 tests 6, then 7, and
// stops; slot 4 would have its turn only after 8. The current record is tested last, so it can be
// found again when nothing else matches.
TEST(SearchScan, HitsFollowTheScanOrderAndWrapAround) {
  struct Case {
    const char *what;
    int records, from;
    ScanDirection direction;
    // Some cases name slots that hold no record, such as 4 in an empty directory; a scan that
    // tested them would report a hit where none is expected.
    std::set<int> matching;
    std::optional<int> expected;
  } cases[] = {
      {"down takes the next match", 5, 5, ScanDirection::Down, {4, 7, 8}, 7},
      {"up takes the next match upwards", 5, 7, ScanDirection::Up, {4, 6, 8}, 6},
      {"down from the last wraps to the first", 5, 8, ScanDirection::Down, {4, 6}, 4},
      {"up from the first wraps to the last", 5, 4, ScanDirection::Up, {6, 8}, 8},
      {"down: only the current record, after a full wrap", 5, 6, ScanDirection::Down, {6}, 6},
      {"up: only the current record, after a full wrap", 5, 6, ScanDirection::Up, {6}, 6},
      {"down: no match", 5, 6, ScanDirection::Down, {}, std::nullopt},
      {"up: no match", 5, 6, ScanDirection::Up, {}, std::nullopt},
      {"one record, down", 1, 4, ScanDirection::Down, {4}, 4},
      {"one record, up", 1, 4, ScanDirection::Up, {4}, 4},
      {"margins are never tested", 2, 4, ScanDirection::Up, {1, 2, 3, 6, 7, 8}, std::nullopt},
      {"empty directory, down", 0, 4, ScanDirection::Down, {1, 2, 3, 4, 5, 6}, std::nullopt},
      {"empty directory, up", 0, 4, ScanDirection::Up, {1, 2, 3, 4, 5, 6}, std::nullopt},
      {"empty directory, window at its end", 0, 3, ScanDirection::Up, {1, 2, 3, 4}, std::nullopt},
  };
  for (const auto &c : cases) {
    DirectoryBuffer dir;
    dir.records.count = c.records;
    // The set takes the place of a match function, so only the order and the limits of the scan
    // are under test.
    auto hit = findHit(dir, c.from, c.direction, [&](int slot) { return c.matching.count(slot); });
    EXPECT_EQ(hit, c.expected) << c.what;
  }
}

TEST(SearchScan, EachRecordIsTestedOnceEndingWithTheCurrentOne) {
  DirectoryBuffer dir;
  dir.records.count = 4; // records in slots 4-7
  std::vector<int> seen;
  // Refusing every slot forces a full lap and records its order. The lap has to end at the current
  // record, or a search without a match would never stop.
  auto record = [&](int slot) {
    seen.push_back(slot);
    return false;
  };
  findHit(dir, 5, ScanDirection::Down, record);
  EXPECT_EQ(seen, (std::vector<int>{6, 7, 4, 5}));
  seen.clear();
  findHit(dir, 5, ScanDirection::Up, record);
  EXPECT_EQ(seen, (std::vector<int>{4, 7, 6, 5}));
}

// As d is built on the path of tmp, tmp has to stay declared before it.
struct SearchSession : ::testing::Test {
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());
  void SetUp() override {
    memhost::reset();
    clearDirectory(d.dir);
  }
  // Records in slots 4, 5, ...; the first one current.
  void fill(const std::vector<std::string> &records) {
    d.dir.records.count = static_cast<int>(records.size());
    for (std::size_t i = 0; i < records.size(); ++i)
      storeRecord(d.dir, firstRecordSlot() + static_cast<int>(i), records[i]);
    // The browse screen is drawn first, because the tests check both what a search puts over it
    // and what Esc brings back.
    setMode(d, "View");
    d.dir.windowNext = drawWindow(d, topWindowFirst());
    showKeyLine(d);
  }
  // For sessions that end by themselves: if searchDirectory kept reading, the exhausted script
  // would throw and fail the test.
  void search(SearchMode mode, std::initializer_list<KeyCode> keys) {
    memhost::pushKeys(keys);
    searchDirectory(d, mode);
  }
  // The search runs until the script is used up, then is left in the middle.
  void searchUntilKeysRunOut(SearchMode mode, std::initializer_list<KeyCode> keys) {
    memhost::pushKeys(keys);
    // The throw skips whatever the search does on leaving, so the prompt or the hit is still on
    // the screen for the checks.
    EXPECT_THROW(searchDirectory(d, mode), memhost::ScriptExhausted);
  }
  // The bar is two columns wider than the record, one blank on either side, so the record itself
  // starts in column 4.
  std::string bar() const { return screenText(CURRENT_ROW, 3, 76); }
  std::string shownRecord() const { return screenText(CURRENT_ROW, 4, 74); }
};

// Filled in order these take slots 4 to 8. "AB" in slot 4 and "ab" in slot 6 both match AB when
// case does not count, which gives the tests two hits to move between.
std::vector<std::string> people() {
  return {entry("AB", "Anna Berg"), entry("CD", "Carl Dunn"), entry("ab", "adam brook"),
          entry("EF", "Eva Smith"), entry("GH", "Gus Hall")};
}

TEST_F(SearchSession, InitialsFoundWithEnterLandOnTheBarAndTheSearchWaits) {
  fill(people());
  // The small letters find "CD" because the prompt raises the field while the search is
  // case-insensitive.
  searchUntilKeysRunOut(SearchMode::Initials, {'c', 'd', key::ENTER});
  EXPECT_EQ(d.dir.currentSlot, 5);
  EXPECT_EQ(shownRecord(), entry("CD", "Carl Dunn"));
  EXPECT_EQ(screenAttr(CURRENT_ROW, 10), d.config.barColor);
  // Row 19 shows the neighbouring record again: the rule that the prompt draws there has to go
  // once a hit is shown.
  EXPECT_EQ(screenText(19, 4, 74), entry("AB", "Anna Berg"));
  EXPECT_EQ(d.dir.windowNext, windowNextOf(windowFirstFor(5)));
  EXPECT_EQ(screenText(15, 74, 4), "Init");
  EXPECT_EQ(screenText(25, 1, 80), std::string(SEARCH_KEY_LINE.text()));
  EXPECT_TRUE(memhost::tones().empty());
}

TEST_F(SearchSession, PromptAndKeyLineOfEachSearch) {
  fill(people());
  searchUntilKeysRunOut(SearchMode::Initials, {'a'});
  // Seven blanks bring the prompt from column 3 to column 10. The typed "a" shows as "A", and 76 -
  // 7 - 28 = 41 blanks fill the rest of the bar.
  EXPECT_EQ(bar(), "       " + INITIALS_PROMPT.substr(0, 23) + "A   " + DOT +
                       std::string(76 - 7 - 28, ' '));
  EXPECT_EQ(screenText(19, 3, 76), std::string(76, '\xC4'));
  // The edit colour starts with the field in column 33; the dot before it keeps the bar colour.
  EXPECT_EQ(screenAttr(CURRENT_ROW, 33), d.config.editColor);
  EXPECT_EQ(screenAttr(CURRENT_ROW, 32), d.config.barColor);
  EXPECT_EQ(screenText(15, 74, 4), "Init");
  EXPECT_EQ(screenText(25, 1, 80), std::string(SEARCH_KEY_LINE.text()));
  EXPECT_EQ(screenText(25, 7, 1), "\x19");
  EXPECT_EQ(screenText(25, 20, 1), "\x18");
  for (int col : {7, 20, 31, 32, 39, 40, 48, 49, 57, 58, 59, 67, 68, 69})
    EXPECT_EQ(screenAttr(25, col), d.config.keysColor) << col;
  for (int col : {1, 6, 8, 19, 21, 30, 33, 55, 66, 70, 80})
    EXPECT_EQ(screenAttr(25, col), d.config.generalColor) << col;

  memhost::reset();
  searchUntilKeysRunOut(SearchMode::Text, {'s'});
  EXPECT_EQ(screenText(CURRENT_ROW, 10, 40),
            "Search for Text   " + DOT + "S" + std::string(19, ' ') + DOT);
  // Eighteen characters and a dot come before the text field, so its 20 columns are 29 to 48 and
  // the closing dot stands in 49.
  EXPECT_EQ(screenAttr(CURRENT_ROW, 29), d.config.editColor);
  EXPECT_EQ(screenAttr(CURRENT_ROW, 48), d.config.editColor);
  EXPECT_EQ(screenAttr(CURRENT_ROW, 49), d.config.barColor);
  EXPECT_EQ(screenText(15, 74, 4), "Text");
  // The key for a new search depends on the mode: the text search puts F4 in this place of the key
  // line.
  EXPECT_EQ(screenText(25, 31, 6), "F4:New");
  EXPECT_EQ(screenAttr(25, 32), d.config.keysColor);
}

TEST_F(SearchSession, NoHitBeepsOnceAndPromptsAgainWithTheTextKept) {
  fill(people());
  searchUntilKeysRunOut(SearchMode::Initials, {'z', 'z', key::ENTER});
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, d.config.toneFrequency);
  EXPECT_EQ(d.dir.currentSlot, 4);
  // The prompt covers part of the window, so after a scan without a hit the window does not count
  // as drawn, and the current record has not moved.
  EXPECT_FALSE(d.windowDrawn);
  EXPECT_EQ(screenText(CURRENT_ROW, 10, 28), INITIALS_PROMPT.substr(0, 23) + "ZZ  " + DOT);
  EXPECT_EQ(screenText(15, 74, 4), "Init");
  EXPECT_EQ(screenText(21, 3, 76), std::string(76, '\xC4'));
}

TEST_F(SearchSession, ABlankFieldDoesNotScan) {
  fill({entry("", "No initials")});
  // Blank initials would match this record, so a scan would show it on the bar. The prompt is
  // still there and nothing beeped, which means that no key started one.
  searchUntilKeysRunOut(SearchMode::Initials, {key::ENTER, key::DOWN, key::UP, key::F9});
  EXPECT_TRUE(memhost::tones().empty());
  EXPECT_EQ(screenText(CURRENT_ROW, 10, 19), "Search for Initials");
}

TEST_F(SearchSession, DownAndUpMoveFromHitToHitAndWrap) {
  fill(people()); // case-insensitive: AB (slot 4) and ab (slot 6) both match
  // Each search starts from the record the one before left current.
  searchUntilKeysRunOut(SearchMode::Initials, {'a', 'b', key::ENTER});
  // Enter scans downwards beginning after the current record, so slot 6 comes before slot 4, which
  // matches as well.
  EXPECT_EQ(d.dir.currentSlot, 6);
  memhost::reset();
  searchUntilKeysRunOut(SearchMode::Initials, {'a', 'b', key::DOWN});
  EXPECT_EQ(d.dir.currentSlot, 4); // wrapped past the last record to the first
  memhost::reset();
  searchUntilKeysRunOut(SearchMode::Initials, {'a', 'b', key::UP});
  EXPECT_EQ(d.dir.currentSlot, 6); // wrapped past the first record to the last
  memhost::reset();
  searchUntilKeysRunOut(SearchMode::Initials, {'a', 'b', key::ENTER, key::UP, key::UP});
  EXPECT_EQ(d.dir.currentSlot, 4); // 6 -> 4 (Enter, wrapping) -> 6 (wrapping) -> 4
  EXPECT_EQ(shownRecord(), entry("AB", "Anna Berg"));

  memhost::reset(); // the only match is the current record: found again
  // Enter goes from slot 4 to slot 5; Down and Up then each make a full lap back to 5, which
  // counts as a hit and does not beep.
  searchUntilKeysRunOut(SearchMode::Initials, {'c', 'd', key::ENTER, key::DOWN, key::UP});
  EXPECT_EQ(d.dir.currentSlot, 5);
  EXPECT_EQ(shownRecord(), entry("CD", "Carl Dunn"));
  EXPECT_TRUE(memhost::tones().empty());
}

TEST_F(SearchSession, TextSearchCaseSensitivityAndF5InThePrompt) {
  fill(people());
  // A value of -1 means on and 0 off; showFlags brings the flag on the screen in line with it
  // before the search starts.
  d.config.caseSensitive = -1;
  showFlags(d);
  // Case-sensitive: smith misses Smith, beeps, prompts again; F5 there raises
  // the field, and then it matches.
  searchUntilKeysRunOut(SearchMode::Text,
                        {'s', 'm', 'i', 't', 'h', key::ENTER, key::F5, key::ENTER});
  EXPECT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(d.config.caseSensitive, 0);
  EXPECT_EQ(screenText(15, 69, 1), DOT);
  // Raised by F5, the field reads "SMITH" and is compared with raised records, so the second Enter
  // finds slot 7.
  EXPECT_EQ(d.dir.currentSlot, 7);
  EXPECT_EQ(shownRecord(), entry("EF", "Eva Smith"));
}

TEST_F(SearchSession, F5WhileWaitingKeepsTheFieldAsTypedUntilThePromptRaisesIt) {
  fill(people());
  d.config.caseSensitive = -1;
  // The case-sensitive "brook" finds slot 6. F5 then switches case off but leaves the field in
  // small letters, so Down finds nothing, not even the current record, and the search goes back to
  // the prompt.
  searchUntilKeysRunOut(SearchMode::Text, {'b', 'r', 'o', 'o', 'k', key::ENTER, key::F5, key::DOWN});
  EXPECT_EQ(d.config.caseSensitive, 0);
  EXPECT_EQ(memhost::tones().size(), 1u); // "brook" against raised records
  EXPECT_EQ(d.dir.currentSlot, 6);        // the hit stays current
  EXPECT_EQ(screenText(CURRENT_ROW, 29, 20), "BROOK" + std::string(15, ' '));
  EXPECT_EQ(screenText(15, 74, 4), "Text");
}

TEST_F(SearchSession, NewKeyOfTheModeEmptiesTheFieldTheOtherIsIgnored) {
  fill(people());
  // F4 is ignored while an initials search waits on "GH"; F3 is its own key for a new search, and
  // brings back the prompt with an empty field.
  searchUntilKeysRunOut(SearchMode::Initials, {'g', 'h', key::ENTER, key::F4, key::F3});
  EXPECT_EQ(d.dir.currentSlot, 8);
  EXPECT_EQ(screenText(CURRENT_ROW, 10, 28), INITIALS_PROMPT);

  memhost::reset();
  // This search starts on slot 8, the only record with "hall", and finds it again after a full
  // lap.
  searchUntilKeysRunOut(SearchMode::Text, {'h', 'a', 'l', 'l', key::ENTER, key::F3});
  EXPECT_EQ(shownRecord(), entry("GH", "Gus Hall")); // still waiting on the hit
  EXPECT_EQ(screenText(15, 74, 4), "Text");
  memhost::reset();
  searchUntilKeysRunOut(SearchMode::Text, {'h', 'a', 'l', 'l', key::ENTER, key::F4});
  EXPECT_EQ(screenText(CURRENT_ROW, 10, 40),
            "Search for Text   " + DOT + std::string(20, ' ') + DOT);
}

TEST_F(SearchSession, EnterAfterAHitDialsAndTheSearchGoesOn) {
  fill(people());
  // No modem here: the dial only beeps, then the search keeps waiting.
  searchUntilKeysRunOut(SearchMode::Initials,
                        {'a', 'b', key::ENTER, key::ENTER, key::CTRL_ENTER, 'x', key::F9,
                         key::DOWN});
  // One tone for Enter and one for Ctrl+Enter; 'x' and F9 do nothing while the search waits. Down
  // then goes from the hit in slot 6 on to slot 4.
  EXPECT_EQ(memhost::tones().size(), 2u);
  EXPECT_EQ(d.dir.currentSlot, 4); // the search went on from the dialed hit
  EXPECT_EQ(screenText(15, 74, 4), "Init");
}

TEST_F(SearchSession, F6TogglesLoggingInThePromptAndWhileWaiting) {
  fill(people());
  searchUntilKeysRunOut(SearchMode::Initials, {key::F6});
  EXPECT_NE(d.config.logCalls, 0);
  EXPECT_EQ(screenText(15, 70, 1), "l");
  memhost::reset();
  // The flag is still on from the first search, as it is kept in d.config, so this F6 switches it
  // off.
  searchUntilKeysRunOut(SearchMode::Initials, {'a', 'b', key::ENTER, key::F6});
  EXPECT_EQ(d.config.logCalls, 0);
  EXPECT_EQ(screenText(15, 70, 1), DOT);
}

TEST_F(SearchSession, EscReturnsToTheBrowseScreen) {
  fill(people());
  search(SearchMode::Text, {'d', 'u', 'n', 'n', key::ENTER, key::ESC});
  EXPECT_EQ(d.dir.currentSlot, 5);
  EXPECT_EQ(d.modeWord, "View");
  EXPECT_EQ(screenText(15, 74, 4), "View");
  EXPECT_EQ(screenText(25, 1, 80), std::string(BROWSE_KEY_LINE.text()));
  EXPECT_EQ(screenText(19, 4, 74), entry("AB", "Anna Berg")); // the rules are gone
  EXPECT_EQ(screenText(21, 4, 74), entry("ab", "adam brook"));

  memhost::reset();
  // Esc in the prompt scans nothing, so "Carl Dunn", current since the search before, is back on
  // the bar.
  search(SearchMode::Initials, {'a', key::ESC}); // from the prompt as well
  EXPECT_EQ(screenText(15, 74, 4), "View");
  EXPECT_EQ(shownRecord(), entry("CD", "Carl Dunn"));
}

TEST_F(SearchSession, F10LeavesTheSearchKeyLineAndModeWord) {
  fill(people());
  // Unlike Esc, F10 does not restore the browse screen; the mode word and key line stay as the
  // search left them.
  search(SearchMode::Text, {'g', 'u', 's', key::ENTER, key::F10});
  EXPECT_EQ(d.dir.currentSlot, 8);
  EXPECT_EQ(screenText(15, 74, 4), "Text");
  // Only the first 30 columns are compared, because in a text search the key line differs from
  // column 31 on, where "F4:New" stands.
  EXPECT_EQ(screenText(25, 1, 80).substr(0, 30), std::string(SEARCH_KEY_LINE.text()).substr(0, 30));
  memhost::reset();
  search(SearchMode::Initials, {key::F10}); // from the prompt
  EXPECT_EQ(screenText(25, 1, 80), std::string(SEARCH_KEY_LINE.text()));
}

TEST_F(SearchSession, AnEmptyDirectoryOnlyBeeps) {
  fill({});
  // Up works in the prompt too: Enter and Up each scan, find no record and beep once. The field is
  // kept in between, or Up would have had nothing to look for.
  searchUntilKeysRunOut(SearchMode::Text, {'a', key::ENTER, key::UP});
  EXPECT_EQ(memhost::tones().size(), 2u);
  EXPECT_EQ(d.dir.currentSlot, 4);
}

TEST_F(SearchSession, AHangUpEndsTheSearchAndTheBrowseLoop) {
  fill(people());
  memhost::pushKeys({key::F3, 'a', console::key::HANGUP});
  // Both the search and the loop around it have to return. If either read on, the exhausted script
  // would throw here.
  browseLoop(d); // the prompt's editor gets the hang-up
  EXPECT_TRUE(platform::terminalHungUp());

  memhost::reset();
  memhost::pushKeys({key::F4, 'd', 'u', 'n', 'n', key::ENTER, console::key::HANGUP});
  browseLoop(d); // while waiting on a hit
  // Slot 5 shows that the search had reached its hit, so this hang-up came during the wait and not
  // in the prompt.
  EXPECT_EQ(d.dir.currentSlot, 5);
  EXPECT_TRUE(platform::terminalHungUp());
}

TEST_F(SearchSession, BrowseLoopStartsEachSearchWithAnEmptyField) {
  fill(people());
  // The first search leaves "GH" in its field and slot 8 current. The text search opened by F4
  // takes over the record but not the field.
  memhost::pushKeys({key::F3, 'g', 'h', key::ENTER, key::ESC, key::F4});
  EXPECT_THROW(browseLoop(d), memhost::ScriptExhausted);
  EXPECT_EQ(d.dir.currentSlot, 8);
  EXPECT_EQ(screenText(CURRENT_ROW, 10, 40),
            "Search for Text   " + DOT + std::string(20, ' ') + DOT);
  EXPECT_EQ(screenText(25, 31, 6), "F4:New");

  memhost::reset();
  memhost::pushKeys({key::F3, 'a', 'b', key::ENTER, key::F10, key::F10});
  browseLoop(d); // F10 ends the search, the second one the loop
  EXPECT_EQ(d.dir.currentSlot, 4);
  // Neither F10 redraws the key line, so the one of the search is still there after the loop has
  // ended.
  EXPECT_EQ(screenText(25, 1, 80), std::string(SEARCH_KEY_LINE.text()));
}

} // namespace
