// The colour chooser: moving in the grid, the live preview, and leaving no trace.
#include "configurator/color_chooser.h"
#include "configurator/color_grid.h"
#include "platform/host.h"
#include "platform/memory/memory_host.h"
#include "tests/support/screen_cells.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace configurator;
using platform::KeyCode;
using test_support::screenAttr;
using test_support::screenText;
namespace key = platform::key;

namespace {

using Screen = std::array<std::uint16_t, platform::SCREEN_ROWS * platform::SCREEN_COLS>;

// Copies the words out of the live screen, so later drawing does not alter a snapshot already
// taken.
Screen snapshot() {
  Screen words{};
  auto screen = platform::screenWords();
  std::copy(screen.begin(), screen.end(), words.begin());
  return words;
}

// Takes rows and columns counted from 1, as the drawing calls do. With 80 columns, row 16, column
// 44 is word 15 * 80 + 43 = 1243.
std::uint16_t cellOf(const Screen &screen, int row, int col) {
  return screen[static_cast<std::size_t>((row - 1) * platform::SCREEN_COLS + col - 1)];
}

// Which chooser slot colours a cell of the preview; 0 for cells outside it.
int previewOwner(int row, int col) {
  // The narrow areas are tested before the window body that surrounds them; the first match
  // decides the slot.
  bool windowColumns = col >= 44 && col <= 78;
  if (row == 16 && windowColumns)
    return 4;
  if (row == 23)
    return col >= 57 && col <= 65 ? 3 : 0;
  // The two marks at the ends of the selected line, just inside the frame, take the Highlight
  // colour; the 31 cells between them are the bar.
  if (row == 19 && (col == 45 || col == 77))
    return 2;
  if (row == 19 && col >= 46 && col <= 76)
    return 5;
  // The key names are two cells wide and seven apart: F1 at 45, F2 at 52, up to F5 at 73. The text
  // after them belongs to the body.
  if (row == 22)
    for (int first : {45, 52, 59, 66, 73})
      if (col == first || col == first + 1)
        return 6;
  // Has to stay last: rows 19 and 22 lie in this range too and would otherwise lose their bar,
  // marks and key names.
  if (row >= 17 && row <= 22 && windowColumns)
    return 1;
  return 0;
}

int settingOf(const config::ConfigRecord &s, int slot) {
  // Bar is slot 5 and Keys slot 6, the reverse of their order in the stored record. The leading 0
  // lets slots count from 1.
  const int bySlot[] = {0,          s.generalColor, s.highlightColor, s.editColor, s.headerColor,
                        s.barColor, s.keysColor};
  return bySlot[slot];
}

struct ChooserTest : ::testing::Test {
  config::ConfigRecord settings = config::newConfigRecord(true); // 23, 27, 112, 48, 30, 127
  EditorColors colors{0x17, 0x1B, 0x70};
  Screen before{};
  // The screen and the cursor while the chooser waits for each key.
  std::vector<Screen> screens;
  // Filled together with screens, so the same index in both describes the same moment.
  std::vector<platform::CursorState> cursors;

  void SetUp() override {
    memhost::reset();
    // With these two values the six settings all differ, so a cell painted from the wrong setting
    // is noticed.
    settings.keysColor = 0x1E;
    settings.barColor = 0x4F;
    // Every cell a different character and colour, so stray writes show.
    for (int row = 1; row <= platform::SCREEN_ROWS; ++row)
      for (int col = 1; col <= platform::SCREEN_COLS; ++col)
        platform::writeCell(row, col,
                            platform::makeCell(static_cast<std::uint8_t>(row * 7 + col),
                                               static_cast<std::uint8_t>(row * 16 + col)));
    platform::setCursorState({16, 17, 6, 7});
    before = snapshot();
  }

