// End-to-end tests of the record editor: the real zamn in a pseudo-terminal, its file on disk.
#include "tests/e2e/dialer_fixture.h"

using namespace e2e;

namespace {

const std::string EDIT_KEY_LINE =
    "       F2:Save  F3:Add  F4:Del  F5:Sort  AltC:Clear  AltR:Rest \u00B7 Esc:Exit";

// A record by its four fields, each padded to its columns.
std::string record(std::string initials, std::string name, std::string remark, std::string number) {
  initials.resize(6, ' ');
  name.resize(27, ' ');
  remark.resize(27, ' ');
  number.resize(14, ' ');
  return initials + name + remark + number;
}

std::string fileOf(const std::vector<std::string> &records) {
  std::string file;
  for (const auto &r : records)
    file += r + "\r\n";
  return file;
}

const std::string CARTER = record("CA", "Carter", "Builders", "555-0101");
const std::string ADAMS = record("AD", "Adams", "", "555-0102");
const std::string BAKER = record("BA", "Baker", "Bakery", "555-0103");

struct EditorE2E : ::testing::Test {
  DialerInstall install;
  void SetUp() override {
    writeConfig(install, quietConfig());
    install.writeFile("ZAM.DIR", fileOf({CARTER, ADAMS, BAKER}));
  }

  DialerSession browse() { return browseDialer(install); }

  void type(DialerSession &s, std::string_view text) { typeText(s, text); }

  void key(DialerSession &s, std::string_view bytes) { pressKey(s, bytes); }

  void expectBar(DialerSession &s, std::string_view name) {
    EXPECT_TRUE(s.waitFor(20, name)) << "expected " << name << "\n" << s.dump();
  }

  void enterEditor(DialerSession &s) {
    sendKeys(s.program, keys::xterm(keys::Key::F7));
    ASSERT_TRUE(s.waitFor(25, "F2:Save")) << s.dump();
    ASSERT_TRUE(s.waitFor(15, "Edit")) << s.dump();
    settle(s.program);
  }
};

} // namespace

TEST_F(EditorE2E, EditAddDeleteSortAndSaveWriteTheFileByteForByte) {
  auto s = browse();
  enterEditor(s);
  expectBar(s, "Carter");

  // Retype the first record field by field.
  key(s, keys::alt("c"));
  type(s, "CL");
  key(s, keys::tab);
  type(s, "Carlton");
  key(s, keys::tab);
  key(s, keys::tab);
  type(s, "555-0111");
  key(s, keys::xterm(keys::Key::Down));
  expectBar(s, "Adams");

  // Add one above Adams and type it.
  key(s, keys::xterm(keys::Key::F3));
  type(s, "ZI    Zimmer");
  key(s, keys::xterm(keys::Key::Down));
  expectBar(s, "Adams");
  EXPECT_NE(s.text(19).find("Zimmer"), std::string::npos) << s.dump();

  // Add one and leave it blank: it goes again.
  key(s, keys::xterm(keys::Key::F3));
  EXPECT_EQ(s.textAt(20, 4, 74), std::string(74, ' ')) << s.dump();
  key(s, keys::xterm(keys::Key::Down));
  expectBar(s, "Adams");
  EXPECT_NE(s.text(19).find("Zimmer"), std::string::npos) << s.dump();

  // Delete the last record.
  key(s, keys::xterm(keys::Key::Down));
  expectBar(s, "Baker");
  key(s, keys::xterm(keys::Key::F4));
  expectBar(s, "Adams");
  EXPECT_EQ(s.textAt(21, 3, 76), std::string(76, ' ')) << s.dump();

  // Sort: the first record comes onto the bar.
  key(s, keys::xterm(keys::Key::F5));
  EXPECT_TRUE(s.waitFor(15, "Edit")) << s.dump();
  expectBar(s, "Adams");
  EXPECT_NE(s.text(21).find("Carlton"), std::string::npos) << s.dump();
  EXPECT_NE(s.text(22).find("Zimmer"), std::string::npos) << s.dump();

  key(s, keys::xterm(keys::Key::F2));
  key(s, keys::escape);
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  EXPECT_EQ(install.readFile("ZAM.DIR"), fileOf({ADAMS, record("CL", "Carlton", "", "555-0111"),
                                                 record("ZI", "Zimmer", "", "")}));

  // Saved: the exit asks nothing more.
  auto status = exitDialer(s);
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(status->code, 0);
}

TEST_F(EditorE2E, EditScreenShowsItsKeyLineAndTheFieldInTheEditColour) {
  auto s = browse();
  enterEditor(s);
  EXPECT_EQ(s.text(25), EDIT_KEY_LINE);
  EXPECT_EQ(s.textAt(20, 3, 76), " " + CARTER + " ");
  for (int col : {3, 4, 40, 77, 78}) {
    EXPECT_EQ(s.cell(20, col).bg, ansi(7)) << col; // edit colour 112: black on light grey
    EXPECT_EQ(s.cell(20, col).fg, ansi(0)) << col;
  }
  EXPECT_EQ(s.cell(21, 10).fg, ansi(7)); // general colour 23: light grey on blue
  EXPECT_EQ(s.cell(21, 10).bg, ansi(1));
  for (int col : {8, 9, 42, 45, 66, 68})
    EXPECT_EQ(s.cell(25, col).fg, ansi(14)) << col; // key names: yellow on blue
  for (int col : {7, 10, 46, 69})
    EXPECT_EQ(s.cell(25, col).fg, ansi(7)) << col;
  auto c = cursor(s.program);
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, s.line(20));
  EXPECT_EQ(c.col, 3); // screen column 4
}

