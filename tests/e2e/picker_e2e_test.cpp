// End-to-end: the real zamn's F2 directory file picker, typed names and the pick list, files on
// disk.
#include "tests/e2e/dialer_fixture.h"

#include <filesystem>

using namespace e2e;

namespace {

// The gap between the two dots is twelve blanks, so waiting for the whole string also demands an
// empty name field. Once a name stands there, a test has to match just the 22 characters before
// the first dot.
const std::string PROMPT = "Load Directory File   \u00B7            \u00B7";
const std::string NOT_FOUND = "File Not Found  \u25A0  Press Any Key";

const std::string CARTER = directoryRecord("CA", "Carter", "555-0101");
const std::string BAKER = directoryRecord("BA", "Baker", "555-0102");

// Each record ends in CR LF, the last one included, and an empty list gives an empty file.
std::string fileOf(const std::vector<std::string> &records) {
  std::string file;
  for (const auto &r : records)
    file += r + "\r\n";
  return file;
}

// ZAM.DIR starts with Carter while the other files mostly hold Baker, so the name on the bar tells
// whether a load took place.
struct PickerE2E : ::testing::Test {
  DialerInstall install;
  void SetUp() override {
    writeConfig(install, quietConfig());
    install.writeFile("ZAM.DIR", fileOf({CARTER}));
  }

  DialerSession browse() { return browseDialer(install); }

  void type(DialerSession &s, std::string_view text) { typeText(s, text); }

  void key(DialerSession &s, std::string_view bytes) { pressKey(s, bytes); }

  // "Rtn:List" marks the name prompt and "Rtn:Load" the pick list. A failed ASSERT here leaves
  // just this helper, and the calling test runs on.
  void openPicker(DialerSession &s) {
    key(s, keys::xterm(keys::Key::F2));
    ASSERT_TRUE(s.waitFor(20, PROMPT)) << s.dump();
    ASSERT_TRUE(s.waitFor(25, "Rtn:List")) << s.dump();
  }

  // Enter on a name field left blank is what opens the list, so nothing may be typed between the
  // two steps.
  void openList(DialerSession &s) {
    openPicker(s);
    key(s, "\r");
    ASSERT_TRUE(s.waitFor(25, "Rtn:Load")) << s.dump();
    ASSERT_TRUE(s.waitFor(22, "Dir :")) << s.dump();
  }

  // Row 15 is read once without waiting, so the wait for "View" on that row has to come first.
  // File names are expected in lower case, whatever their case on disk.
  void expectBrowsing(DialerSession &s, std::string_view barName, std::string_view fileName) {
    EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
    EXPECT_TRUE(s.waitFor(20, barName)) << s.dump();
    EXPECT_NE(s.text(15).find(fileName), std::string::npos) << s.dump();
    EXPECT_TRUE(s.waitFor(25, "F1:Hlp")) << s.dump();
  }
};

} // namespace

TEST_F(PickerE2E, ATypedNameThatIsMissingIsReportedKeptAndThenAnyCaseOpensTheFile) {
  install.writeFile("PHONE.DIR", fileOf({BAKER}));
  auto s = browse();
  openPicker(s);
  EXPECT_EQ(s.textAt(15, 74, 4), "Dir ");
  EXPECT_EQ(s.cell(25, 3).fg, ansi(7)) << "F1 shown plain";
  EXPECT_EQ(s.cell(25, 61).fg, ansi(14)) << "Rtn keeps its highlight";

  type(s, "nosuch");
  key(s, "\r");
  ASSERT_TRUE(s.waitFor(20, NOT_FOUND)) << s.dump();
  key(s, "x");
  // The name is still in the field, so the full prompt would not match here. The "x" that
  // dismissed the message must not show up after "nosuch".
  ASSERT_TRUE(s.waitFor(20, PROMPT.substr(0, 22))) << s.dump();
  EXPECT_EQ(s.textAt(20, 33, 12), "nosuch      ") << s.dump();

  // Clears the kept name first, or the new one would be typed into "nosuch". No extension is
  // typed, yet PHONE.DIR is found.
  key(s, keys::alt("c"));
  type(s, "pHoNe");
  key(s, "\r");
  expectBrowsing(s, "Baker", "phone.dir");

  // Nothing was changed: the exit asks no save question.
  ASSERT_TRUE(exitDialer(s).has_value()) << s.dump();
  EXPECT_EQ(install.readFile("PHONE.DIR"), fileOf({BAKER}));
}

