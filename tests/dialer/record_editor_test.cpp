// Unit tests of the record editor: its rules as plain state, and the mode on the in-memory host.
#include "base/text.h"
#include "console/timing.h"
#include "dialer/browse_loop.h"
#include "dialer/key_lines.h"
#include "dialer/record_editor.h"
#include "dialer/screen.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

using namespace dialer;

namespace {

// Checks the record editor on two levels: the EditorRules tests call its state functions directly
// on a DirectoryBuffer and an EditState, and the EditorTest ones run the whole mode on keys
// scripted in memhost, then look at the buffer, the screen and the tones. Records start in slot 4
// and the end slot is the count plus 6, so three records fill slots 4 to 6 and end at 9. The keys
// have to be queued before editRecords runs, because it reads until Esc, a hang-up or the end of
// the script, which throws.
const std::string BLANK_LINE(directory::ENTRY_LENGTH, ' ');

std::string name(int i) {
  return "Name " + std::to_string(i);
}

// A directory of `count` records R0.., "Name 0".., with `current` highlighted.
DirectoryBuffer directoryOf(int count, int current = 4) {
  DirectoryBuffer dir;
  dir.records.count = count;
  // Record i lands in slot 4 + i, so slot 5 holds "Name 1"; the tests below read shifts of the
  // records from these numbers.
  for (int i = 0; i < count; ++i)
    storeRecord(dir, firstRecordSlot() + i, entry("R" + std::to_string(i), name(i)));
  dir.currentSlot = current;
  return dir;
}

std::string nameAt(const DirectoryBuffer &dir, int slot) {
  std::string_view text = recordText(dir, slot);
  std::string field(directory::fieldText(text, directory::NAME_FIELD));
  // For an all-blank field find_last_not_of gives npos, and npos + 1 wraps to 0, so the whole
  // field is erased and the result is "".
  field.erase(field.find_last_not_of(' ') + 1);
  return field;
}

// The order of the members matters: d is built on the path of tmp, so tmp has to be constructed
// before it and destroyed after it.
struct EditorTest : ::testing::Test {
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());
  void SetUp() override { memhost::reset(); }
  void fill(int count, int current = 4) {
    d.dir = directoryOf(count, current);
    // The window is drawn around the current record first, so that the editor starts from a screen
    // and a windowNext that agree with currentSlot.
    d.dir.windowNext = drawWindow(d, windowFirstFor(current));
  }
  // Edits with the keys and leaves the mode with Esc.
  EditorExit edit(std::initializer_list<KeyCode> keys) {
    memhost::pushKeys(keys);
    memhost::pushKeys({key::ESC});
    EditorExit exit = editRecords(d);
    // An editor that left before the final Esc would leave keys in the script; one that ignored
    // Esc would throw when the script ran out.
    EXPECT_EQ(memhost::keysLeft(), 0u);
    return exit;
  }
};

} // namespace