TEST_F(EditorE2E, EscWithChangesBrowsesOnAndTheSaveQuestionComesAtExit) {
  auto s = browse();
  enterEditor(s);
  key(s, keys::alt("c"));
  type(s, "XX");
  key(s, keys::tab);
  type(s, "Xavier");
  key(s, keys::escape);
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  EXPECT_TRUE(s.waitFor(25, "F1:Hlp")) << s.dump();
  EXPECT_EQ(s.textAt(20, 4, 2), "XX");
  EXPECT_EQ(install.readFile("ZAM.DIR"), fileOf({CARTER, ADAMS, BAKER})); // not yet written

  ASSERT_TRUE(askToExit(s)) << s.dump();
  key(s, "y");
  ASSERT_TRUE(s.waitFor(20, "Save Directory (y/n) ?")) << s.dump();
  sendKeys(s.program, "y");
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(install.readFile("ZAM.DIR"), fileOf({record("XX", "Xavier", "", ""), ADAMS, BAKER}));
}

TEST_F(EditorE2E, AHangUpWhileEditingEndsTheProgram) {
  auto s = browse();
  enterEditor(s);
  type(s, "Q");
  hangUp(s.program);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(install.readFile("ZAM.DIR"), fileOf({CARTER, ADAMS, BAKER}));
}

// A paste is typed text as far as the field has room: a long one fills the
// 74 cells, the rest goes at once with one beep, and the key pressed right
// after it acts.
TEST_F(EditorE2E, ALongPasteFillsTheFieldAndTheRestGoesWithOneBeep) {
  auto s = browse();
  enterEditor(s);
  std::string text;
  for (int i = 0; text.size() < 200'000; ++i)
    text += "word" + std::to_string(i) + "\r\n";
  sendKeys(s.program, "\x1b[200~" + text + "\x1b[201~\x1b"); // and Esc
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  // Each pasted line break is a blank.
  std::string expected = text.substr(0, 100);
  for (std::string::size_type at; (at = expected.find("\r\n")) != std::string::npos;)
    expected.replace(at, 2, " ");
  expected.resize(74);
  EXPECT_EQ(s.textAt(20, 4, 74), expected) << s.dump();
  settle(s.program);
  EXPECT_EQ(bellCount(s.program), 1);
}

// A paste whose end marker never comes is over after a pause: Esc leaves the
// editor, F10 ends the program, asking first about the changed record.
TEST_F(EditorE2E, AfterAnUnterminatedPasteAndAPauseKeysActAgain) {
  auto s = browse();
  enterEditor(s);
  key(s, keys::alt("c"));
  sendKeys(s.program, "\x1b[200~ZZ");
  ASSERT_TRUE(s.waitFor(20, "ZZ")) << s.dump();
  pumpFor(s.program, Milliseconds(400));
  key(s, keys::escape);
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  key(s, keys::xterm(keys::Key::F10));
  EXPECT_TRUE(s.waitFor(20, "Save Directory (y/n) ?")) << s.dump();
}

// A paste is typed text: it answers neither question (nor refuses it), and
// each waits on for a key typed.
TEST_F(EditorE2E, NoQuestionIsAnsweredByPastedText) {
  const std::string paste = "\x1b[200~", pasteEnd = "\x1b[201~";
  auto s = browse();
  enterEditor(s);
  type(s, "XX");
  key(s, keys::escape);
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();

  ASSERT_TRUE(askToExit(s)) << s.dump();
  sendKeys(s.program, paste + "y" + pasteEnd);
  settle(s.program, Milliseconds(300));
  EXPECT_NE(s.text(20).find("Exit to DOS (y/n) ?"), std::string::npos)
      << "a pasted y was taken\n" << s.dump();
  key(s, "y");
  ASSERT_TRUE(s.waitFor(20, "Save Directory (y/n) ?")) << s.dump();
  sendKeys(s.program, paste + "Y" + pasteEnd);
  settle(s.program, Milliseconds(300));
  EXPECT_FALSE(waitForExit(s.program, Milliseconds(200)).has_value()) << "a pasted Y was taken";
  EXPECT_EQ(install.readFile("ZAM.DIR"), fileOf({CARTER, ADAMS, BAKER}));
  EXPECT_NE(s.text(20).find("Save Directory (y/n) ?"), std::string::npos) << s.dump();
  sendKeys(s.program, "n");
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(install.readFile("ZAM.DIR"), fileOf({CARTER, ADAMS, BAKER}));
}
