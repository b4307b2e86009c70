// A number dials where it was typed in its column; a record without one dials
// nothing.
#include "tests/e2e/modem_fixture.h"

using namespace e2e;

namespace {

const std::string INIT = "ATZ\rATE0S0=0S11=65Q1\rATM1\r";

struct NumberColumnE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<ModemStandIn> modem;

  void SetUp() override {
    auto config = modemConfig();
    config.logCalls = -1;
    writeConfig(install, config);
    modem = std::make_unique<ModemStandIn>(install.path.string());
  }
};

TEST_F(NumberColumnE2E, ANumberTypedAtTheLeftOfItsColumnDials) {
  install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n");
  auto s = browseDialer(install);
  ASSERT_TRUE(modemEndsWith(s, *modem, INIT)) << modem->text();

  // F7, a new record, Tab from the initials to the name, the remark and the
  // number column, each typed as a new user types them.
  pressKey(s, keys::xterm(keys::Key::F7));
  ASSERT_TRUE(s.waitFor(25, "F2:Save")) << s.dump();
  pressKey(s, keys::xterm(keys::Key::F3));
  typeText(s, "AL");
  pressKey(s, keys::tab);
  typeText(s, "Alice Left");
  pressKey(s, keys::tab);
  typeText(s, "typed");
  pressKey(s, keys::tab);
  typeText(s, "555-0101");
  pressKey(s, keys::escape);
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  ASSERT_NE(s.text(20).find("Alice Left"), std::string::npos) << s.dump();
  // Record column 61 shows at screen column 64.
  EXPECT_EQ(s.textAt(20, 64, 14), "555-0101      ") << s.dump();

  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0101   \u25A0")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, *modem, "ATDT9,555-0101\r")) << modem->text();
  settle(s.program);
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, *modem, "ATH0\r")) << modem->text();
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  EXPECT_NE(install.readFile("ZAM.LOG").find("555-0101"), std::string::npos);

  // The right-aligned one dials as it always did.
  pressKey(s, keys::xterm(keys::Key::Down));
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0147   \u25A0")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, *modem, "ATDT9,555-0147\r")) << modem->text();
  settle(s.program);
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, *modem, "ATH0\r")) << modem->text();
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
}

TEST_F(NumberColumnE2E, ABlankNumberColumnDialsNothingAndSaysSo) {
  install.writeFile("ZAM.DIR", "NN    No Number Yet                Remark only\r\n");
  auto s = browseDialer(install);
  ASSERT_TRUE(modemEndsWith(s, *modem, INIT)) << modem->text();
  std::string before = s.text(20);

  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "No Number  \u25A0  Press Any Key")) << s.dump();
  EXPECT_EQ(s.text(20).find("Dialing"), std::string::npos);
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return bellCount(p) == 1; }));
  settle(s.program, Milliseconds(300)); // past the beep: keys typed during it are dropped
  EXPECT_TRUE(s.waitFor(20, "No Number")) << "the message waits for a key\n" << s.dump();
  sendKeys(s.program, "x");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  EXPECT_EQ(s.text(20), before);

  settle(s.program);
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  ASSERT_TRUE(waitForExit(s.program).has_value());
  ASSERT_TRUE(modemEndsWith(s, *modem, "ATZ\r"));
  EXPECT_EQ(modem->text(), INIT + "ATZ\r") << "no dial command at all";
  EXPECT_EQ(install.readFile("ZAM.LOG").find("No Number"), std::string::npos);
}

} // namespace