// Each case starts with three records and "Name 1" current in slot 5. An added blank record takes
// slot 5, pushes "Name 1" to slot 6 and raises the end slot from 9 to 10; taking it away again
// brings back 9.
TEST(EditorRules, StoringTheEditedLineFollowsWhatTheLineHoldsAndWhetherTheRecordWasJustAdded) {
  struct Case {
    const char *what;
    bool added;       // Add has just opened a blank record at slot 5
    const char *line; // nullptr: the record as loaded; "" blank
    KeyCode exitKey;
    int endSlot, currentSlot;
    bool modified;
    const char *nameAt5;
  } cases[] = {
      {"typed line is stored", false, "NEW", key::DOWN, 9, 5, true, "NEW"},
      {"unchanged line is stored without a change", false, nullptr, key::DOWN, 9, 5, false,
       "Name 1"},
      {"blank line keeps the record", false, "", key::DOWN, 9, 5, false, "Name 1"},
      {"blank line keeps the record on F4 too", false, "", key::F4, 9, 5, false, "Name 1"},
      {"typed into an added record", true, "NEW", key::UP, 10, 5, true, "NEW"},
      {"blank added record goes again", true, "", key::UP, 9, 5, true, "Name 1"},
      {"blank added record goes, Down steps back one", true, "", key::DOWN, 9, 4, true, "Name 1"},
      {"blank added record is left to F4", true, "", key::F4, 10, 5, true, ""},
  };
  for (const auto &c : cases) {
    DirectoryBuffer dir = directoryOf(3, 5);
    EditState state;
    if (c.added) {
      // These three steps put the buffer and the state where Add leaves them, without going
      // through a key.
      insertBlankRecord(dir);
      state.justAdded = true;
      // Set by the test itself, so the cases with an added record expect true even when that
      // record goes again: storing never clears the mark.
      dir.modified = true;
    }
    state.line = std::string(recordText(dir, 5));
    // Equal lines mean that nothing was typed. The case with a null line keeps them equal and
    // expects modified to stay false.
    state.loadedLine = state.line;
    // The null check comes first because a std::string must not be built from a null pointer.
    if (c.line != nullptr)
      state.line = std::string(c.line).empty() ? BLANK_LINE : entry("", c.line);
    storeEditedLine(dir, state, c.exitKey);
    EXPECT_EQ(endSlotOf(dir), c.endSlot) << c.what;
    // A blank added record dropped on Down leaves slot 4 current instead of 5, so the move that
    // follows lands on 5 again, where the highlight was before Add.
    EXPECT_EQ(dir.currentSlot, c.currentSlot) << c.what;
    EXPECT_EQ(dir.modified, c.modified) << c.what;
    EXPECT_EQ(nameAt(dir, 5), c.nameAt5) << c.what;
    const bool blank = c.line != nullptr && *c.line == '\0';
    // F4 is the exception because it deletes the current record itself; removing the blank one
    // here as well would cost a second record.
    EXPECT_EQ(state.removedAdded, c.added && blank && c.exitKey != key::F4) << c.what;
  }
}

// The stops are the screen columns 4, 10, 37 and 64. A cursor already on a stop goes on to the
// next one, as 10 goes to 37, and from 64 onwards Tab wraps to 4.
TEST(EditorRules, TabGoesToTheStartOfTheNextField) {
  struct Case {
    int from, to;
  } cases[] = {{4, 10},  {9, 10}, {10, 37}, {36, 37}, {37, 64},
               {63, 64}, {64, 4}, {77, 4},  {20, 37}, {70, 4}};
  for (auto c : cases)
    EXPECT_EQ(nextTabStop(c.from), c.to) << "from " << c.from;
}

// End slot 26 means 20 records in slots 4 to 23. PgDn from 18 would reach 24 and is held at 23,
// and PgUp from 9 would reach 3 and is held at 4. In an empty directory the last slot works out as
// 3, below the first, and the result still has to be 4.
TEST(EditorRules, MovesStayOnTheRecordsAndPageBySix) {
  struct Case {
    const char *what;
    KeyCode key;
    int current, endSlot, expected;
  } cases[] = {
      {"down one", key::DOWN, 4, 26, 5},
      {"down on the last", key::DOWN, 23, 26, 23},
      {"up one", key::UP, 10, 26, 9},
      {"up on the first", key::UP, 4, 26, 4},
      {"pgdn by six", key::PGDN, 4, 26, 10},
      {"pgdn near the end goes to the last", key::PGDN, 18, 26, 23},
      {"pgdn landing on the last", key::PGDN, 17, 26, 23},
      {"pgup by six", key::PGUP, 16, 26, 10},
      {"pgup near the start goes to the first", key::PGUP, 9, 26, 4},
      {"pgup landing on the first", key::PGUP, 10, 26, 4},
      {"ctrl+home", key::CTRL_HOME, 15, 26, 4},
      {"ctrl+end", key::CTRL_END, 5, 26, 23},
      {"one record: down", key::DOWN, 4, 7, 4},
      {"one record: pgup", key::PGUP, 4, 7, 4},
      {"one record: ctrl+end", key::CTRL_END, 4, 7, 4},
      {"empty: pgdn", key::PGDN, 4, 6, 4},
      {"empty: ctrl+end", key::CTRL_END, 4, 6, 4},
      {"empty: up", key::UP, 4, 6, 4},
  };
  for (const auto &c : cases)
    EXPECT_EQ(slotAfterMove(c.key, c.current, c.endSlot), c.expected) << c.what;
  // No value means that the key is not a move between records, unlike a move that stays put: Up on
  // slot 4 returns 4.
  EXPECT_FALSE(slotAfterMove(key::HOME, 5, 26).has_value()); // Home stays in the line
  EXPECT_FALSE(slotAfterMove(key::F3, 5, 26).has_value());
}

