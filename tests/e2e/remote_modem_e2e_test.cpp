// End-to-end: zamn dials a modem on another machine, served by ser2net and
// reached through socat's local pty, both ends on 127.0.0.1.
#include "tests/e2e/modem_fixture.h"
#include "tests/pty_harness/remote_link.h"

#include <algorithm>

using namespace e2e;

namespace {

const std::string INIT = "ATZ\rATE0S0=0S11=65Q1\rATM1\r";
const std::string DIAL = "ATDT9,555-0147\r";

struct RemoteModemE2E : ::testing::Test {
  DialerInstall install;
  test_support::TempDir farHost{"zamfar"}; // where the modem is attached
  std::unique_ptr<ModemStandIn> modem;
  std::unique_ptr<RemoteSerialLink> link;
  std::string farDevice; // the stand-in's pty, which ser2net serves

  void SetUp() override {
    for (const char *program : {"ser2net", "socat"})
      if (installedProgram(program).empty())
        GTEST_SKIP() << program << " is not installed (scripts/install-deps --tests installs it)";
    install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n");
    writeConfig(install, modemConfig());
    modem = std::make_unique<ModemStandIn>(farHost.path.string());
    std::error_code error;
    farDevice = std::filesystem::read_symlink(farHost.file("COM1"), error).string();
    ASSERT_FALSE(error) << "the stand-in made no pty";
    connect();
  }
  void connect() {
    link = std::make_unique<RemoteSerialLink>(farDevice, install.file("COM1"));
    ASSERT_TRUE(link->ready()) << link->logs();
  }

  // Keeps the terminal moving while the bytes travel.
  bool modemEndsWith(DialerSession &s, const std::string &tail) {
    return ::modemEndsWith(s, *modem, tail);
  }

  DialerSession browse() {
    auto s = startDialer(install);
    EXPECT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
    sendKeys(s.program, " ");
    EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
    settle(s.program);
    return s;
  }
};

} // namespace

TEST_F(RemoteModemE2E, DialAndHangUpReachTheFarModemInOrderAndPaced) {
  auto s = browse();
  ASSERT_TRUE(modemEndsWith(s, INIT)) << ::testing::PrintToString(modem->text()) << link->logs();

  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0147")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, DIAL)) << ::testing::PrintToString(modem->text());
  std::size_t dialEnd = modem->received().size();
  settle(s.program, Milliseconds(150)); // a Space typed while the command goes out is dropped
  EXPECT_TRUE(s.waitFor(20, "Press Spacebar to Disconnect")) << s.dump();

  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, "ATH0\r")) << modem->text();
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);

  sendKeys(s.program, keys::xterm(keys::Key::F10));
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(status->code, 0);
  ASSERT_TRUE(modemEndsWith(s, "ATZ\r"));
  EXPECT_EQ(modem->text(), INIT + DIAL + "ATH0\rATZ\r");

  // The far line runs as ser2net's configuration sets it; the dialer's own
  // speed setting stops at the local pty.
  auto bytes = modem->received();
  for (const auto &r : bytes)
    EXPECT_EQ(r.settings, "2400 8N1");

  // The dial command still arrives a byte at a time, not in one burst: a
  // loose lower bound on its spread (bench/dial_report measures the gaps).
  double spread = bytes[dialEnd - 1].ms - bytes[dialEnd - DIAL.size()].ms;
  EXPECT_GE(spread, 0.5 * 20.0 * static_cast<double>(DIAL.size() - 1));
}

TEST_F(RemoteModemE2E, TheLinkDroppingMidDialLeavesTheDialerBrowsingAndTheNextLinkDials) {
  auto s = browse();
  ASSERT_TRUE(modemEndsWith(s, INIT)) << ::testing::PrintToString(modem->text()) << link->logs();
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, INIT + "ATD")) << modem->text();

  link->dropFarEnd();
  ASSERT_TRUE(link->waitForLocalEnd()) << link->logs(); // the local pty is gone too
  settle(s.program, Milliseconds(700));                 // past the end of the dial command
  sendKeys(s.program, " ");
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);

  // What got across before the drop is the start of what was sent, unmangled.
  std::string got = modem->text();
  std::string sent = INIT + DIAL;
  EXPECT_EQ(got, sent.substr(0, got.size()));

  // The port is opened for each call, so a link made again serves the next,
  // once the modem behind it is prepared anew.
  ASSERT_NO_FATAL_FAILURE(connect());
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(modemEndsWith(s, got + INIT + DIAL)) << modem->text() << link->logs();
  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, "ATH0\r")) << modem->text();
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);

  sendKeys(s.program, keys::xterm(keys::Key::F10));
  auto status = waitForExit(s.program, Milliseconds(10000));
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(status->code, 0);
}
