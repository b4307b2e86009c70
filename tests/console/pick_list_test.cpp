// Pick list on the in-memory platform: paging rules, the drawn window, resume, colours and hang-up.
#include "console/pick_list.h"
#include "console/screen_output.h"
#include "memory_fixture.h"
#include "tests/support/screen_cells.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using console::KeyCode;
using console::PickResult;
using console::PickState;
using console::PickWindow;
namespace key = console::key;

// The three attributes differ, so a cell's colour tells whether the list drew it as normal, drew
// it as highlighted or left the fill alone.
constexpr int NORMAL = 0x1F;
constexpr int HIGHLIGHT = 0x70;
constexpr int FILL_ATTR = 0x04;

// The dialer's file list: two rows of five columns, two cells apart, at 22/10.
constexpr PickWindow DIALER{2, 5, 2, 22, 10};

// Item 1 sets the width (3); the others are longer, so only their first three
// characters may show.
std::vector<std::string> items(int n) {
  std::vector<std::string> list;
  for (int i = 1; i <= n; ++i) {
    // Zero padding keeps the visible part at three characters for items 1 to 99: 7 becomes "i07",
    // 12 becomes "i12".
    std::string name = "i" + std::string(i < 10 ? "0" : "") + std::to_string(i);
    list.push_back(i == 1 ? name : name + "*");
  }
  return list;
}

// Adds list helpers to the memory fixture. GoogleTest builds a new object for each test, so shown
// starts empty in each one but carries over between the picks inside a test.
class PickListTest : public MemoryHostTest {
protected:
  std::optional<PickState> shown; // the list shown last, which a resume continues
  // Marks every cell, so cells the list must not write (the gaps) show.
  static void fillScreen(char ch = '#') {
    for (int row = 1; row <= platform::SCREEN_ROWS; ++row)
      for (int col = 1; col <= platform::SCREEN_COLS; ++col)
        platform::writeCell(row, col, platform::makeCell(static_cast<std::uint8_t>(ch), FILL_ATTR));
  }
  // Queues the keys in order as scripted keys, for key lists built at run time by repeat or held
  // in a table row.
  static void typeKeys(const std::vector<KeyCode> &keys) {
    for (KeyCode k : keys)
      memhost::pushKeys({k});
  }
  // Reads row r of the window, counted from 0, including the gaps between columns.
  static std::string windowRow(const PickWindow &w, int r, int width = 3) {
    // No gap follows the last column, so the final one is taken off: DIALER gives 5 * (3 + 2) - 2
    // = 23 characters.
    return textAt(w.topRow + r, w.leftColumn, w.columns * (width + w.gap) - w.gap);
  }
};

// One row of the paging table. top and current are item numbers counted from 1, as they stand
// after the last key; count, window and start describe the list before the first.
struct PagingCase {
  const char *what;
  int count;
  PickWindow window;
  int start;
  std::vector<KeyCode> keys; // the last one ends the pick
  int top;
  int current;
  KeyCode exitKey;
  std::vector<std::string> rows; // the window as left, row by row, '#' for a gap
};

// Builds a run of one key followed by then. Calls nest: ten Downs, then nine Ups, then Esc is one
// expression of 20 keys. times must not be negative, as the cast would turn it into a huge size.
std::vector<KeyCode> repeat(KeyCode k, int times, std::vector<KeyCode> then = {}) {
  std::vector<KeyCode> keys(static_cast<std::size_t>(times), k);
  keys.insert(keys.end(), then.begin(), then.end());
  return keys;
}