  // Each key arrives one tick after the one before, so the screen can be read
  // while the chooser waits for it.
  int choose(int slot, int current, std::vector<KeyCode> keys) {
    // Runs the chooser over timed keys and returns its answer. The hook records once per tick, so
    // screens[0] is the opened chooser and screens[n] the state after n keys; the last key's
    // effect is not recorded. The lists grow from call to call, so a test that calls this
    // repeatedly clears the one it reads.
    std::uint32_t tick = platform::tickCount();
    for (KeyCode k : keys)
      memhost::pushKeyAt(++tick, k);
    platform::TickHookId watch = platform::addTickHook([this] {
      screens.push_back(snapshot());
      cursors.push_back(platform::cursorState());
    });
    int chosen = chooseColor(settings, colors, slot, current);
    // The hook captures this fixture and would add a second set of snapshots to the next call if
    // it stayed.
    platform::removeTickHook(watch);
    return chosen;
  }

  // The attribute each preview cell should have with `candidate` in `slot`.
  void expectPreview(const Screen &screen, int slot, int candidate, const std::string &what) {
    // Compares colours, not characters. Slot 0 matches no preview cell's owner, so with it the
    // whole preview is expected in the stored settings.
    for (int row = 16; row <= 23; ++row)
      for (int col = 44; col <= 78; ++col) {
        int owner = previewOwner(row, col);
        if (owner == 0)
          continue;
        int want = owner == slot ? candidate : settingOf(settings, owner);
        // Settings are wider than a cell's eight-bit attribute, hence the mask.
        EXPECT_EQ(platform::cellAttr(cellOf(screen, row, col)), want & 0xFF)
            << what << " at " << row << "," << col;
      }
  }
};

} // namespace

// Cells are background, then foreground, on a grid of 8 by 16. Left from {3, 0} goes to {3, 15},
// not to the row above, and Down from {7, 5} goes to {0, 5} in the same column.
TEST(ColorGridTest, ArrowsMoveOneCellAndWrapWithinTheRowOrColumn) {
  struct Case {
    KeyCode key;
    GridCell from, to;
  } cases[] = {
      {key::LEFT, {3, 5}, {3, 4}},   {key::LEFT, {3, 0}, {3, 15}},  {key::RIGHT, {3, 5}, {3, 6}},
      {key::RIGHT, {3, 15}, {3, 0}}, {key::UP, {3, 5}, {2, 5}},     {key::UP, {0, 5}, {7, 5}},
      {key::DOWN, {3, 5}, {4, 5}},   {key::DOWN, {7, 5}, {0, 5}},   {key::LEFT, {0, 0}, {0, 15}},
      {key::DOWN, {7, 15}, {0, 15}}, {key::RIGHT, {7, 15}, {7, 0}}, {key::UP, {0, 0}, {7, 0}},
  };
  for (const Case &c : cases) {
    GridStep step = stepGrid(c.key, c.from);
    EXPECT_EQ(step.exit, GridExit::none) << c.key;
    EXPECT_EQ(step.cell, c.to) << c.key << " from " << c.from.background << ","
                               << c.from.foreground;
  }
}

TEST(ColorGridTest, EscAndAHangUpKeepTheOldNumberAndEveryOtherKeyAccepts) {
  struct Case {
    KeyCode key;
    GridExit exit;
  } cases[] = {
      {key::ESC, GridExit::keep},
      {key::HANGUP, GridExit::keep},
      {key::ENTER, GridExit::accept},
      {key::SPACE, GridExit::accept},
      {'a', GridExit::accept},
      {'Q', GridExit::accept},
      {key::F1, GridExit::accept},
      {key::HOME, GridExit::accept},
      {key::CTRL_LEFT, GridExit::accept},
      {key::UNTYPABLE, GridExit::accept},
  };
  for (const Case &c : cases) {
    GridStep step = stepGrid(c.key, {2, 9});
    EXPECT_EQ(step.exit, c.exit) << c.key;
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(step.cell, (GridCell{2, 9})) << "ending does not move, " << c.key;
  }
}

// Numbers past the grid lose their multiples of 128, while negative ones all start at the first
// cell. So 300 becomes 44, which is background 2 and foreground 12, but -300 becomes 0.
TEST(ColorGridTest, EveryNumberStartsOnACellOfTheGrid) {
  struct Case {
    int number;
    GridCell cell;
  } cases[] = {
      {0, {0, 0}},    {23, {1, 7}},   {127, {7, 15}}, {128, {0, 0}},  {143, {0, 15}},
      {255, {7, 15}}, {300, {2, 12}}, {-1, {0, 0}},   {-300, {0, 0}}, {32767, {7, 15}},
  };
  for (const Case &c : cases)
    EXPECT_EQ(startCell(c.number), c.cell) << c.number;
  // Within the grid the two conversions must undo each other, or Enter without a move would change
  // the number.
  for (int n = 0; n < GRID_COLORS; ++n)
    EXPECT_EQ(cellColor(startCell(n)), n);
}