TEST_F(PickerE2E, SevenFilesFillTheListColumnByColumnAndEnterLoadsTheChosenOne) {
  for (const char *name :
       {"ALPHA.DIR", "bravo.dir", "Charlie.dir", "delta.dir", "echo.dir", "foxtrot.dir"})
    install.writeFile(name, fileOf({BAKER}));
  auto s = browse();
  openList(s);
  EXPECT_EQ(s.textAt(22, 4, 5), "Dir :");
  // Names run down two rows, then across in columns 14 wide from screen column 10, sorted without
  // regard to case: items 1, 3, 5 and 7 are on this row. The text is 49 characters, and 19 blanks
  // fill it to 68.
  EXPECT_EQ(s.textAt(22, 10, 68),
            "alpha.dir     charlie.dir   echo.dir      zam.dir" + std::string(19, ' '))
      << s.dump();
  EXPECT_EQ(s.textAt(23, 10, 68), "bravo.dir     delta.dir     foxtrot.dir" + std::string(29, ' '))
      << s.dump();
  EXPECT_EQ(s.cell(22, 10).bg, ansi(7)) << "item 1 in the bar colour";
  EXPECT_EQ(s.cell(23, 10).bg, ansi(1));

  // From item 1, each Right moves on by two items, to 3 and then 5, and Down goes to 6:
  // foxtrot.dir, in the third column at 10 + 2 * 14 = 38.
  key(s, keys::xterm(keys::Key::Right));
  key(s, keys::xterm(keys::Key::Right));
  key(s, keys::xterm(keys::Key::Down));
  EXPECT_EQ(s.cell(23, 38).bg, ansi(7)) << s.dump();
  key(s, "\r");
  expectBrowsing(s, "Baker", "foxtrot.dir");
}

TEST_F(PickerE2E, TheListPagesByColumnsPastTenFiles) {
  // The leading zero keeps the names in numeric order when sorted. With zam.dir there are twelve
  // files for ten places, and f11.dir alone holds Baker.
  for (int i = 1; i <= 11; ++i)
    install.writeFile("f" + std::string(i < 10 ? "0" : "") + std::to_string(i) + ".dir",
                      fileOf({i == 11 ? BAKER : CARTER}));
  auto s = browse();
  openList(s);
  EXPECT_EQ(s.textAt(22, 66, 7), "f09.dir") << s.dump();
  EXPECT_EQ(s.textAt(23, 66, 7), "f10.dir") << s.dump();
  // Five Rights lead from item 1 to item 11, one column past the five shown, so the list shifts by
  // one column and f03.dir becomes the first item.
  for (int i = 0; i < 5; ++i)
    key(s, keys::xterm(keys::Key::Right));
  ASSERT_TRUE(s.waitFor(22, "f11.dir")) << s.dump();
  EXPECT_EQ(s.textAt(23, 66, 7), "zam.dir") << s.dump();
  EXPECT_EQ(s.textAt(22, 10, 7), "f03.dir") << "one column on" << s.dump();
  EXPECT_EQ(s.cell(22, 66).bg, ansi(7)) << s.dump();
  key(s, "\r");
  expectBrowsing(s, "Baker", "f11.dir");
}

TEST_F(PickerE2E, EscLeavesTheListForTheNameAndTheNameForTheSameFile) {
  install.writeFile("other.dir", fileOf({BAKER}));
  auto s = browse();
  openList(s);
  key(s, keys::xterm(keys::Key::Right));
  key(s, keys::escape);
  ASSERT_TRUE(s.waitFor(25, "Rtn:List")) << s.dump();
  // Matching the whole prompt shows that the file highlighted in the list was not carried into the
  // name field.
  EXPECT_TRUE(s.waitFor(20, PROMPT)) << s.dump();
  key(s, keys::escape);
  expectBrowsing(s, "Carter", "zam.dir");
}

TEST_F(PickerE2E, AFileGoneSinceTheListingIsNotFound) {
  install.writeFile("other.dir", fileOf({BAKER}));
  auto s = browse();
  openList(s);
  // other.dir sorts before zam.dir and so is already under the bar: Enter picks the file just
  // removed.
  std::filesystem::remove(install.file("other.dir"));
  key(s, "\r");
  ASSERT_TRUE(s.waitFor(20, NOT_FOUND)) << s.dump();
  key(s, "x");
  ASSERT_TRUE(s.waitFor(20, PROMPT)) << s.dump();
  key(s, keys::escape);
  expectBrowsing(s, "Carter", "zam.dir");
  EXPECT_FALSE(std::filesystem::exists(install.file("other.dir")));
}

TEST_F(PickerE2E, SwitchingWithUnsavedChangesAsksFirstYSavesAndNDiscards) {
  install.writeFile("phone.dir", fileOf({BAKER}));
  for (const char *answer : {"n", "y"}) {
    // Put back on every pass, so that neither answer is judged by what the pass before left on
    // disk.
    install.writeFile("ZAM.DIR", fileOf({CARTER}));
    auto s = browse();
    key(s, keys::xterm(keys::Key::F7));
    ASSERT_TRUE(s.waitFor(25, "F2:Save")) << s.dump();
    key(s, keys::alt("c"));
    // Four blanks pad the initials to six columns, so "Xavier" starts in the name column and the
    // saved line can equal the record built below.
    type(s, "XX    Xavier");
    key(s, keys::escape);
    ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();

    openPicker(s);
    type(s, "phone");
    key(s, "\r");
    ASSERT_TRUE(s.waitFor(20, "Save Directory (y/n) ?")) << s.dump();
    key(s, answer);
    expectBrowsing(s, "Baker", "phone.dir");
    // Either answer goes on to load phone.dir; what differs is the old file, which holds Xavier
    // after "y" and still Carter after "n".
    EXPECT_EQ(install.readFile("ZAM.DIR"),
              fileOf({*answer == 'y' ? directoryRecord("XX", "Xavier", "") : CARTER}))
        << answer;

    // The new directory is unchanged: the exit asks nothing more.
    ASSERT_TRUE(exitDialer(s).has_value()) << s.dump();
  }
}