TEST(EditorRules, KeysWithoutAMeaningKeepTheTypedLineForTheNextCycle) {
  // A character (typed on the last column, the only place it ends the edit)
  // keeps the cursor there; every other key puts it on the first column.
  for (KeyCode k : {key::F8, key::F9, key::ALT_X, key::ENTER, KeyCode{'z'}, key::LEFT,
                    key::BACKSPACE, key::HOME}) {
    DirectoryBuffer dir = directoryOf(3, 5);
    EditState state;
    // The first cycle loads "Name 1" into the line; the test then changes the line by hand, as
    // typing would.
    beginCycle(dir, state);
    state.line = BLANK_LINE; // Alt+C
    // Column 30 is neither of the two results expected below, so the check shows that beginCycle
    // places the cursor anew.
    state.cursorColumn = 30;
    EXPECT_EQ(finishCycle(dir, state, k), EditAction::Continue) << k;
    EXPECT_EQ(state.lastKey, OTHER_KEY) << k;
    EXPECT_EQ(dir.currentSlot, 5) << k;
    beginCycle(dir, state);
    // The line is still blank although the record is not: after such a key beginCycle must not
    // reload, or the typing would be lost.
    EXPECT_EQ(state.line, BLANK_LINE) << k;
    EXPECT_EQ(state.cursorColumn, k == 'z' ? EDIT_COL + directory::ENTRY_LENGTH - 1 : EDIT_COL)
        << k;
    EXPECT_EQ(state.typedAtEnd, k == 'z') << k;
    EXPECT_EQ(nameAt(dir, 5), "Name 1") << k;
  }
}

TEST(EditorRules, AnUntouchedAddLeftByAMeaninglessKeyReloadsTheRecordThatIsCurrentAgain) {
  DirectoryBuffer dir = directoryOf(3, 5);
  EditState state;
  beginCycle(dir, state);
  // F3 opens a blank record in slot 5 and pushes "Name 1" to slot 6, so the next cycle loads a
  // blank line.
  finishCycle(dir, state, key::F3);
  beginCycle(dir, state);
  EXPECT_EQ(state.line, BLANK_LINE);
  // Nothing was typed, so the added record is dropped and "Name 1" is back in slot 5.
  finishCycle(dir, state, key::ENTER);
  EXPECT_EQ(endSlotOf(dir), 9);
  beginCycle(dir, state);
  // Here the line must be reloaded, unlike after other meaningless keys: the blank one belonged to
  // the record that is gone.
  EXPECT_EQ(state.line, std::string(recordText(dir, 5)));
  EXPECT_EQ(nameAt(dir, 5), "Name 1");
}

// Names compare as unsigned bytes: blanks come before capitals, capitals before small letters, and
// \x80 and \xE9 after "zed". A comparison of signed chars would put those two first.
TEST(EditorRules, SortOrdersByTheNameBytesAndGoesToTheFirstRecord) {
  DirectoryBuffer dir;
  const char *names[] = {"adams", "\xE9tienne", "Adams", "zed", "", "Baker", "\x80x"};
  dir.records.count = 7;
  for (int i = 0; i < 7; ++i)
    storeRecord(dir, 4 + i, entry("R" + std::to_string(i), names[i]));
  dir.currentSlot = 8;
  sortDirectory(dir);
  const char *expected[] = {"", "Adams", "Baker", "adams", "zed", "\x80x", "\xE9tienne"};
  for (int i = 0; i < 7; ++i)
    EXPECT_EQ(nameAt(dir, 4 + i), expected[i]) << i;
  EXPECT_EQ(dir.currentSlot, 4);
  EXPECT_TRUE(dir.modified);
  EXPECT_EQ(endSlotOf(dir), endSlotFor(7));
}

