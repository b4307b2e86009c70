// The home country through the real programs: ZAM_COUNTRY=DE for zamn and
// zam-modem, a ring from an E.164 number and a dial of a +CC record.
#include "tests/e2e/modem_fixture.h"

using namespace e2e;

namespace {

const std::vector<std::string> GERMANY = {"ZAM_COUNTRY=DE"};

// The modem is declared after the install, so it is destroyed first, while the directory holding
// its port still exists.
struct HomeCountryE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<ModemStandIn> modem;

  void SetUp() override {
    // The order matters to both tests: Berlin needs a neighbour on each side, and London is
    // reached by two Downs. Only London carries a country code.
    install.writeFile("ZAM.DIR", directoryRecord("HH", "Hamburg Office", "040 1234567") + "\r\n" +
                                     directoryRecord("BB", "Berlin Office", "030 1234567") +
                                     "\r\n" +
                                     directoryRecord("LO", "London Office", "+44 2079460958") +
                                     "\r\n");
  }

  // zamn on its browse window with the home country.
  DialerSession browse() {
    ProgramOptions options;
    options.path = install.exe();
    options.environment = GERMANY;
    options.preload = shellScreen({"$ zamn"}, 1, 0);
    DialerSession s{startProgram(options), 25};
    dismissTitle(s);
    return s;
  }

  // Polls for the exact contents while draining the terminal. A file not yet created reads as
  // empty, so the wait may begin before the command has run.
  bool waitForFile(DialerSession &s, const std::string &name, const std::string &text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (install.readFile(name) != text && std::chrono::steady_clock::now() < until)
      pump(s.program, Milliseconds(10));
    return install.readFile(name) == text;
  }
};

} // namespace

TEST_F(HomeCountryE2E, ARingFromAnE164NumberNamesTheRecordWrittenNationally) {
  auto config = modemConfig();
  config.initString = " AT+VCID=1";
  writeConfig(install, config);
  modem = std::make_unique<ModemStandIn>(install.path.string(), "COM1");
  auto s = browse();
  // The ring waits until the init string has arrived, as it is what asks for caller ID.
  ASSERT_TRUE(modemEndsWith(s, *modem, "AT+VCID=1\r")) << modem->text();
  // With home country 49, +49 30 1234567 is 030 1234567 nationally, which is Berlin's record.
  modem->command("ring +49301234567 BERLIN");
  ASSERT_TRUE(s.waitFor(20, "Call from  Berlin Office   +49301234567")) << s.dump();
  // The bar stands on Berlin: Hamburg above it, London below.
  EXPECT_NE(s.text(19).find("Hamburg Office"), std::string::npos) << s.dump();
  EXPECT_NE(s.text(21).find("London Office"), std::string::npos) << s.dump();
}

TEST_F(HomeCountryE2E, APlusRecordIsDialledInTheHomeLinesFormAndTheDialCommandGetsE164) {
  auto config = modemConfig();
  // With this code empty, only the access code "9," precedes the number: +44 becomes 0044, giving
  // 9,00442079460958.
  config.longDistanceCode = "";
  writeConfig(install, config);
  // The command appends, so a second dial would add a line and fail the exact comparison.
  modem = std::make_unique<ModemStandIn>(
      install.path.string(), "COM1",
      std::vector<std::string>{"--dial-command", "printf '%s %s %s\\n' \"$ZAM_NUMBER\" "
                                                 "\"$ZAM_E164\" \"$ZAM_DIAL\" >> '" +
                                                     install.file("calls") + "'"},
      GERMANY);
  auto s = browse();
  // London is the third record.
  pressKey(s, keys::xterm(keys::Key::Down));
  pressKey(s, keys::xterm(keys::Key::Down));
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,00442079460958")) << s.dump();
  ASSERT_TRUE(waitForFile(s, "calls", "900442079460958 +442079460958 T9,00442079460958\n"))
      << install.readFile("calls");
  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
}
