// End-to-end: the real zamn searched by initials and by text, and a hit dialed through the modem
// stand-in.
#include "tests/e2e/modem_fixture.h"

#include <memory>
#include <tuple>

using namespace e2e;

namespace {

const std::string DOT = "\u00B7";
const std::string SEARCH_KEY_LINE = "      \u2193:Srch Down  \u2191:Srch Up  F3:New  F5:Case  "
                                    "F6:Log \u2219 Rtn:Dial  Esc:Exit";
const std::string BROWSE_KEY_LINE =
    "  F1:Hlp  F2:Dir  F3:Ini  F4:Txt  F5:Case  F6:Log  F7:Edt \u2219 Rtn:Dial  Esc:Exit";

std::string people() {
  std::string file;
  for (auto [initials, name, number] :
       {std::tuple{"AB", "Anna Berg", "555-0101"}, std::tuple{"CD", "Carl Dunn", "555-0102"},
        std::tuple{"ab", "adam brook", "555-0103"}, std::tuple{"EF", "Eva Smith", "555-0104"},
        std::tuple{"GH", "Gus Smithers", "555-0105"}})
    file += directoryRecord(initials, name, number) + "\r\n";
  return file;
}

struct SearchE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<ModemStandIn> modem;

  void SetUp() override { install.writeFile("ZAM.DIR", people()); }

  DialerSession browse() { return browseDialer(install); }

  // Sends the keys and waits until the row shows the text.
  void step(DialerSession &s, std::string_view bytes, int row, std::string_view expect) {
    sendKeys(s.program, bytes);
    EXPECT_TRUE(s.waitFor(row, expect)) << "expected " << expect << "\n" << s.dump();
    settle(s.program);
  }

  bool modemEndsWith(DialerSession &s, const std::string &tail) {
    return ::modemEndsWith(s, *modem, tail);
  }

  void quit(DialerSession &s) {
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    auto status = waitForExit(s.program);
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(status->code, 0);
  }
};

} // namespace

TEST_F(SearchE2E, InitialsSearchFindsHitsBothWaysWrapsAndBeepsOnNothing) {
  writeConfig(install, quietConfig());
  auto s = browse();
  step(s, keys::xterm(keys::Key::F3), 20, "Search for Initials   " + DOT + "    " + DOT);
  EXPECT_EQ(s.text(25), SEARCH_KEY_LINE);
  EXPECT_EQ(s.textAt(15, 74, 4), "Init");
  EXPECT_EQ(s.cell(25, 7).fg, s.cell(25, 31).fg); // the arrows are key names
  EXPECT_NE(s.cell(25, 7).fg, s.cell(25, 8).fg);

  // Case-insensitive: ab is shown as AB and finds both AB and ab.
  step(s, "ab", 20, "\u00B7AB  \u00B7");
  step(s, keys::enter, 20, "adam brook");
  EXPECT_EQ(s.textAt(15, 74, 4), "Init");
  EXPECT_EQ(s.text(25), SEARCH_KEY_LINE);
  step(s, keys::xterm(keys::Key::Down), 20, "Anna Berg"); // past the last record to the first
  step(s, keys::xterm(keys::Key::Up), 20, "adam brook");  // past the first record to the last
  step(s, keys::xterm(keys::Key::Up), 20, "Anna Berg");
  EXPECT_NE(s.text(21).find("Carl Dunn"), std::string::npos) << s.dump(); // the window around it
  EXPECT_EQ(bellCount(s.program), 0);

  // F3 starts again with an empty field; nothing matches: one beep, the prompt
  // again with the text kept, the current record unmoved.
  step(s, keys::xterm(keys::Key::F3), 20, "Search for Initials   " + DOT + "    " + DOT);
  step(s, "zz", 20, "\u00B7ZZ  \u00B7");
  sendKeys(s.program, keys::enter);
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return bellCount(p) == 1; }));
  settle(s.program, Milliseconds(300)); // keys typed during the beep are dropped
  EXPECT_NE(s.text(20).find("Search for Initials   \u00B7ZZ  \u00B7"), std::string::npos)
      << s.dump();

  // Esc: the browse screen around the record found last.
  step(s, keys::escape, 15, "View");
  EXPECT_NE(s.text(20).find("Anna Berg"), std::string::npos) << s.dump();
  EXPECT_EQ(s.text(25), BROWSE_KEY_LINE);
  EXPECT_EQ(s.textAt(19, 3, 2), "  ");
  quit(s);
}