TEST_F(ChooserTest, OpensWithItsKeyLineThePointerTheGridAndThePreviewTexts) {
  choose(2, 27, {key::ESC});
  ASSERT_EQ(screens.size(), 1u);
  const Screen &open = screens[0];
  // Reads from the recorded screen, because the live one has been put back by the time choose
  // returns.
  auto text = [&](int row, int col, int count) {
    std::string s;
    for (int c = col; c < col + count; ++c)
      s += static_cast<char>(platform::cellChar(cellOf(open, row, c)));
    return s;
  };
  auto attr = [&](int row, int col) { return platform::cellAttr(cellOf(open, row, col)); };

  EXPECT_EQ(text(25, 1, 74), std::string(24, ' ') +
                                 "\x18\x19\x1B\x1A:Move   Enter:Accept   Esc:Exit" +
                                 std::string(15, ' '));
  for (int col = 1; col <= 74; ++col) {
    // The four arrows stand at 25 to 28, Enter at 37 to 41 and Esc at 52 to 54; their colour is
    // the record's, the rest of the line is General.
    bool keyName = (col >= 25 && col <= 28) || (col >= 37 && col <= 41) || (col >= 52 && col <= 54);
    EXPECT_EQ(attr(25, col), keyName ? 0x1E : 0x17) << "key line column " << col;
  }
  // The chooser's key line is 74 columns long, so whatever stands to the right of it must stay.
  for (int col = 75; col <= 80; ++col)
    EXPECT_EQ(cellOf(open, 25, col), cellOf(before, 25, col)) << "key line column " << col;

  // The pointer's row is 16 plus the slot, here 18.
  EXPECT_EQ(text(18, 22, 1), "\x1B") << "the pointer is at the Highlight field";
  EXPECT_EQ(attr(18, 22), 0x1B);
  for (int row : {16, 17, 19, 20, 21, 22, 23})
    EXPECT_EQ(cellOf(open, row, 22), cellOf(before, row, 22)) << "row " << row;
  EXPECT_EQ(text(16, 23, 1), "\xB3");
  for (int row = 16; row <= 23; ++row) {
    EXPECT_EQ(attr(row, 23), 0x1B) << "divider row " << row;
    // On row 16 the divider character is drawn; further down it is already part of the screen, so
    // those rows are recoloured and keep their characters.
    if (row > 16) {
      EXPECT_EQ(platform::cellChar(cellOf(open, row, 23)),
                platform::cellChar(cellOf(before, row, 23)))
          << "divider row " << row;
    }
  }

  // A colour's place follows from its number: 44 is background 2, foreground 12, so row 18, column
  // 38.
  for (int b = 0; b < 8; ++b)
    for (int f = 0; f < 16; ++f)
      EXPECT_EQ(cellOf(open, 16 + b, 26 + f),
                platform::makeCell(254, static_cast<std::uint8_t>(b * 16 + f)))
          << "grid cell " << b << "," << f;

  const std::string rows[] = {
      " ZAMr \xB3 Dir:c:\\zam       \xB3\xFAl\xB3 View ",
      "\xDA" + std::string(33, '\xC4') + "\xBF",
      "\xB3 AC Acme                351-4523 \xB3",
      "\xB3\xAFVX Veltrix   Support   555-0199\xAE\xB3",
      "\xB3 MC Microsoft Tech      235-2510 \xB3",
      "\xC0" + std::string(33, '\xC4') + "\xD9",
      " F1:Hlp F2:Dir F3:Ini F4:Txt F5:Ca ",
  };
  for (int k = 0; k < 7; ++k)
    EXPECT_EQ(text(16 + k, 44, 35), rows[k]) << "preview row " << 16 + k;
  // Thirteen blanks put the nine letters at columns 57 to 65, the cells previewOwner gives to the
  // Edit slot.
  EXPECT_EQ(text(23, 44, 35), std::string(13, ' ') + "Edit Text" + std::string(13, ' '));
  expectPreview(open, 0, 0, "opened");

  // The rest of rows 16-23 from column 24 to 79 is blank in the general colour.
  for (int row = 16; row <= 23; ++row)
    for (int col = 24; col <= 79; ++col) {
      bool grid = col >= 26 && col <= 41;
      bool preview = (row < 23 && col >= 44 && col <= 78) || (row == 23 && col >= 57 && col <= 65);
      if (!grid && !preview) {
        EXPECT_EQ(cellOf(open, row, col), platform::makeCell(' ', 0x17)) << row << "," << col;
      }
    }
  // Nothing else is touched: rows 1-15, columns 1-21 and 80, row 24.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      // Column 22 counts as the chooser's on all eight rows here; the loop above has already shown
      // that it changes on the pointer's row alone.
      bool chooser = (row >= 16 && row <= 23 && col >= 22 && col <= 79) || (row == 25 && col <= 74);
      if (!chooser) {
        EXPECT_EQ(cellOf(open, row, col), cellOf(before, row, col)) << row << "," << col;
      }
    }
}

