// The modem's port as a user meets it: a device without permission, COM3
// and COM4 links, a modem that appears after the dialer started or comes back.
#include "tests/e2e/modem_fixture.h"

#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

const std::string INIT = "ATZ\rATE0S0=0S11=65Q1\rATM1\r";

struct ModemPortE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<ModemStandIn> modem;

  void SetUp() override {
    install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "555-0147") + "\r\n");
    writeConfig(install, modemConfig());
  }
  void startModem(const std::string &port = "COM1") {
    modem.reset(); // the old one first: its link goes with it
    modem = std::make_unique<ModemStandIn>(install.path.string(), port);
    // A dangling link stood there before: ready once it leads somewhere.
    for (int i = 0; i < 500 && !fs::exists(install.file(port)); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // A link that leads nowhere, so no device opens (and no /dev/ttyS0 is tried).
  void danglingLink(const std::string &port) {
    fs::remove(install.file(port));
    fs::create_symlink(install.file("no-such-device"), install.file(port));
  }
  bool modemEndsWith(DialerSession &s, const std::string &tail) {
    return ::modemEndsWith(s, *modem, tail);
  }
  void dialAndHangUp(DialerSession &s) {
    sendKeys(s.program, keys::enter);
    ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0147")) << s.dump();
    ASSERT_TRUE(modemEndsWith(s, "ATDT9,555-0147\r")) << modem->text();
    settle(s.program);
    sendKeys(s.program, " ");
    ASSERT_TRUE(modemEndsWith(s, "ATH0\r")) << modem->text();
    ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
    settle(s.program);
  }
};

TEST_F(ModemPortE2E, AModemThatAppearsAfterTheStartIsPreparedBeforeItsFirstDial) {
  danglingLink("COM1");
  auto s = browseDialer(install);
  startModem(); // as socat or a USB modem plugged in later
  dialAndHangUp(s);
  EXPECT_EQ(modem->text(), INIT + "ATDT9,555-0147\rATH0\r");

  dialAndHangUp(s); // the same device: prepared once
  EXPECT_EQ(modem->text(), INIT + "ATDT9,555-0147\rATH0\rATDT9,555-0147\rATH0\r");

  startModem(); // it went away and came back
  dialAndHangUp(s);
  EXPECT_EQ(modem->text(), INIT + "ATDT9,555-0147\rATH0\r");
}

TEST_F(ModemPortE2E, Com3AndCom4DialThroughTheirOwnLinks) {
  for (int port : {3, 4}) {
    SCOPED_TRACE(port);
    auto config = modemConfig();
    config.comPort = static_cast<std::int16_t>(port);
    writeConfig(install, config);
    danglingLink("COM1"); // nothing may go to COM1
    startModem("COM" + std::to_string(port));
    auto s = browseDialer(install);
    ASSERT_TRUE(modemEndsWith(s, INIT)) << modem->text();
    dialAndHangUp(s);
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    ASSERT_TRUE(waitForExit(s.program).has_value());
    ASSERT_TRUE(modemEndsWith(s, "ATZ\r"));
    EXPECT_EQ(modem->text(), INIT + "ATDT9,555-0147\rATH0\rATZ\r");
    modem.reset();
  }
}

// A device the user may not open (not in the dialout group). As root, whom no
// permission stops, the dialer runs as nobody.
TEST_F(ModemPortE2E, ADeviceWithoutPermissionIsNamedAsSuch) {
  install.writeFile("locked-device", "");
  ASSERT_EQ(::chmod(install.file("locked-device").c_str(), 0), 0);
  fs::remove(install.file("COM1"));
  fs::create_symlink(install.file("locked-device"), install.file("COM1"));

  ProgramOptions options;
  options.path = install.exe();
  if (::geteuid() == 0) {
    if (::access("/usr/bin/setpriv", X_OK) != 0)
      GTEST_SKIP() << "running as root without setpriv to become another user";
    fs::permissions(install.path, fs::perms::all);
    fs::permissions(install.file("ZAM.CNF"), fs::perms::all);
    fs::permissions(install.file("ZAM.DIR"), fs::perms::all);
    options.path = "/usr/bin/setpriv";
    options.args = {"--reuid=65534", "--regid=65534", "--clear-groups", install.exe()};
  }
  options.preload = shellScreen({"$ zamn"}, 1, 0);
  DialerSession s{startProgram(options), 25};
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);

  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "COM1: Permission Denied  \u25A0  Press Any Key")) << s.dump();
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return bellCount(p) == 1; }));
  settle(s.program, Milliseconds(300));
  sendKeys(s.program, "x");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  ASSERT_TRUE(waitForExit(s.program).has_value());
}

} // namespace

namespace {

// A COM1 link that leads to the dialer's own terminal (a dangling link to a
// pty whose number the user's new terminal got, or /dev/tty itself) is no
// modem: nothing is written there or set on it, and a dial says why.
TEST_F(ModemPortE2E, ThePortIsNeverTheDialersOwnTerminal) {
  for (const char *own : {"/dev/tty", "/proc/self/fd/0"}) {
    SCOPED_TRACE(own);
    fs::remove(install.file("COM1"));
    fs::create_symlink(own, install.file("COM1"));
    auto s = browseDialer(install);
    settle(s.program, Milliseconds(300));
    EXPECT_EQ(s.dump().find("ATZ"), std::string::npos) << "the init went to the screen\n"
                                                       << s.dump();
    // The keys still reach the dialer.
    sendKeys(s.program, keys::enter);
    ASSERT_TRUE(s.waitFor(20, "COM1: Leads to This Terminal  \u25A0  Press Any Key")) << s.dump();
    EXPECT_EQ(s.dump().find("ATDT"), std::string::npos) << s.dump();
    settle(s.program, Milliseconds(200));
    sendKeys(s.program, "x");
    ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
    settle(s.program);
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    ASSERT_TRUE(waitForExit(s.program).has_value());
    EXPECT_EQ(s.dump().find("ATZ"), std::string::npos) << "the reset went to the screen\n"
                                                       << s.dump();
  }
}

} // namespace