// Joins two key runs. a is taken by value, so appending to it leaves the caller's vector as it
// was.
std::vector<KeyCode> concat(std::vector<KeyCode> a, const std::vector<KeyCode> &b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// clang-format off
const PagingCase PAGING_CASES[] = {
    {"twelve items from item one show items one to ten, one and two in the first column",
     12, DIALER, 1, {key::ESC}, 1, 1, key::ESC,
     {"i01##i03##i05##i07##i09", "i02##i04##i06##i08##i10"}},
    {"down from item ten shifts one column and shows items three to twelve",
     12, DIALER, 1, repeat(key::DOWN, 10, {key::ENTER}), 3, 11, key::ENTER,
     {"i03##i05##i07##i09##i11", "i04##i06##i08##i10##i12"}},
    {"down into the next column of the page does not shift",
     12, DIALER, 2, {key::DOWN, key::ESC}, 1, 3, key::ESC,
     {"i01##i03##i05##i07##i09", "i02##i04##i06##i08##i10"}},
    {"seven items leave the slots after item seven blank",
     7, DIALER, 1, {key::ESC}, 1, 1, key::ESC,
     {"i01##i03##i05##i07##   ", "i02##i04##i06##   ##   "}},
    {"up on item one changes nothing",
     7, DIALER, 1, {key::UP, key::ESC}, 1, 1, key::ESC,
     {"i01##i03##i05##i07##   ", "i02##i04##i06##   ##   "}},
    {"down on the last item changes nothing",
     7, DIALER, 7, {key::DOWN, key::ESC}, 1, 7, key::ESC,
     {"i01##i03##i05##i07##   ", "i02##i04##i06##   ##   "}},
    {"up above the top item shifts back one column",
     12, DIALER, 1, repeat(key::DOWN, 10, repeat(key::UP, 9, {key::ESC})), 1, 2, key::ESC,
     {"i01##i03##i05##i07##i09", "i02##i04##i06##i08##i10"}},
    {"left from item two with two rows highlights item one",
     12, DIALER, 2, {key::LEFT, key::ESC}, 1, 1, key::ESC,
     {"i01##i03##i05##i07##i09", "i02##i04##i06##i08##i10"}},
    {"left from item four with item three on top highlights item two and shifts back",
     12, DIALER, 1, concat(repeat(key::DOWN, 10), repeat(key::UP, 7, {key::LEFT, key::ESC})),
     1, 2, key::ESC,
     {"i01##i03##i05##i07##i09", "i02##i04##i06##i08##i10"}},
    {"left from the first column of a later page shifts back one column",
     14, DIALER, 1, concat(repeat(key::DOWN, 12), repeat(key::LEFT, 5, {key::ESC})),
     3, 3, key::ESC,
     {"i03##i05##i07##i09##i11", "i04##i06##i08##i10##i12"}},
    {"right from the item before the last with two rows highlights the last",
     7, DIALER, 6, {key::RIGHT, key::ESC}, 1, 7, key::ESC,
     {"i01##i03##i05##i07##   ", "i02##i04##i06##   ##   "}},
    {"right on the last item keeps it",
     7, DIALER, 7, {key::RIGHT, key::ESC}, 1, 7, key::ESC,
     {"i01##i03##i05##i07##   ", "i02##i04##i06##   ##   "}},
    {"right from the last column shifts one column",
     12, DIALER, 9, {key::RIGHT, key::ESC}, 3, 11, key::ESC,
     {"i03##i05##i07##i09##i11", "i04##i06##i08##i10##i12"}},
    {"start thirteen gives the page from item eleven",
     13, DIALER, 13, {key::ESC}, 11, 13, key::ESC,
     {"i11##i13##   ##   ##   ", "i12##   ##   ##   ##   "}},
    {"a letter ends with its character code and the current item",
     12, DIALER, 1, {key::DOWN, 'q'}, 1, 2, 'q',
     {"i01##i03##i05##i07##i09", "i02##i04##i06##i08##i10"}},
    {"PgDn ends with its negated scan code",
     12, DIALER, 5, {key::PGDN}, 1, 5, -81,
     {"i01##i03##i05##i07##i09", "i02##i04##i06##i08##i10"}},
    {"a key the list has no use for ends it, Ctrl+A included",
     12, DIALER, 5, {1}, 1, 5, 1,
     {"i01##i03##i05##i07##i09", "i02##i04##i06##i08##i10"}},
    {"a full page exactly shows every item and no blank",
     10, DIALER, 9, {key::RIGHT, key::DOWN, key::ENTER}, 1, 10, key::ENTER,
     {"i01##i03##i05##i07##i09", "i02##i04##i06##i08##i10"}},
    {"one item stays highlighted whatever arrow is typed",
     1, DIALER, 1, {key::RIGHT, key::DOWN, key::LEFT, key::UP, key::ENTER}, 1, 1, key::ENTER,
     {"i01##   ##   ##   ##   ", "   ##   ##   ##   ##   "}},
    {"three rows page by three items and a gap of 0 puts columns side by side",
     8, (PickWindow{3, 2, 0, 5, 40}), 1, repeat(key::DOWN, 6, {key::ESC}), 4, 7, key::ESC,
     {"i04i07", "i05i08", "i06   "}},
    {"a start past the last item is taken as the last",
     7, DIALER, 99, {key::ESC}, 1, 7, key::ESC,
     {"i01##i03##i05##i07##   ", "i02##i04##i06##   ##   "}},
};
// clang-format on

TEST_F(PickListTest, ArrowsMoveTheHighlightAndPageByColumnsAsTheTableSays) {
  // Each row is checked twice, first on the key rules without a screen, then on the drawn list, so
  // a failure shows whether the rules or the drawing went wrong.
  for (const PagingCase &c : PAGING_CASES) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> list = items(c.count);

    // The rules alone.
    PickState state = console::startPick(list, c.start, NORMAL, HIGHLIGHT, c.window);
    // Stays empty until a key ends the pick, so a row whose last key fails to end it is caught by
    // the comparison below.
    std::optional<KeyCode> ended;
    for (KeyCode k : c.keys) {
      console::PickStep step = console::pickKey(state, k);
      // The step returns the next state, which must be stored even when the key ends the pick,
      // because top and current are checked afterwards.
      state = step.state;
      // An assignment, not a comparison: it keeps the ending key and tests whether there is one,
      // not whether its value is nonzero.
      if ((ended = step.endedBy))
        break;
    }
    // The page moves by whole columns. With 12 items in DIALER, ten Downs take current from 1 to
    // 11, past the page of items 1 to 10, so top goes from 1 to 3.
    EXPECT_EQ(state.top, c.top);
    // A start past the end is taken as the last item: 99 with seven items gives 7.
    EXPECT_EQ(state.current, c.current);
    EXPECT_EQ(ended, c.exitKey);

    // The same keys typed at the real list.
    memhost::reset();
    // Must follow the reset, which blanks the screen and empties the key script; a fill or keys
    // set up before it would be lost.
    fillScreen();
    typeKeys(c.keys);
    // shown still holds the list from the previous row; the start key 0 makes this a new list
    // instead of a resume.
    PickResult result = console::pickFromList(shown, list, c.start, 0, NORMAL, HIGHLIGHT, c.window);
    EXPECT_EQ(result.choice, c.current);
    EXPECT_EQ(result.key, c.exitKey);
    // The pick has to read the whole script, neither stopping early nor leaving a key behind.
    EXPECT_EQ(memhost::keysLeft(), 0u);
    const PickWindow &w = c.window;
    // Item numbers count from 1 and the vector from 0, so current must be at least 1 here. For
    // item 11 the name "i11*" is cut to "i11", as drawn.
    std::string currentName = list[static_cast<std::size_t>(c.current - 1)].substr(0, 3);
    for (int r = 0; r < w.rows; ++r) {
      // An ASSERT, because a missing row would otherwise be read past the end of the vector on the
      // next line.
      ASSERT_LT(static_cast<std::size_t>(r), c.rows.size());
      EXPECT_EQ(windowRow(w, r), c.rows[static_cast<std::size_t>(r)]) << "row " << r;
      for (int k = 0; k < w.columns; ++k) {
        // Column k starts k slots and gaps to the right: in DIALER, k = 3 starts at 10 + 3 * 5 =
        // 25.
        int col = w.leftColumn + k * (3 + w.gap);
        std::string slot = textAt(w.topRow + r, col, 3);
        // The highlighted slot is found by its text. That works because the item names differ and
        // a blank slot matches none of them, so blank slots are expected in the normal colour.
        int want = slot == currentName ? HIGHLIGHT : NORMAL;
        for (int x = 0; x < 3; ++x)
          EXPECT_EQ(attrAt(w.topRow + r, col + x), want) << "slot " << r << "," << k;
        // Gap cells must keep the fill colour. The last column has no gap after it, and with a gap
        // of 0 the loop does not run.
        for (int x = 3; x < 3 + w.gap && k + 1 < w.columns; ++x)
          EXPECT_EQ(attrAt(w.topRow + r, col + x), FILL_ATTR) << "gap after " << r << "," << k;
      }
    }
    // Nothing outside the window is written.
    EXPECT_EQ(textAt(w.topRow - 1, 1, 80), std::string(80, '#'));
    EXPECT_EQ(textAt(w.topRow + w.rows, 1, 80), std::string(80, '#'));
    EXPECT_EQ(textAt(w.topRow, 1, w.leftColumn - 1), std::string(w.leftColumn - 1, '#'));
  }
}

