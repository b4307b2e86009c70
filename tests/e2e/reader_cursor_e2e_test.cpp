// End-to-end: where the real zamn leaves the terminal's cursor after each
// key. Hidden, it stands at the start of the item the highlight marks (the
// record on the bar, a search hit, the picker's file, the help page, a
// question's answer), so that a screen reader that follows the cursor reads
// that item; the record editor shows its own cursor in the field.
#include "tests/e2e/dialer_fixture.h"

using namespace e2e;

namespace {

const std::string DOT = "\u00B7";

struct CursorCase {
  const char *name;
  std::vector<std::string> keys; // each given time to be taken
  int row, col;                  // the screen cell the cursor stands on
  std::string text;              // what starts there
  bool visible = false;
};

void PrintTo(const CursorCase &c, std::ostream *os) {
  *os << c.name;
}

std::string key(keys::Key k) {
  return keys::xterm(k);
}
const std::string ENTER(keys::enter);
const std::string ESC(keys::escape);

// On the bar a record's initials start at column 4, its name at column 10.
const std::vector<CursorCase> CASES = {
    {"BrowseAtStart", {}, 20, 4, "AB    Adams"},
    {"Down", {key(keys::Key::Down)}, 20, 4, "BA    Baker"},
    {"DownDownUp",
     {key(keys::Key::Down), key(keys::Key::Down), key(keys::Key::Up)},
     20,
     4,
     "BA    Baker"},
    {"End", {key(keys::Key::End)}, 20, 4, "EV    Evans"},
    {"EndThenHome", {key(keys::Key::End), key(keys::Key::Home)}, 20, 4, "AB    Adams"},
    {"LetterJump", {"d"}, 20, 4, "DA    Dunn"},
    {"TextSearchHit", {key(keys::Key::F4), "car", ENTER}, 20, 4, "CA    Carter"},
    {"NextSearchHit",
     {key(keys::Key::F4), "a", ENTER, key(keys::Key::Down)},
     20,
     4,
     "CA    Carter"},
    {"Help", {key(keys::Key::F1)}, 17, 3, "F1 : Display Help Screen"},
    {"HelpClosed", {key(keys::Key::F1), " "}, 20, 4, "AB    Adams"},
    {"ExitQuestion", {ESC}, 20, 30, " "},
    {"ExitQuestionAnsweredNo", {ESC, "n"}, 20, 4, "AB    Adams"},
    {"PickerList", {key(keys::Key::F2), ENTER}, 22, 10, "aaa.dir"},
    {"PickerDown", {key(keys::Key::F2), ENTER, key(keys::Key::Down)}, 23, 10, "bbb.dir"},
    {"PickerRight", {key(keys::Key::F2), ENTER, key(keys::Key::Right)}, 22, 24, "zam.dir"},
    // The record editor's field keeps its own, visible cursor.
    {"Editor", {key(keys::Key::F7)}, 20, 4, "AB    Adams", true},
};

class ReaderCursor : public ::testing::TestWithParam<CursorCase> {
protected:
  DialerInstall install;
  void SetUp() override {
    writeConfig(install, quietConfig());
    std::string file;
    for (auto [initials, name] : {std::pair{"AB", "Adams"},
                                  {"BA", "Baker"},
                                  {"CA", "Carter"},
                                  {"DA", "Dunn"},
                                  {"EV", "Evans"}})
      file += directoryRecord(initials, name, "555-0100") + "\r\n";
    install.writeFile("ZAM.DIR", file);
    install.writeFile("AAA.DIR", file);
    install.writeFile("BBB.DIR", file);
  }
};

} // namespace

TEST_P(ReaderCursor, StandsOnTheHighlightedItemAfterEachKey) {
  const CursorCase &c = GetParam();
  auto s = browseDialer(install);
  for (const std::string &k : c.keys)
    pressKey(s, k);
  // The text first: the cursor follows it in the same frame.
  ASSERT_TRUE(s.waitFor(c.row, c.text)) << s.dump();
  pumpFor(s.program, Milliseconds(100));
  CursorState at = cursor(s.program);
  EXPECT_EQ(at.visible, c.visible) << s.dump();
  EXPECT_EQ(at.row, s.line(c.row)) << s.dump();
  EXPECT_EQ(at.col, c.col - 1) << s.dump();
  EXPECT_EQ(s.textAt(c.row, c.col, static_cast<int>(c.text.size())), c.text) << s.dump();
}

INSTANTIATE_TEST_SUITE_P(Keys, ReaderCursor, ::testing::ValuesIn(CASES),
                         [](const auto &info) { return std::string(info.param.name); });

// The panel drawn without a colour where NO_COLOR asks for none: the bar in
// reverse video, as /B draws it, and no colour anywhere.
TEST(NoColour, ThePanelShowsInReverseAndBoldWithoutAColour) {
  DialerInstall install;
  writeConfig(install, quietConfig());
  install.writeFile("ZAM.DIR", directoryRecord("AB", "Adams", "555-0100") + "\r\n");
  e2e::ProgramOptions options;
  options.path = install.exe();
  options.rows = 25;
  options.cols = 80;
  options.environment = {"NO_COLOR=1", "COLORTERM=truecolor"};
  options.preload = e2e::shellScreen({"$ zamn"}, 1, 0);
  DialerSession s{e2e::startProgram(options), 25};
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  e2e::sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(20, "AB    Adams")) << s.dump();
  pumpFor(s.program, Milliseconds(100));
  EXPECT_TRUE(s.cell(20, 10).reverse) << s.dump();
  EXPECT_FALSE(s.cell(21, 10).reverse) << s.dump();
  for (int row = 15; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      e2e::ScreenCell cell = s.cell(row, col);
      ASSERT_TRUE(cell.fg == kDefaultColour && cell.bg == kDefaultColour)
          << "a colour at row " << row << ", column " << col << "\n"
          << s.dump();
    }
}
