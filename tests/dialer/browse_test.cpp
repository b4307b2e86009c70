/*
 * Checks the directory window with scripted keys and an in-memory screen. The movement rules are
 * tested as a plain function; the other tests use a Dialer in a temporary folder and read its
 * slots, screen text, colours and tones. The window covers seven slots with the bar on the fourth,
 * so the current slot is the window's first slot plus 3. Tests of the loop must queue their keys
 * before browseLoop starts, and the last key has to end it, because a script that runs out throws.
 */
#include "dialer/browse_loop.h"
#include "dialer/key_lines.h"
#include "dialer/screen.h"
#include "dialer/search.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace dialer;

namespace {

// Moves from a window whose first slot is `first` and returns the new first.
int move(KeyCode key, int first, int endSlot) {
  // The function is given the slot after the window, which is the first slot plus 7, and answers
  // with a new first slot. The -1 stands for a key that moves nothing, as no case expects a
  // negative slot.
  auto next = firstSlotAfterMove(key, first + 7, endSlot);
  return next.value_or(-1);
}

struct BrowseTest : ::testing::Test {
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());
  void SetUp() override { memhost::reset(); }
  // Records begin in slot 4, so a window starting at slot 1 has its bar on the first of them.
  // drawWindow's result is kept in windowNext, where the loop finds the window's position.
  void fill(int count) {
    clearDirectory(d.dir);
    d.dir.records.count = count;
    for (int i = 0; i < count; ++i)
      storeRecord(d.dir, 4 + i, entry("R" + std::to_string(i), "Name " + std::to_string(i)));
    d.dir.windowNext = drawWindow(d, 1);
  }
  // Runs the loop on the keys, leaving with F10.
  void run(std::initializer_list<KeyCode> keys) {
    for (KeyCode k : keys)
      memhost::pushKeys({k});
    // Without this key the loop would ask for another one and end in ScriptExhausted.
    memhost::pushKeys({key::F10});
    browseLoop(d);
  }
};

} // namespace

// The first slot stops at endSlot - 6. With 10 records in slots 4 to 13 endSlot is 16, so PgDn
// from 8 would give 15 but stops at 10, which puts the bar on slot 13. With no records the same
// rule gives 0, and from there Up and Home lead back to 1.
TEST(BrowseMoves, MovementRulesStopAtTheEnds) {
  struct Case {
    const char *what;
    KeyCode key;
    int first, endSlot, expected;
  } cases[] = {
      {"down one", key::DOWN, 1, 16, 2},
      {"down on the last record", key::DOWN, 10, 16, 10},
      {"up one", key::UP, 5, 16, 4},
      {"up on the first record", key::UP, 1, 16, 1},
      {"pgdn from the first record", key::PGDN, 1, 16, 8},
      {"pgdn stops at the last", key::PGDN, 8, 16, 10},
      {"pgup near the start", key::PGUP, 5, 16, 1},
      {"pgup by seven", key::PGUP, 9, 26, 2},
      {"home", key::HOME, 9, 26, 1},
      {"end", key::END, 1, 26, 20},
      {"one record: down", key::DOWN, 1, 7, 1},
      {"one record: pgdn", key::PGDN, 1, 7, 1},
      {"one record: end", key::END, 1, 7, 1},
      {"empty: end", key::END, 1, 6, 0},
      {"empty: down", key::DOWN, 1, 6, 0},
      {"empty: up", key::UP, 0, 6, 1},
      {"empty: home", key::HOME, 0, 6, 1},
  };
  for (const auto &c : cases)
    EXPECT_EQ(move(c.key, c.first, c.endSlot), c.expected) << c.what;
  // A key that is no movement gives no slot at all, which the caller can tell from a move that
  // stayed where it was.
  EXPECT_FALSE(firstSlotAfterMove('x', 8, 16).has_value());
}

// The first PgDn takes the window from 1 to 8 and the bar to slot 11, Name 7. The second stops at
// 10 with the bar on slot 13, so the three rows under it are past the last record.
TEST_F(BrowseTest, PgDnTwiceWithTenRecordsShowsTheLastWithBlankRowsBelow) {
  fill(10);
  run({key::PGDN});
  EXPECT_EQ(d.dir.currentSlot, 11);
  EXPECT_EQ(screenText(20, 10, 6), "Name 7");
  run({key::PGDN});
  EXPECT_EQ(d.dir.currentSlot, 13);
  EXPECT_EQ(screenText(20, 10, 6), "Name 9");
  for (int row = 21; row <= 23; ++row)
    EXPECT_EQ(screenText(row, 3, 76), std::string(76, ' ')) << row;
  // Running into the end is silent, unlike a letter that finds nothing.
  EXPECT_TRUE(memhost::tones().empty());
}

TEST_F(BrowseTest, WindowRowsShowTheRecordsInTheirColours) {
  fill(2);
  EXPECT_EQ(screenText(20, 3, 76), " " + entry("R0", "Name 0") + " ");
  EXPECT_EQ(screenAttr(20, 3), d.config.barColor);
  EXPECT_EQ(screenAttr(21, 40), d.config.generalColor);
  EXPECT_EQ(screenText(19, 3, 76), std::string(76, ' ')); // NUL margin shows blank
}