TEST_F(ChooserTest, RightFromGeneralShowsTheWindowBodyInTheNextColourOnly) {
  // 23 is background 1, foreground 7, so one step right is 24.
  int chosen = choose(1, 23, {key::RIGHT, key::ESC});
  ASSERT_EQ(screens.size(), 2u);
  expectPreview(screens[1], 1, 24, "after Right");
  EXPECT_EQ(platform::cellAttr(cellOf(screens[1], 17, 44)), 24);
  EXPECT_EQ(platform::cellAttr(cellOf(screens[1], 22, 78)), 24);
  // A move repaints colours only: no character changes, and nothing outside the preview.
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      std::uint16_t was = cellOf(screens[0], row, col), now = cellOf(screens[1], row, col);
      EXPECT_EQ(platform::cellChar(now), platform::cellChar(was)) << row << "," << col;
      // The grid and the key line have owner 0 as well, so a move inside the grid shows there
      // through the cursor and not through any redrawn cell.
      if (previewOwner(row, col) == 0) {
        EXPECT_EQ(now, was) << row << "," << col;
      }
    }
  EXPECT_EQ(chosen, 23) << "Esc keeps the old number";
  EXPECT_EQ(snapshot(), before) << "the screen is exactly as before F1";
}

TEST_F(ChooserTest, EachSlotColoursItsOwnAreaOfThePreview) {
  for (int slot = 1; slot <= 6; ++slot) {
    screens.clear();
    // From 0x52 Down gives 0x62, a colour none of the settings has.
    choose(slot, 0x52, {key::DOWN, key::ESC});
    ASSERT_EQ(screens.size(), 2u);
    // The chooser is given 0x52, yet its first preview shows the stored settings; the candidate
    // appears from the first move on.
    expectPreview(screens[0], 0, 0, "opened for slot " + std::to_string(slot));
    expectPreview(screens[1], slot, 0x62, "slot " + std::to_string(slot));
    EXPECT_EQ(platform::cellChar(cellOf(screens[1], 16 + slot, 22)), 27)
        << "pointer of slot " << slot;
  }
}

TEST_F(ChooserTest, DrawingThePreviewForASlotWritesNoCharacters) {
  // Called straight on the patterned screen, without the chooser, so any character it wrote would
  // differ from the snapshot.
  drawPreview(settings, colors, 5, 0x2A);
  Screen after = snapshot();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      EXPECT_EQ(platform::cellChar(cellOf(after, row, col)),
                platform::cellChar(cellOf(before, row, col)));
      if (previewOwner(row, col) == 0) {
        EXPECT_EQ(cellOf(after, row, col), cellOf(before, row, col)) << row << "," << col;
      }
    }
  expectPreview(after, 5, 0x2A, "bar candidate");
}