TEST_F(PickListTest, UpOnTheFirstItemAndDownOnTheLastDoNotRedraw) {
  for (KeyCode k : {key::UP, key::DOWN}) {
    // start works out as 1 for Up at the end and for Down with room, and as 7 for the other two.
    for (bool atEnd : {true, false}) {
      SCOPED_TRACE(std::to_string(k) + (atEnd ? " at the end" : " with room to move"));
      memhost::reset();
      std::vector<std::string> list = items(7);
      // The item 1 or 7 is highlighted; moving away from the end redraws.
      int start = (k == key::UP) == atEnd ? 1 : 7;
      // Just before the key is acted on, something else writes over item 1.
      bool scribbled = false;
      // The hook runs at every tick edge, so the flag limits it to one write; a second one at tick
      // 2 would cover the redraw this test looks for.
      platform::addTickHook([&scribbled] {
        if (!scribbled)
          console::printAt("XYZ", DIALER.topRow, DIALER.leftColumn, 0x4E);
        scribbled = true;
      });
      // The keys come on separate ticks, so the list is drawn and waiting before the arrow
      // arrives, and Esc ends the pick one tick later.
      memhost::pushKeyAt(1, k);
      memhost::pushKeyAt(2, key::ESC);
      console::pickFromList(shown, list, start, 0, NORMAL, HIGHLIGHT, DIALER);
      // The scribble survives only if nothing was redrawn. Up from item 7 to 6 must also restore
      // item 1, so a move redraws more than the two items whose colour changes.
      EXPECT_EQ(textAt(DIALER.topRow, DIALER.leftColumn, 3), atEnd ? "XYZ" : "i01");
    }
  }
}