TEST_F(BrowseTest, LetterJumpFindsTheFirstUpperCaseInitialOrBeeps) {
  clearDirectory(d.dir);
  d.dir.records.count = recordCountFor(10);
  storeRecord(d.dir, 4, entry("", "alpha"));
  storeRecord(d.dir, 5, entry("", "Bravo"));
  storeRecord(d.dir, 6, entry("", "Beta"));
  storeRecord(d.dir, 7, entry("", "Charlie"));
  d.dir.windowNext = drawWindow(d, 1);

  // Bravo in slot 5 wins over Beta in slot 6: the order in the directory counts, not the alphabet.
  run({'b'});
  EXPECT_EQ(d.dir.currentSlot, 5);
  // The c takes the bar to slot 7, below both B names. A search going on from there would miss
  // them; this one lands on slot 5. It also shows that a capital key works like a small one.
  run({'c', 'B'}); // repeating starts from the top again
  EXPECT_EQ(d.dir.currentSlot, 5);
  run({'a'}); // a lower-case name is never found
  EXPECT_EQ(d.dir.currentSlot, 5);
  // The one tone belongs to the failed a; the three jumps that found a name made none.
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, d.config.toneFrequency);
  EXPECT_EQ(memhost::tones()[0].ticks, 2u);
}

TEST_F(BrowseTest, EscAsksAndAnythingButYesPutsTheScreenBack) {
  fill(3);
  showKeyLine(d);
  auto before =
      std::vector<std::uint16_t>(platform::screenWords().begin(), platform::screenWords().end());
  // The n answers the first question and the y the second. That no key is left shows the loop went
  // on after the n, and the screen must be back as it was after either answer.
  memhost::pushKeys({key::ESC, 'n', key::ESC, 'y'});
  browseLoop(d); // returns only on the second Esc
  EXPECT_EQ(memhost::keysLeft(), 0u);
  EXPECT_EQ(
      std::vector<std::uint16_t>(platform::screenWords().begin(), platform::screenWords().end()),
      before);
}

// No answer is queued, so the script runs out while the question is open. The exception leaves the
// prompt on the screen, where it can be read.
TEST_F(BrowseTest, ExitPromptShowsBetweenTwoRules) {
  fill(3);
  memhost::pushKeys({key::ESC});
  EXPECT_THROW(browseLoop(d), memhost::ScriptExhausted);
  EXPECT_EQ(screenText(20, 3, 30), "       Exit to DOS (y/n) ?    ");
  EXPECT_EQ(screenText(19, 3, 76), std::string(76, '\xC4'));
  EXPECT_EQ(screenText(21, 3, 76), std::string(76, '\xC4'));
}

// The switch is kept as -1 for on and 0 for off, so a test for 1 would not see it.
TEST_F(BrowseTest, F5FlipsTheCaseLetter) {
  fill(1);
  showFlags(d);
  EXPECT_EQ(screenText(15, 69, 2), "\xFA\xFA");
  run({key::F5});
  EXPECT_EQ(d.config.caseSensitive, -1);
  EXPECT_EQ(screenText(15, 69, 2), "c\xFA");
  run({key::F5});
  EXPECT_EQ(d.config.caseSensitive, 0);
  EXPECT_EQ(screenText(15, 69, 2), "\xFA\xFA");
}

TEST_F(BrowseTest, EnterWithoutAModemOnlyBeeps) {
  fill(1);
  auto before =
      std::vector<std::uint16_t>(platform::screenWords().begin(), platform::screenWords().end());
  // Both keys ask for a dial. Each gives one beep, and neither changes the screen or creates a
  // log.
  run({key::ENTER, key::CTRL_ENTER});
  EXPECT_EQ(memhost::tones().size(), 2u);
  EXPECT_EQ(
      std::vector<std::uint16_t>(platform::screenWords().begin(), platform::screenWords().end()),
      before);
  EXPECT_FALSE(std::filesystem::exists(d.logPath));
}

TEST_F(BrowseTest, KeyLineAndItsHighlights) {
  showKeyLine(d);
  EXPECT_EQ(screenText(25, 1, 80), std::string(BROWSE_KEY_LINE.text()));
  // These columns hold the key names. The second list samples the text around them, so a highlight
  // one column too wide is caught.
  for (int col : {3, 4, 11, 12, 19, 20, 27, 28, 35, 36, 44, 45, 52, 53, 61, 62, 63, 71, 72, 73})
    EXPECT_EQ(screenAttr(25, col), d.config.keysColor) << col;
  for (int col : {1, 2, 5, 13, 46, 60, 64, 70, 74, 80})
    EXPECT_EQ(screenAttr(25, col), d.config.generalColor) << col;
}

TEST_F(BrowseTest, FileNameFieldShowsTheLastCharactersInLowerCase) {
  d.directoryPath = "/home/someone/with/a/long/path/PHONE.DIR";
  showFileName(d);
  // The path has 40 characters and the field 34, so the first 6 are dropped. The shorter path
  // below has 8 and is filled with 26 blanks, which wipes out what the longer one left.
  EXPECT_EQ(screenText(15, 19, 34),
            std::string("/home/someone/with/a/long/path/phone.dir").substr(6));
  d.directoryPath = "/x/A.DIR";
  showFileName(d);
  EXPECT_EQ(screenText(15, 19, 34), "/x/a.dir" + std::string(26, ' '));
}

TEST_F(BrowseTest, AHangUpEndsTheLoopWhileBrowsingAndAtTheExitQuestion) {
  fill(3);
  // No F10 follows, so a loop that did not stop at the hang-up would run out of keys and throw.
  memhost::pushKeys({key::DOWN, console::key::HANGUP});
  browseLoop(d);
  EXPECT_TRUE(platform::terminalHungUp());

  memhost::reset();
  memhost::pushKeys({key::ESC, console::key::HANGUP});
  browseLoop(d); // the exit question ends it without a yes
  EXPECT_TRUE(platform::terminalHungUp());
}