TEST_F(ChooserTest, TheCursorShowsOnTheCurrentCellAndComesBackAfterwards) {
  platform::setCursorState({16, 17, 0x26, 7}); // hidden
  choose(3, 0x17, {key::LEFT, key::UP, key::UP, 'x'});
  ASSERT_EQ(cursors.size(), 4u);
  // 0x17 starts at background 1, foreground 7: row 17, column 33. Left gives column 32, the first
  // Up row 16, and the second wraps to row 23.
  struct Where {
    int row, col;
  } expected[] = {{17, 33}, {17, 32}, {16, 32}, {23, 32}};
  for (std::size_t k = 0; k < cursors.size(); ++k) {
    // The cursor state counts from 0, the screen positions in these tests from 1.
    EXPECT_EQ(cursors[k].row + 1, expected[k].row) << k;
    EXPECT_EQ(cursors[k].col + 1, expected[k].col) << k;
    EXPECT_EQ(cursors[k].startLine, 6) << "visible, " << k;
    EXPECT_EQ(cursors[k].endLine, 7) << k;
  }
  platform::CursorState after = platform::cursorState();
  EXPECT_EQ(after.row, 16);
  EXPECT_EQ(after.col, 17);
  // The hidden bit, 0x20, was cleared while choosing and has to be back along with the position.
  EXPECT_EQ(after.startLine, 0x26);
  EXPECT_EQ(after.endLine, 7);
}

// Traced from {1, 7}: two Ups wrap to {7, 7} and a Left gives {7, 6}, which is 7 * 16 + 6 = 118.
// Eight Lefts pass foreground 0 and end at {1, 15}, which is 31.
TEST_F(ChooserTest, AnyKeyButEscAcceptsTheColourUnderTheCursor) {
  struct Case {
    std::vector<KeyCode> keys;
    int chosen;
  } cases[] = {
      {{key::ENTER}, 23},
      {{key::SPACE}, 23},
      {{'a'}, 23},
      {{key::RIGHT, key::ENTER}, 24},
      {{key::DOWN, 'Q'}, 39},
      {{key::UP, key::UP, key::LEFT, key::SPACE}, 118},
      {{key::LEFT, key::LEFT, key::LEFT, key::LEFT, key::LEFT, key::LEFT, key::LEFT, key::LEFT,
        key::F3},
       31},
      {{key::DOWN, key::ESC}, 23},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(choose(1, 23, c.keys), c.chosen) << c.keys.size() << " keys";
    EXPECT_EQ(snapshot(), before) << c.keys.size() << " keys";
  }
}

// Esc returns the number as it was given, even one the grid cannot show; accepting returns the
// cell's own number. So 143 stays 143 on Esc but becomes 15 on Enter. 999 leaves 103 after seven
// times 128, background 6 and foreground 7, hence row 22, column 33.
TEST_F(ChooserTest, ANumberOutsideTheGridStartsOnACellAndEscKeepsItWhole) {
  struct Case {
    int current;
    KeyCode last;
    int chosen;
    int row, col; // where the cursor starts
  } cases[] = {
      {143, key::ESC, 143, 16, 41}, {143, key::ENTER, 15, 16, 41}, {300, key::ENTER, 44, 18, 38},
      {-5, key::ESC, -5, 16, 26},   {-5, key::ENTER, 0, 16, 26},   {999, key::ESC, 999, 22, 33},
  };
  for (const Case &c : cases) {
    cursors.clear();
    EXPECT_EQ(choose(6, c.current, {c.last}), c.chosen) << c.current;
    ASSERT_FALSE(cursors.empty());
    EXPECT_EQ(cursors[0].row + 1, c.row) << c.current;
    EXPECT_EQ(cursors[0].col + 1, c.col) << c.current;
    EXPECT_EQ(snapshot(), before) << c.current;
  }
}

TEST_F(ChooserTest, AHangUpLeavesLikeEscAndTheCallerStillSeesIt) {
  memhost::pushKeys({key::RIGHT, key::DOWN, key::HANGUP});
  EXPECT_EQ(chooseColor(settings, colors, 4, 48), 48);
  EXPECT_EQ(snapshot(), before);
  // The chooser must not swallow the hang-up: its caller reads it next and has to end as well.
  EXPECT_EQ(console::readKey(), key::HANGUP);
}