// The names are all equal, so the initials carry each record's number to show whether one was lost
// or doubled.
TEST(EditorRules, SortingEightHundredEqualNamesKeepsEveryRecord) {
  DirectoryBuffer dir;
  dir.records.count = directory::MAX_RECORDS;
  for (int i = 0; i < directory::MAX_RECORDS; ++i)
    storeRecord(dir, 4 + i, entry(std::to_string(i), "Same"));
  sortDirectory(dir);
  std::vector<bool> seen(directory::MAX_RECORDS);
  for (int slot = 4; slot <= lastRecordSlot(endSlotOf(dir)); ++slot) {
    EXPECT_EQ(nameAt(dir, slot), "Same");
    // The first six columns are the initials field; stoi stops at the blanks after the number.
    int i = std::stoi(std::string(recordText(dir, slot).substr(0, 6)));
    ASSERT_TRUE(i >= 0 && i < directory::MAX_RECORDS);
    seen[static_cast<std::size_t>(i)] = true;
  }
  // There are as many slots as numbers, so 800 marks mean that each record is there exactly once.
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), directory::MAX_RECORDS);
  // Slots 4 to 803 hold the records; the three on either side must still be all NUL, which shows
  // that the sort wrote nothing outside them.
  for (int slot : {1, 2, 3, 804, 805, 806})
    EXPECT_TRUE(recordText(dir, slot).find_first_not_of('\0') == std::string_view::npos) << slot;
}

TEST_F(EditorTest, AddThenDownWithoutTypingLeavesNoTraceAndTheHighlightWhereItWas) {
  fill(3, 5);
  // F3 inserts at slot 5; Down drops the blank record, steps back to 4 and then moves to 5.
  edit({key::F3, key::DOWN});
  EXPECT_EQ(endSlotOf(d.dir), endSlotFor(3));
  EXPECT_EQ(d.dir.currentSlot, 5);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(nameAt(d.dir, 4 + i), name(i));
  EXPECT_EQ(screenText(20, 10, 6), "Name 1");
}

TEST_F(EditorTest, AddTypeThenUpKeepsTheNewRecordAboveTheOldCurrentOne) {
  fill(3, 5);
  edit({key::F3, 'N', 'e', 'w', key::UP});
  EXPECT_EQ(endSlotOf(d.dir), endSlotFor(4));
  EXPECT_EQ(d.dir.currentSlot, 4);
  // Typing starts in the first column, so "New" lands in the initials field and the whole record
  // is compared instead of its name.
  EXPECT_EQ(std::string(recordText(d.dir, 5)), "New" + std::string(71, ' '));
  EXPECT_EQ(nameAt(d.dir, 6), "Name 1");
  EXPECT_TRUE(d.dir.modified);
}

TEST_F(EditorTest, ClearingALineAndMovingOnKeepsTheRecord) {
  fill(3, 5);
  // A blank line is not stored over an existing record, so modified stays false; removing a record
  // takes F4.
  edit({key::ALT_C, key::DOWN});
  EXPECT_EQ(nameAt(d.dir, 5), "Name 1");
  EXPECT_EQ(d.dir.currentSlot, 6);
  EXPECT_FALSE(d.dir.modified);
}

TEST_F(EditorTest, TabMovesTheCursorToTheNextFieldWithoutLosingTheTypedText) {
  fill(2, 4);
  edit({key::ALT_C, 'A', 'B', key::TAB, 'S', 'm', 'i', 't', 'h', key::TAB, key::TAB, '1',
        key::DOWN});
  // The tabs go to offsets 6, 33 and 60, so the "1" opens the number field: 60 columns, the digit
  // and 13 blanks make 74.
  EXPECT_EQ(std::string(recordText(d.dir, 4)),
            entry("AB", "Smith", "").substr(0, 60) + "1" + std::string(13, ' '));
}