TEST_F(PickListTest, HighlightAndNormalColoursAreWrittenAsGivenEven255) {
  std::vector<std::string> list = items(3);
  memhost::pushKeys({key::DOWN, key::ESC});
  console::pickFromList(shown, list, 1, 0, 255, 0x00, DIALER);
  // Item 2 highlighted (black on black), items 1 and 3 and the blank slots in 255.
  EXPECT_EQ(attrAt(23, 10), 0x00);
  EXPECT_EQ(attrAt(23, 12), 0x00);
  EXPECT_EQ(attrAt(22, 10), 255);
  // Column 15 is 10 + 5, the second column, where item 3 stands.
  EXPECT_EQ(attrAt(22, 15), 255);
  // Column 30 is 10 + 4 * 5, the fifth column, which three items leave blank.
  EXPECT_EQ(attrAt(23, 30), 255);
  EXPECT_EQ(textAt(23, 30, 3), "   ");
  // The gap keeps the blank screen's colour.
  EXPECT_EQ(attrAt(22, 13), 7);
}

TEST_F(PickListTest, AKeyTypedAheadIsTaken) {
  std::vector<std::string> list = items(5);
  // Type-ahead is lost when pending keys are discarded, so this passes only if the pick does not
  // discard them on entry.
  memhost::pushTypeAhead({key::DOWN, key::ENTER});
  PickResult result = console::pickFromList(shown, list, 1, 0, NORMAL, HIGHLIGHT, DIALER);
  EXPECT_EQ(result.choice, 2);
  EXPECT_EQ(result.key, key::ENTER);
}