TEST_F(SearchE2E, TextSearchShowsF4FindsBothWaysAndF10LeavesItsKeyLine) {
  writeConfig(install, quietConfig());
  auto s = browse();
  step(s, keys::xterm(keys::Key::F4), 20, "Search for Text   " + DOT + std::string(20, ' ') + DOT);
  EXPECT_EQ(s.textAt(25, 31, 6), "F4:New");
  EXPECT_EQ(s.cell(25, 32).fg, s.cell(25, 31).fg);
  EXPECT_EQ(s.textAt(15, 74, 4), "Text");

  step(s, "smith", 20, "\u00B7SMITH ");
  step(s, keys::enter, 20, "Eva Smith");
  step(s, keys::xterm(keys::Key::Down), 20, "Gus Smithers");
  step(s, keys::xterm(keys::Key::Down), 20, "Eva Smith");  // wrapped to the top
  step(s, keys::xterm(keys::Key::Up), 20, "Gus Smithers"); // wrapped to the bottom
  // F3 means nothing in a text search.
  sendKeys(s.program, keys::xterm(keys::Key::F3));
  settle(s.program, Milliseconds(200));
  EXPECT_NE(s.text(20).find("Gus Smithers"), std::string::npos) << s.dump();
  EXPECT_EQ(bellCount(s.program), 0);

  // F10 ends the search; its mode word and key line stay until the loop redraws.
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  settle(s.program, Milliseconds(200));
  EXPECT_TRUE(isRunning(s.program));
  EXPECT_EQ(s.textAt(15, 74, 4), "Text");
  EXPECT_EQ(s.textAt(25, 1, 36), "      \u2193:Srch Down  \u2191:Srch Up  F4:New");
  step(s, keys::xterm(keys::Key::Up), 20, "Eva Smith"); // browsing again
  quit(s);
}

TEST_F(SearchE2E, EnterDialsTheHitThroughTheModemAndTheSearchGoesOn) {
  auto config = quietConfig();
  config.comPort = 1;
  config.accessCode = "9,";
  writeConfig(install, config);
  modem = std::make_unique<ModemStandIn>(install.path.string(), "COM1");
  auto s = browse();

  step(s, keys::xterm(keys::Key::F3), 20, "Search for Initials");
  step(s, "ab", 20, "\u00B7AB  \u00B7");
  step(s, keys::enter, 20, "adam brook");

  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0103")) << s.dump();
  EXPECT_EQ(s.textAt(15, 74, 4), "Dial");
  ASSERT_TRUE(modemEndsWith(s, "ATDT9,555-0103\r")) << modem->text();
  settle(s.program, Milliseconds(300)); // a Space typed while the command goes out is dropped
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, "ATH0\r")) << modem->text();
  EXPECT_TRUE(s.waitFor(15, "Init")) << s.dump();
  EXPECT_NE(s.text(20).find("adam brook"), std::string::npos) << s.dump();
  EXPECT_EQ(s.text(25), SEARCH_KEY_LINE);
  settle(s.program);

  // Still searching: Down goes on to the next hit, Ctrl+Enter dials it.
  step(s, keys::xterm(keys::Key::Down), 20, "Anna Berg");
  sendKeys(s.program, keys::ctrlJ);
  ASSERT_TRUE(s.waitFor(20, "Dialing  555-0101")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, "ATDT555-0101\r")) << modem->text();
  settle(s.program, Milliseconds(300));
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, "ATH0\r")) << modem->text();
  EXPECT_TRUE(s.waitFor(15, "Init")) << s.dump();
  settle(s.program);

  step(s, keys::escape, 15, "View");
  EXPECT_EQ(s.text(25), BROWSE_KEY_LINE);
  quit(s);
}