TEST_F(EditorTest, AFifteenthCharacterOfTheNumberColumnBeepsInsteadOfRunningIntoTheInitials) {
  fill(2, 4);
  console::setErrorBeepFrequency(800);
  // The 14th character fills column 74, the 15th beeps; then Left, Right and
  // a character type over the last column again, and Down leaves.
  edit({key::ALT_C, key::TAB, key::TAB, key::TAB, '+', '1', ' ', '2', '1', '2', ' ', '5', '5', '5',
        '-', '0', '1', '4', '7', key::LEFT, key::RIGHT, '8', key::DOWN});
  EXPECT_EQ(std::string(recordText(d.dir, 4)), std::string(60, ' ') + "+1 212 555-018");
  // The "7" is refused with a beep and the cursor stays in the line, so "8" can still replace the
  // "4" and turn 555-014 into 555-018.
  EXPECT_EQ(memhost::tones().size(), 1u) << "the 15th character";
  EXPECT_EQ(d.dir.currentSlot, 5);
  // This setting is not part of the fixture, so it is put back for the tests that run later in the
  // same process.
  console::setErrorBeepFrequency(0);
}

TEST_F(EditorTest, DeletingTheLastRecordMovesToTheNewLast) {
  fill(3, 6);
  edit({key::F4});
  EXPECT_EQ(endSlotOf(d.dir), endSlotFor(2));
  // Slot 6 no longer holds a record, so the highlight has to step back to slot 5.
  EXPECT_EQ(d.dir.currentSlot, 5);
  EXPECT_TRUE(d.dir.modified);
  EXPECT_TRUE(memhost::tones().empty());
}

TEST_F(EditorTest, DeleteWithOneRecordAndAddWithEightHundredOnlyBeep) {
  fill(1);
  edit({key::F4});
  EXPECT_EQ(endSlotOf(d.dir), endSlotFor(1));
  EXPECT_FALSE(d.dir.modified);
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, d.config.toneFrequency);

  fill(directory::MAX_RECORDS, 400);
  edit({key::F3, 'x', key::DOWN});
  EXPECT_EQ(endSlotOf(d.dir), MAX_END_SLOT);
  // The tones add up over both halves, so the refused F3 accounts for just the second one.
  EXPECT_EQ(memhost::tones().size(), 2u);
  EXPECT_EQ(recordText(d.dir, 400)[0], 'x'); // typed over the record that was there
  // Slot 401 still holds record 397 (401 - 4); an insertion at slot 400 would have moved record
  // 396 there.
  EXPECT_EQ(nameAt(d.dir, 401), name(397));
}

TEST_F(EditorTest, EmptyDirectoryGetsARecordForTypedTextAndNothingOutsideIt) {
  clearDirectory(d.dir);
  d.dir.windowNext = drawWindow(d, 0); // End in an empty directory: slot 3 on the bar
  edit({key::F4, key::F5, key::CTRL_END, 'Z', 'e', 'd', key::F9});
  EXPECT_EQ(memhost::tones().size(), 2u);
  EXPECT_EQ(endSlotOf(d.dir), endSlotFor(1));
  EXPECT_EQ(d.dir.currentSlot, 4);
  EXPECT_EQ(std::string(recordText(d.dir, 4)), "Zed" + std::string(71, ' '));
  EXPECT_TRUE(d.dir.modified);
  // Slot 3 was on the bar at the start, so this also shows that the text went to slot 4 and not to
  // the slot shown there.
  for (int slot : {0, 1, 2, 3, 5, 6, 7})
    EXPECT_TRUE(recordText(d.dir, slot).find_first_not_of('\0') == std::string_view::npos) << slot;
}

TEST_F(EditorTest, EmptyDirectoryAddLeftBlankLeavesItEmpty) {
  clearDirectory(d.dir);
  d.dir.windowNext = drawWindow(d, 0);
  // Three ways to leave without text: Add then Down, Add then Up, and a cleared line then PgDn.
  // None may leave a record behind.
  edit({key::F3, key::DOWN, key::F3, key::UP, key::ALT_C, key::PGDN});
  EXPECT_EQ(endSlotOf(d.dir), endSlotFor(0));
  EXPECT_EQ(d.dir.currentSlot, 4);
  EXPECT_TRUE(memhost::tones().empty());
  for (int slot = 0; slot < 10; ++slot)
    EXPECT_TRUE(console::isBlank(recordText(d.dir, slot))) << slot;
}

