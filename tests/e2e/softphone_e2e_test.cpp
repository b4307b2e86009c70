// End-to-end: zamn dials through zam-modem into a baresip on 127.0.0.1, which
// calls a second baresip that answers as the dialled number; both started
// here with configurations of their own.
#include "tests/e2e/modem_fixture.h"
#include "tests/pty_harness/baresip_peer.h"

using namespace e2e;

namespace {

// John Doe's 1-212-555-0147 after the long-distance rule and access code.
const std::string DIALLED = "95550147";

struct SoftphoneE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<BaresipPeer> callee;
  std::unique_ptr<BaresipPeer> caller;
  std::unique_ptr<ModemStandIn> modem;

  void SetUp() override {
    std::string missing = baresipMissing();
    if (!missing.empty())
      GTEST_SKIP() << missing;
    install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n");
    writeConfig(install, modemConfig());
    callee = std::make_unique<BaresipPeer>(DIALLED, BaresipPeer::Callee);
    ASSERT_TRUE(callee->ready()) << callee->log();
  }

  void startModem(const std::string &control) {
    modem = std::make_unique<ModemStandIn>(
        install.path.string(), "COM1",
        std::vector<std::string>{"--baresip", control, "--sip-uri",
                                 "sip:{number}@127.0.0.1:" + std::to_string(callee->sipPort)});
  }
  void startCaller(int controlPort = 0) {
    caller = std::make_unique<BaresipPeer>("caller", BaresipPeer::Caller, controlPort);
    ASSERT_TRUE(caller->ready()) << caller->log();
  }

  // Keeps the terminal moving while the call is made.
  bool waitForNote(DialerSession &s, const std::string &start) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (modem->waitForNote(start, Milliseconds(0)))
        return true;
      pump(s.program, Milliseconds(10));
    }
    return false;
  }
  bool waitForCallee(DialerSession &s, const std::string &type) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (callee->waitForEvent(type, Milliseconds(0)))
        return true;
      pump(s.program, Milliseconds(10));
    }
    return false;
  }
  std::string logs() const {
    return "--- modem:\n" + ::testing::PrintToString(modem->notes()) + "\n" + modem->errors() +
           "\n--- callee events:\n" + callee->received + "\n" +
           (caller ? caller->log() : std::string()) + callee->log();
  }

  void exitDialer(DialerSession &s) {
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    auto status = waitForExit(s.program, Milliseconds(10000));
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(status->code, 0);
  }
};

} // namespace

TEST_F(SoftphoneE2E, EnterCallsTheNumberAndSpaceHangsUp) {
  ASSERT_NO_FATAL_FAILURE(startCaller());
  startModem(caller->control());
  auto s = browseDialer(install);

  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0147")) << s.dump();
  ASSERT_TRUE(waitForCallee(s, "CALL_ESTABLISHED")) << logs();
  EXPECT_NE(callee->received.find("\"peeruri\":\"" + caller->uri("caller") + "\""),
            std::string::npos)
      << logs();
  ASSERT_TRUE(waitForNote(s, "call established " + callee->uri(DIALLED))) << logs();
  EXPECT_TRUE(modem->waitForNote("dial " + DIALLED));

  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  ASSERT_TRUE(waitForCallee(s, "CALL_CLOSED")) << logs();
  EXPECT_TRUE(waitForNote(s, "call closed " + callee->uri(DIALLED) + ": ")) << logs();
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  exitDialer(s);
  EXPECT_EQ(modem->errors(), "");
}

TEST_F(SoftphoneE2E, AControlPortDownAtADialIsSaidAndTheNextDialReachesIt) {
  int controlPort = freeLoopbackPort();
  ASSERT_NE(controlPort, 0);
  std::string control = "127.0.0.1:" + std::to_string(controlPort);
  startModem(control); // nothing listens there yet
  auto s = browseDialer(install);
  std::string refused = "zam-modem: baresip control port " + control +
                        ": Connection refused; trying again at the next dial\n";

  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0147")) << s.dump();
  ASSERT_TRUE(waitForNote(s, "dial " + DIALLED));
  EXPECT_EQ(modem->errors(), refused + refused) << "one line at the start, one at the dial";
  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);

  ASSERT_NO_FATAL_FAILURE(startCaller(controlPort));
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(waitForCallee(s, "CALL_ESTABLISHED")) << logs();

  // baresip going away mid-call is one line too; the dialer goes on.
  caller->stop();
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (modem->errors().find("dropped") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    pump(s.program, Milliseconds(10));
  EXPECT_EQ(modem->errors(), refused + refused + "zam-modem: baresip control port " + control +
                                 " dropped: closed by baresip; trying again at the next dial\n");
  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  exitDialer(s);
}

