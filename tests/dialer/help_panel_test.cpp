// The F1 key summary: its texts and colours, and that it leaves no trace.
#include "dialer/browse_loop.h"
#include "dialer/help_panel.h"
#include "dialer/screen.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dialer;

namespace {

struct HelpPanelTest : ::testing::Test {
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());
  void SetUp() override {
    memhost::reset();
    d.config.generalColor = 0x17;
    d.config.keysColor = 0x1E;
    d.config.barColor = 0x70;
    clearDirectory(d.dir);
    d.dir.records.count = recordCountFor(9);
    storeRecord(d.dir, 4, entry("AA", "Adams"));
    storeRecord(d.dir, 5, entry("BB", "Baker"));
    storeRecord(d.dir, 6, entry("ZZ", "Zebra"));
    d.dir.windowNext = drawWindow(d, 1);
    showKeyLine(d);
  }
  static std::vector<std::uint16_t> panelCells() { return test_support::screenCells(15, 25); }
};

} // namespace

TEST_F(HelpPanelTest, ShowsEveryLineWithTheKeyNamesInTheKeysColour) {
  memhost::pushKeys({'x'});
  showHelpPanel(d);
  EXPECT_EQ(screenText(15, 74, 4), "Help");
  EXPECT_EQ(screenText(17, 3, 76),
            "F1 : Display Help Screen     \xB3 aC  : Clear Edit Line      \xB3 Up   : Prev.Rc. ");
  EXPECT_EQ(screenText(20, 2, 78),
            " F4 : Search for Text         \xB3^Rtn : Dial Strip Acc.Code  \xB3 PgDn : Screen Dn ");
  // The letter jump takes one row, so that F8 has the last.
  EXPECT_EQ(screenText(22, 3, 76),
            "F6 : Toggle Log Function     \xB3 A-Z : First Rc. by Letter  \xB3 End  : Last Rc. ");
  EXPECT_EQ(screenText(23, 3, 76),
            "F7 : Edit Current Record     \xB3 F8  : Calls (the Call Log) \xB3 Tab  : Next Col.");
  struct Cell {
    int row, col, attr;
  } cells[] = {
      {17, 3, 0x1E},  {23, 4, 0x1E},  {17, 5, 0x17},  {17, 33, 0x1E}, {22, 36, 0x1E},
      {23, 33, 0x1E}, {23, 36, 0x1E}, {23, 37, 0x17}, {17, 63, 0x1E}, {23, 66, 0x1E}, {23, 67, 0x17},
      {20, 2, 0x17},  {20, 79, 0x17}, {25, 3, 0x17},  {25, 63, 0x17},
  };
  for (const Cell &c : cells)
    EXPECT_EQ(screenAttr(c.row, c.col), c.attr) << c.row << "," << c.col;
  EXPECT_EQ(screenAttr(25, 71), 0x1E) << "Esc keeps its highlight";
}

TEST_F(HelpPanelTest, TheKeyThatEndsItDoesNothingElseAndTheRowsComeBack) {
  auto before = panelCells();
  int slot = d.dir.currentSlot;
  // A letter would jump to Zebra and Enter would dial if they were acted on.
  for (KeyCode closing : {KeyCode{'z'}, key::ENTER, key::F10}) {
    // F1 opens the panel, the second key closes it and the last F10 ends the browse loop, which
    // would otherwise read past the end of the script.
    memhost::pushKeys({key::F1, closing, key::F10});
    browseLoop(d);
    EXPECT_EQ(panelCells(), before) << closing;
    EXPECT_EQ(d.dir.currentSlot, slot) << closing;
    EXPECT_TRUE(memhost::tones().empty()) << closing;
  }
}