TEST_F(PickListTest, ResumeShowsTheSameWindowAndHighlightAndReadsNoneOfTheNewArguments) {
  std::vector<std::string> list = items(12);
  fillScreen();
  // Leaves item 11 highlighted on the page that starts at item 3, a state that differs from a
  // fresh start in both values.
  typeKeys(repeat(key::DOWN, 10, {'q'}));
  PickResult first = console::pickFromList(shown, list, 1, 0, NORMAL, HIGHLIGHT, DIALER);
  ASSERT_EQ(first.choice, 11);
  ASSERT_EQ(first.key, 'q');
  // Taken while the first list is still on the screen, gaps included.
  auto before = snapshot();

  // The caller's variables now hold the choice and the key; the start, the
  // colours and the window given here must all be ignored.
  fillScreen();
  // The screen was just filled again, so the resume has to redraw the whole window to match the
  // snapshot; the same '#' fill makes the gaps match too.
  memhost::pushKeys({key::F1});
  PickResult again = console::pickFromList(shown, list, first.choice, console::PICK_RESUME, 0x4E,
                                           0x2A, PickWindow{1, 1, 0, 3, 3});
  EXPECT_EQ(again.choice, 11);
  EXPECT_EQ(again.key, key::F1);
  EXPECT_EQ(snapshot(), before);

  // And it goes on from there: the page and the highlight were kept.
  memhost::pushKeys({key::DOWN, key::ENTER});
  PickResult last = console::pickFromList(shown, list, 1, console::PICK_RESUME, 0, 0, PickWindow{});
  // Item 12 was already on the page of items 3 to 12, so this Down moves the highlight without
  // shifting the page.
  EXPECT_EQ(last.choice, 12);
  EXPECT_EQ(last.key, key::ENTER);
  EXPECT_EQ(windowRow(DIALER, 1), "i04##i06##i08##i10##i12");
  // Item 12 is the tenth on the page: fifth column, second row, so row 23 and column 30. Item 11,
  // just above it, goes back to normal.
  EXPECT_EQ(attrAt(23, 30), HIGHLIGHT);
  EXPECT_EQ(attrAt(22, 30), NORMAL);
}

TEST_F(PickListTest, ADialerLoopResumesUntilEnterOrEsc) {
  std::vector<std::string> list = items(7);
  // Right goes from item 1 to 3 and 'x' ends the first pick; Down goes to 4 and F5 ends the
  // second; PgUp and Enter end the third and fourth.
  typeKeys({key::RIGHT, 'x', key::DOWN, key::F5, key::PGUP, key::ENTER});
  PickResult result = console::pickFromList(shown, list, 1, 0, NORMAL, HIGHLIGHT, DIALER);
  while (result.key != key::ENTER && result.key != key::ESC)
    result = console::pickFromList(shown, list, result.choice, console::PICK_RESUME, NORMAL,
                                   HIGHLIGHT, DIALER);
  EXPECT_EQ(result.choice, 4);
  EXPECT_EQ(memhost::keysLeft(), 0u);
}

TEST_F(PickListTest, AnyOtherValueOfTheStartKeyStartsANewList) {
  std::vector<std::string> list = items(12);
  memhost::pushKeys({key::DOWN, key::DOWN, key::ESC});
  // Leaves the stored list on item 3, so a wrong resume below would return 3 instead of the start,
  // 5.
  console::pickFromList(shown, list, 1, 0, NORMAL, HIGHLIGHT, DIALER);
  for (KeyCode startKey : {KeyCode{key::ESC}, KeyCode{key::ENTER}, KeyCode{'q'}, KeyCode{2}}) {
    SCOPED_TRACE(startKey);
    // Each pass needs its own Esc, as every pick uses one up.
    memhost::pushKeys({key::ESC});
    PickResult result = console::pickFromList(shown, list, 5, startKey, NORMAL, HIGHLIGHT, DIALER);
    EXPECT_EQ(result.choice, 5);
  }
}

TEST_F(PickListTest, AnEmptyListDrawsNothingIgnoresArrowsAndEndsWithChoiceZero) {
  fillScreen();
  auto before = snapshot();
  memhost::pushKeys({key::DOWN, key::UP, key::LEFT, key::RIGHT, key::ESC});
  PickResult result = console::pickFromList(shown, {}, 1, 0, NORMAL, HIGHLIGHT, DIALER);
  // 0 means no item, so a caller must check for it before using choice - 1 as an index.
  EXPECT_EQ(result.choice, 0);
  EXPECT_EQ(result.key, key::ESC);
  EXPECT_EQ(snapshot(), before);
  // Its resume is empty as well.
  memhost::pushKeys({key::RIGHT, key::ENTER});
  result = console::pickFromList(shown, {}, 1, console::PICK_RESUME, NORMAL, HIGHLIGHT, DIALER);
  EXPECT_EQ(result.choice, 0);
  EXPECT_EQ(result.key, key::ENTER);
  EXPECT_EQ(snapshot(), before);
}