namespace {

// One command on a control port we hold, as baresip's ctrl_tcp takes it.
void sendControl(const BaresipPeer &peer, const std::string &json) {
  std::string framed = std::to_string(json.size()) + ":" + json + ",";
  ASSERT_EQ(::write(peer.events, framed.data(), framed.size()),
            static_cast<ssize_t>(framed.size()));
}

} // namespace

TEST_F(SoftphoneE2E, AnIncomingCallOnTheSoftphoneRingsTheDialerWithTheCallersRecord) {
  // zam-modem's softphone, which the call comes to, and a caller of
  // 212-555-0147 whose control port the test holds.
  auto phone = std::make_unique<BaresipPeer>("zamphone", BaresipPeer::Caller);
  ASSERT_TRUE(phone->ready()) << phone->log();
  auto calling = std::make_unique<BaresipPeer>("2125550147", BaresipPeer::Callee);
  ASSERT_TRUE(calling->ready()) << calling->log();
  auto config = modemConfig();
  config.initString = " AT+VCID=1";
  writeConfig(install, config);
  modem = std::make_unique<ModemStandIn>(install.path.string(), "COM1",
                                         std::vector<std::string>{"--baresip", phone->control()});
  auto s = browseDialer(install);
  ASSERT_TRUE(::modemEndsWith(s, *modem, "AT+VCID=1\r")) << modem->text();

  sendControl(*calling,
              R"({"command":"dial","params":")" + phone->uri("zamphone") + R"(","token":"t1"})");
  ASSERT_TRUE(waitForText(s.program, s.line(20),
                          "Call from  John Doe   2125550147  \u25A0  Press Any Key",
                          Milliseconds(10000)))
      << s.dump() << logs();
  EXPECT_TRUE(modem->waitForNote("call incoming " + calling->uri("2125550147")));

  // The caller gives up: the softphone's call closes and the rings stop.
  sendControl(*calling, R"({"command":"hangup","token":"t2"})");
  ASSERT_TRUE(waitForNote(s, "stop")) << logs();
  sendKeys(s.program, "x");
  ASSERT_TRUE(waitUntil(s.program, [&](const PtyProgram &) {
    return s.text(20).find("Call from") == std::string::npos;
  })) << s.dump();
  settle(s.program);
  exitDialer(s);
}

// A caller of ZAM.BLK on the softphone: zamn's ATH1 makes zam-modem accept
// the call in baresip, and its ATH0 hangs it up, so the caller hears the call
// answered and ended.
TEST_F(SoftphoneE2E, ABlockedCallerOnTheSoftphoneIsAnsweredAndHungUp) {
  auto phone = std::make_unique<BaresipPeer>("zamphone", BaresipPeer::Caller);
  ASSERT_TRUE(phone->ready()) << phone->log();
  auto calling = std::make_unique<BaresipPeer>("2125550147", BaresipPeer::Callee);
  ASSERT_TRUE(calling->ready()) << calling->log();
  install.writeFile("ZAM.BLK", "+1 212 555 0147\n");
  auto config = modemConfig();
  config.initString = " AT+VCID=1";
  config.logCalls = -1;
  config.logType = "Both";
  writeConfig(install, config);
  modem = std::make_unique<ModemStandIn>(install.path.string(), "COM1",
                                         std::vector<std::string>{"--baresip", phone->control()});
  auto s = browseDialer(install);
  ASSERT_TRUE(::modemEndsWith(s, *modem, "AT+VCID=1\r")) << modem->text();
  std::string bar = s.text(20);

  sendControl(*calling,
              R"({"command":"dial","params":")" + phone->uri("zamphone") + R"(","token":"t1"})");
  ASSERT_TRUE(waitForText(s.program, s.line(15), "Blocked 2125550147", Milliseconds(10000)))
      << s.dump() << logs();
  EXPECT_EQ(s.text(20), bar) << "no caller bar";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!calling->waitForEvent("CALL_CLOSED", Milliseconds(0)) &&
         std::chrono::steady_clock::now() < until)
    pump(s.program, Milliseconds(10));
  EXPECT_TRUE(calling->waitForEvent("CALL_ESTABLISHED", Milliseconds(0)))
      << "accepted\n" << calling->received << logs();
  EXPECT_TRUE(calling->waitForEvent("CALL_CLOSED", Milliseconds(0)))
      << "hung up\n" << calling->received << logs();
  EXPECT_LT(calling->received.find("CALL_ESTABLISHED"), calling->received.find("CALL_CLOSED"));
  EXPECT_TRUE(modem->waitForNote("answer the incoming call")) << logs();
  EXPECT_TRUE(modem->waitForNote("hang up (ATH/ATZ)")) << logs();
  settle(s.program);
  exitDialer(s);
  EXPECT_NE(install.readFile("ZAM.LOG").find("bl "), std::string::npos);
}