TEST_F(EditorTest, F2SavesTheRecordsAndClearsTheChangeMark) {
  fill(2, 4);
  edit({key::ALT_C, 'Q', key::F2});
  EXPECT_FALSE(d.dir.modified);
  std::ifstream in(d.directoryPath, std::ios::binary);
  std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // "Q" is in the file though no key moved off the record, so F2 stores the edited line before it
  // saves. Each record is 74 bytes and a line end.
  EXPECT_EQ(file, "Q" + std::string(73, ' ') + "\r\n" + entry("R1", name(1)) + "\r\n");
}

TEST_F(EditorTest, EditScreenShowsTheKeyLineModeWordAndFieldColours) {
  fill(3, 5);
  // Without Esc the script runs out inside the mode and the throw leaves the edit screen standing;
  // Esc would draw the browse screen over it.
  memhost::pushKeys({key::F9});
  EXPECT_THROW(editRecords(d), memhost::ScriptExhausted);
  EXPECT_EQ(screenText(25, 1, 80), std::string(EDIT_KEY_LINE.text()));
  for (int col : {8, 9, 17, 18, 25, 26, 33, 34, 42, 43, 44, 45, 54, 57, 66, 67, 68})
    EXPECT_EQ(screenAttr(25, col), d.config.keysColor) << col;
  for (int col : {1, 7, 10, 19, 46, 58, 65, 69, 80})
    EXPECT_EQ(screenAttr(25, col), d.config.generalColor) << col;
  EXPECT_EQ(screenText(15, 74, 4), "Edit");
  // The bar is the 74 columns of the record with a blank on either side, screen columns 3 to 78,
  // all in the edit colour.
  EXPECT_EQ(screenText(20, 3, 76), " " + entry("R1", name(1)) + " ");
  for (int col : {3, 4, 40, 77, 78})
    EXPECT_EQ(screenAttr(20, col), d.config.editColor) << col;
  EXPECT_EQ(screenAttr(19, 10), d.config.generalColor);
  EXPECT_EQ(screenText(19, 10, 6), "Name 0");
  EXPECT_EQ(screenText(21, 10, 6), "Name 2");
}

TEST_F(EditorTest, EscReturnsToBrowsingWithoutAQuestion) {
  fill(3, 4);
  EXPECT_EQ(edit({key::ALT_C, 'X', key::DOWN}), EditorExit::ToView);
  EXPECT_TRUE(d.dir.modified);
  EXPECT_EQ(screenText(15, 74, 4), "View");
  EXPECT_EQ(screenText(25, 1, 80), std::string(BROWSE_KEY_LINE.text()));
  EXPECT_EQ(d.dir.currentSlot, 5);
  // The window has followed the move to slot 5: windowNext is again four slots past the one on the
  // bar.
  EXPECT_EQ(d.dir.windowNext, 9);
  EXPECT_EQ(screenAttr(20, 3), d.config.barColor);
}

TEST_F(EditorTest, SortFromTheEditorShowsItsWordAndComesBackToEdit) {
  d.dir.records.count = 2;
  storeRecord(d.dir, 4, entry("", "b"));
  storeRecord(d.dir, 5, entry("", "A"));
  d.dir.currentSlot = 5;
  memhost::pushKeys({key::F5});
  // The script ends right after the sort, so the checks see the screen as the editor redrew it for
  // further editing.
  EXPECT_THROW(editRecords(d), memhost::ScriptExhausted);
  EXPECT_EQ(nameAt(d.dir, 4), "A");
  EXPECT_EQ(d.dir.currentSlot, 4);
  EXPECT_EQ(screenText(20, 10, 1), "A");
  EXPECT_EQ(screenText(15, 74, 4), "Edit");
}

TEST_F(EditorTest, AHangUpWhileEditingEndsTheBrowseLoopToo) {
  fill(3, 4);
  memhost::pushKeys({key::F7, key::ALT_C, 'X', console::key::HANGUP});
  browseLoop(d); // would throw on the exhausted script if it kept reading
  EXPECT_TRUE(platform::terminalHungUp());
  // A hang-up still stores the line being edited in the buffer, so the typed text is not lost with
  // the terminal.
  EXPECT_EQ(recordText(d.dir, 4)[0], 'X');
}