TEST_F(PickListTest, AnItemShorterThanTheFirstIsMadeUpWithBlanks) {
  fillScreen();
  // The first item sets the slot width, here 5, so "be" gets three blanks.
  std::vector<std::string> list{"alpha", "be", "gamma"};
  memhost::pushKeys({key::ESC});
  console::pickFromList(shown, list, 1, 0, NORMAL, HIGHLIGHT, PickWindow{1, 3, 1, 10, 1});
  // Three slots of 5 and two gaps make 17 cells; the 18th, still '#', shows that the last slot
  // does not run over.
  EXPECT_EQ(textAt(10, 1, 18), "alpha#be   #gamma#");
}

TEST_F(PickListTest, AResumeOverFewerItemsShowsTheMissingOnesBlank) {
  std::vector<std::string> list = items(7);
  memhost::pushKeys({'q'});
  console::pickFromList(shown, list, 1, 0, NORMAL, HIGHLIGHT, DIALER);
  // Keeps items 1 to 3, while the stored state was made for seven.
  std::vector<std::string> fewer(list.begin(), list.begin() + 3);
  memhost::pushKeys({key::ESC});
  PickResult result = console::pickFromList(shown, fewer, 1, console::PICK_RESUME, 0, 0, DIALER);
  EXPECT_EQ(result.choice, 1);
  // The screen was not filled here, so gaps read as spaces: 8 characters plus 15 blanks make the
  // 23 of a row.
  EXPECT_EQ(windowRow(DIALER, 0), "i01  i03" + std::string(15, ' '));
  EXPECT_EQ(windowRow(DIALER, 1), "i02" + std::string(20, ' '));
}

TEST_F(PickListTest, AHangUpEndsThePickAtOnceWithHangUp) {
  std::vector<std::string> list = items(7);
  // The Down and Enter after the hang-up must have no effect: choice stays 2, where the first Down
  // put it.
  memhost::pushKeys({key::DOWN, key::HANGUP, key::DOWN, key::ENTER});
  PickResult result = console::pickFromList(shown, list, 1, 0, NORMAL, HIGHLIGHT, DIALER);
  EXPECT_EQ(result.key, key::HANGUP);
  EXPECT_EQ(result.choice, 2);
  // A caller that resumes on every key but Enter and Esc still gets out.
  result = console::pickFromList(shown, list, result.choice, console::PICK_RESUME, NORMAL,
                                 HIGHLIGHT, DIALER);
  // Once the terminal has gone, each read gives HANGUP again, so the resumed pick ends without
  // waiting for a key.
  EXPECT_EQ(result.key, key::HANGUP);
  EXPECT_EQ(result.choice, 2);
}

TEST(FreshPickList, AResumeWithNoListShownBeforeStartsTheListGiven) {
  // A plain TEST has no fixture SetUp, so it resets the host itself.
  memhost::reset();
  std::vector<std::string> names{"one", "two", "six"};
  memhost::pushKeys({key::DOWN, key::ESC});
  // An empty state means there is nothing to resume, so the start, colours and window given are
  // used: start 2 and one Down give item 3.
  std::optional<PickState> none;
  console::PickResult result = console::pickFromList(none, names, 2, console::PICK_RESUME, 0x1F,
                                                     0x70, console::PickWindow{1, 3, 1, 5, 1});
  EXPECT_EQ(result.choice, 3);
  EXPECT_EQ(result.key, key::ESC);
  EXPECT_EQ(test_support::screenText(5, 1, 11), "one two six");
  // Item 3 begins at column 1 + 2 * (3 + 1) = 9, and item 2, no longer highlighted, at column 5.
  EXPECT_EQ(test_support::screenAttr(5, 9), 0x70);
  EXPECT_EQ(test_support::screenAttr(5, 5), 0x1F);
}

} // namespace
