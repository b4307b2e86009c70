// End-to-end: zamn dials through zam-modem into a baresip on 127.0.0.1, which
// calls a second baresip that answers as the dialled number; both started
// here with configurations of their own.
#include "tests/e2e/modem_fixture.h"
#include "tests/pty_harness/baresip_peer.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <thread>

using namespace e2e;

namespace {

// John Doe's 1-212-555-0147 after the long-distance rule and access code.
const std::string DIALLED = "95550147";

struct SoftphoneE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<BaresipPeer> callee;
  std::unique_ptr<BaresipPeer> caller;
  std::unique_ptr<ModemStandIn> modem;

  // A skip returns from here before anything is started, and the test body is then not run. The
  // callee has to exist before startModem, which builds the SIP address from its port.
  void SetUp() override {
    std::string missing = baresipMissing();
    if (!missing.empty())
      GTEST_SKIP() << missing;
    install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n");
    writeConfig(install, modemConfig());
    callee = std::make_unique<BaresipPeer>(DIALLED, BaresipPeer::Callee);
    ASSERT_TRUE(callee->ready()) << callee->log();
  }

  // `control` may name a port where nothing listens yet. The braces of {number} are passed on
  // literally for zam-modem to fill in at each dial; only the port after them is settled here.
  void startModem(const std::string &control) {
    modem = std::make_unique<ModemStandIn>(
        install.path.string(), "COM1",
        std::vector<std::string>{"--baresip", control, "--sip-uri",
                                 "sip:{number}@127.0.0.1:" + std::to_string(callee->sipPort)});
  }
  // A failed ASSERT leaves only this helper, so tests wrap the call in ASSERT_NO_FATAL_FAILURE to
  // stop as well. A nonzero port lets the caller come up at an address the modem was given
  // earlier.
  void startCaller(int controlPort = 0) {
    caller = std::make_unique<BaresipPeer>("caller", BaresipPeer::Caller, controlPort);
    ASSERT_TRUE(caller->ready()) << caller->log();
  }

  // Keeps the terminal moving while the call is made.
  bool waitForNote(DialerSession &s, const std::string &start) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      // The zero timeout makes this a mere look; the waiting is done in pump, so the dialer's
      // output is still read between looks.
      if (modem->waitForNote(start, Milliseconds(0)))
        return true;
      pump(s.program, Milliseconds(10));
    }
    return false;
  }
  // The same polling as waitForNote, but on the callee's own events, so a call is confirmed by the
  // far end and not only by what zam-modem reports.
  bool waitForCallee(DialerSession &s, const std::string &type) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (callee->waitForEvent(type, Milliseconds(0)))
        return true;
      pump(s.program, Milliseconds(10));
    }
    return false;
  }
  // The caller is optional because tests that bring their own softphone never start it. The modem
  // is dereferenced unchecked, so this may be called only once one has been made.
  std::string logs() const {
    return "--- modem:\n" + ::testing::PrintToString(modem->notes()) + "\n" + modem->errors() +
           "\n--- callee events:\n" + callee->received + "\n" +
           (caller ? caller->log() : std::string()) + callee->log();
  }

  // Expects the dialer back on its browse screen, which is why the tests settle first. The ASSERT
  // on the status protects the dereference after it when the dialer does not end within ten
  // seconds.
  void exitDialer(DialerSession &s) {
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    auto status = waitForExit(s.program, Milliseconds(10000));
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(status->code, 0);
  }
};

} // namespace

// Follows one number through every stage: the record's 1-212-555-0147 loses 1-212- and gains the
// access code, the screen shows 9,555-0147, and zam-modem notes the bare digits 95550147, the name
// the callee answers to.
TEST_F(SoftphoneE2E, EnterCallsTheNumberAndSpaceHangsUp) {
  ASSERT_NO_FATAL_FAILURE(startCaller());
  startModem(caller->control());
  auto s = browseDialer(install);

  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0147")) << s.dump();
  ASSERT_TRUE(waitForCallee(s, "CALL_ESTABLISHED")) << logs();
  // The peer named in the callee's event must be the test's caller, which shows that the call went
  // through that baresip.
  EXPECT_NE(callee->received.find("\"peeruri\":\"" + caller->uri("caller") + "\""),
            std::string::npos)
      << logs();
  // The two ends learn of the call separately, so the callee's event does not mean that zam-modem
  // has written its note yet.
  ASSERT_TRUE(waitForNote(s, "call established " + callee->uri(DIALLED))) << logs();
  EXPECT_TRUE(modem->waitForNote("dial " + DIALLED));

  // A Space typed while the dial command is still going out is dropped, so the hang-up key waits
  // until the screen has been quiet.
  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  ASSERT_TRUE(waitForCallee(s, "CALL_CLOSED")) << logs();
  // The text stops after the colon, so whatever reason for closing follows it is left open.
  EXPECT_TRUE(waitForNote(s, "call closed " + callee->uri(DIALLED) + ": ")) << logs();
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  exitDialer(s);
  EXPECT_EQ(modem->errors(), "");
}

TEST_F(SoftphoneE2E, AControlPortDownAtADialIsSaidAndTheNextDialReachesIt) {
  // The port is chosen before anything uses it, so that zam-modem can be pointed at it now and a
  // baresip started on it later. Zero means that no port was found.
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
  // The note comes before the phone tries the port, its line after it.
  auto refusedUntil = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // Compares the whole error text, so a missing line and an extra one both keep the loop going
  // until its deadline; the EXPECT below then shows the difference.
  while (modem->errors() != refused + refused && std::chrono::steady_clock::now() < refusedUntil)
    pump(s.program, Milliseconds(10));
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
  // Waits for the one word, then compares everything. The exact match also shows that the
  // successful dial in between added no line of its own.
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (modem->errors().find("dropped") == std::string::npos &&
         std::chrono::steady_clock::now() < until)
    pump(s.program, Milliseconds(10));
  EXPECT_EQ(modem->errors(), refused + refused + "zam-modem: baresip control port " + control +
                                 " dropped: closed by baresip; trying again at the next dial\n");
  settle(s.program, Milliseconds(150));
  // The dialer's own dial is still open although baresip is gone, and Space must end it as usual.
  sendKeys(s.program, " ");
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  exitDialer(s);
}

namespace {

// One command on a control port we hold, as baresip's ctrl_tcp takes it.
void sendControl(const BaresipPeer &peer, const std::string &json) {
  // A netstring: the length in bytes of the JSON alone, a colon, the JSON, a comma. The 33 bytes
  // of {"command":"hangup","token":"t2"} go out as 33:{"command":"hangup","token":"t2"}, with the
  // comma not counted.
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
  // AT+VCID=1 turns on caller ID reports, which the name and number in the bar depend on. The
  // configuration is written again over SetUp's, before the dialer starts and reads it.
  config.initString = " AT+VCID=1";
  writeConfig(install, config);
  modem = std::make_unique<ModemStandIn>(install.path.string(), "COM1",
                                         std::vector<std::string>{"--baresip", phone->control()});
  auto s = browseDialer(install);
  // The call must not come before the modem has received this command, or its rings could arrive
  // without the caller's number.
  ASSERT_TRUE(::modemEndsWith(s, *modem, "AT+VCID=1\r")) << modem->text();

  sendControl(*calling,
              R"({"command":"dial","params":")" + phone->uri("zamphone") + R"(","token":"t1"})");
  // The softphone gives 2125550147 while the record holds 1-212-555-0147; the name John Doe
  // appears only if the two are matched despite the leading 1 and the hyphens.
  ASSERT_TRUE(waitForText(s.program, s.line(20),
                          "Call from  John Doe   2125550147  \u25A0  Press Any Key",
                          Milliseconds(10000)))
      << s.dump() << logs();
  EXPECT_TRUE(modem->waitForNote("call incoming " + calling->uri("2125550147")));

  // The caller gives up: the softphone's call closes and the rings stop.
  sendControl(*calling, R"({"command":"hangup","token":"t2"})");
  // The key is sent only after the rings have stopped, so that no later ring can bring the bar
  // back once it is dismissed.
  ASSERT_TRUE(waitForNote(s, "stop")) << logs();
  sendKeys(s.program, "x");
  ASSERT_TRUE(waitUntil(s.program, [&](const PtyProgram &) {
    return s.text(20).find("Call from") == std::string::npos;
  })) << s.dump();
  settle(s.program);
  exitDialer(s);
}

// The softphone recipe of zam-modem(1), its lines taken from the page itself
// so that what it says is what is tried: the commands that make baresip's own
// configuration safe, and the caller and callee for trying it on one machine.
// Ports picked at run time stand in for 4444, 5060 and 5062.
namespace {

// The page's literal blocks (.Bd -literal ... .Ed), \e read as a backslash.
std::vector<std::string> literalBlocks(const std::string &page) {
  // Lines are collected between the two macros and each keeps its newline, so a caller can match a
  // complete first line by ending its search text in one. A block with no closing .Ed is not
  // returned.
  std::vector<std::string> blocks;
  std::istringstream in(page);
  std::string line, block;
  bool inside = false;
  while (std::getline(in, line)) {
    if (line.starts_with(".Bd -literal")) {
      inside = true;
      block.clear();
    } else if (inside && line == ".Ed") {
      inside = false;
      blocks.push_back(block);
    } else if (inside) {
      for (std::size_t at; (at = line.find("\\e")) != std::string::npos;)
        line.replace(at, 2, "\\");
      block += line + "\n";
    }
  }
  return blocks;
}

// The one block that begins with `start`; fails the test when there is none
// or more than one.
std::string blockStarting(const std::vector<std::string> &blocks, const std::string &start) {
  // A function that returns a value cannot use ASSERT, so a wrong count is recorded as a failure
  // and the test goes on with the last match, or with an empty string.
  std::string found;
  int count = 0;
  for (const std::string &b : blocks)
    if (b.starts_with(start)) {
      found = b;
      ++count;
    }
  EXPECT_EQ(count, 1) << "zam-modem.1 has " << count << " blocks beginning " << start;
  return found;
}

std::string replaced(std::string text, const std::string &from, const std::string &to) {
  // The search resumes after the inserted text. Replacing :4444 with :44441 would otherwise find
  // :4444 again in its own result and never end. `from` must not be empty, for the same reason.
  for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
    text.replace(at, from.size(), to);
  return text;
}

// Whether anything listens on TCP `port` of every IPv4 or IPv6 address.
bool listeningOnEveryAddress(int port) {
  // The kernel's tables write ports as four uppercase hex digits, so 4444 is looked for as :115C.
  char wanted[16];
  std::snprintf(wanted, sizeof wanted, ":%04X", port);
  for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::ifstream in(table);
    std::string line;
    // Drops the heading line. A table that cannot be opened yields no lines and so counts as
    // having no listener.
    std::getline(in, line);
    while (std::getline(in, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state;
      fields >> slot >> local >> remote >> state;
      bool any = local.find_first_not_of('0') == local.find(':');
      // State 0A is LISTEN; connections in other states on the same port do not count.
      if (any && local.ends_with(wanted) && state == "0A")
        return true;
    }
  }
  return false;
}

// Looks up to 1000 times, 10 ms apart, so about ten seconds, and gives up early when the child has
// ended, since its port will then never open.
bool waitUntilListening(int port, pid_t &pid) {
  for (int i = 0; i < 1000 && !childEnded(pid); ++i) {
    if (listeningOnLoopback(port))
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

// Runs the page's own text in a temporary folder. TearDown ends the children before the members
// are destroyed, so no baresip is left running in a folder that is being removed.
struct SoftphoneRecipe : ::testing::Test {
  std::vector<std::string> blocks;
  test_support::TempDir work{"zamrecipe"};
  std::vector<pid_t> children;

  void SetUp() override {
    std::string missing = baresipMissing();
    if (!missing.empty())
      GTEST_SKIP() << missing;
    std::ifstream page(ZAM_MAN_DIR "/zam-modem.1");
    ASSERT_TRUE(page) << ZAM_MAN_DIR "/zam-modem.1";
    blocks = literalBlocks(std::string(std::istreambuf_iterator<char>(page), {}));
  }
  void TearDown() override {
    for (pid_t &pid : children)
      endChild(pid);
  }
  // The vector keeps the process id for TearDown, so a test that fails halfway still has its
  // children ended.
  pid_t spawn(const std::vector<std::string> &argv, const std::string &log) {
    children.push_back(spawnLogged(argv, work.file(log)));
    return children.back();
  }
};

} // namespace

TEST_F(SoftphoneRecipe, TheChangedDefaultConfigurationListensOnTheLoopbackOnly) {
  std::string lines = blockStarting(blocks, "ctrl_tcp_listen 127.0.0.1:4444\n");
  // The block must match to the letter, since the lines expected in the finished configuration
  // further down are these three.
  EXPECT_EQ(lines, "ctrl_tcp_listen 127.0.0.1:4444\n"
                   "module_app      ctrl_tcp.so\n"
                   "module_app      menu.so\n");
  std::string commands = blockStarting(blocks, "baresip -f ~/.baresip -t 1");
  // The one-second start that writes the default configuration keeps to
  // the loopback, as every peer of the tests does.
  commands =
      replaced(commands, "baresip -f ~/.baresip -t 1", "baresip -n 127.0.0.1 -f ~/.baresip -t 1");
  // HOME points into the temporary folder, so each ~ in the page's commands lands there and not in
  // the configuration of whoever runs the tests. With -e the first failing command ends the shell,
  // and -u makes an unset variable an error.
  pid_t made = spawn({"/usr/bin/env", "HOME=" + work.path.string(), "/bin/bash", "-euc", commands},
                     "commands.log");
  int status = 0;
  ASSERT_EQ(::waitpid(made, &status, 0), made);
  // waitpid has already collected this child, and the system may give its id to another process,
  // so TearDown must not see it.
  children.back() = -1;
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << work.readFile("commands.log");

  // Each of the three lines is in force, the default's 0.0.0.0 gone.
  std::string config = work.readFile(".baresip/config");
  std::istringstream in(config);
  // Gathers uncommented lines only. Comparing the whole list means a second ctrl_tcp_listen left
  // in force, such as the default's, would fail the test.
  std::vector<std::string> inForce;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("ctrl_tcp_listen") || line.find("ctrl_tcp.so") != std::string::npos ||
        line.find("menu.so") != std::string::npos)
      if (!line.starts_with("#"))
        inForce.push_back(line);
  EXPECT_EQ(inForce, (std::vector<std::string>{"module_app\t\tmenu.so", "module_app\t\tctrl_tcp.so",
                                               "ctrl_tcp_listen 127.0.0.1:4444"}))
      << config;

  // Started on it, its control port listens on 127.0.0.1 and nowhere else.
  int control = freeLoopbackPort();
  int sip = freeLoopbackPort();
  ASSERT_NE(control, 0);
  config = replaced(config, ":4444", ":" + std::to_string(control));
  // The SIP port is picked at run time too, so this baresip does not collide with one already on
  // the machine, and its SIP side stays on the loopback.
  work.writeFile(".baresip/config", config + "sip_listen 127.0.0.1:" + std::to_string(sip) +
                                        "\nnet_interface 127.0.0.1\n");
  pid_t baresip = spawn({installedProgram("baresip"), "-f", work.file(".baresip")}, "baresip.log");
  ASSERT_TRUE(waitUntilListening(control, baresip)) << work.readFile("baresip.log");
  // Finding no listener on every address means something only after the line above has shown that
  // the port is open.
  EXPECT_FALSE(listeningOnEveryAddress(control));
}

TEST_F(SoftphoneRecipe, TheCallerAndCalleeOfThePageEstablishACall) {
  int control = freeLoopbackPort(), callerSip = freeLoopbackPort(), calleeSip = freeLoopbackPort();
  ASSERT_TRUE(control != 0 && callerSip != 0 && calleeSip != 0);
  // One mapping for the configurations, the accounts, zam-modem's arguments and the expected note,
  // so that all of them name the same three ports.
  auto ports = [&](std::string text) {
    text = replaced(text, ":4444", ":" + std::to_string(control));
    text = replaced(text, ":5060", ":" + std::to_string(callerSip));
    return replaced(text, ":5062", ":" + std::to_string(calleeSip));
  };
  std::filesystem::create_directories(work.file("caller"));
  std::filesystem::create_directories(work.file("callee"));
  work.writeFile("caller/config", ports(blockStarting(blocks, "sip_listen      127.0.0.1:5060")));
  work.writeFile("caller/accounts", ports(blockStarting(blocks, "<sip:caller@")));
  work.writeFile("callee/config", ports(blockStarting(blocks, "sip_listen      127.0.0.1:5062")));
  work.writeFile("callee/accounts", ports(blockStarting(blocks, "<sip:+12125550147@")));
  std::string run = blockStarting(blocks, "baresip -f callee\n");
  // The commands are carried out below by hand, with other ports and paths. This comparison ties
  // those steps to the page: when its text changes, the test fails until they are brought into
  // line.
  ASSERT_EQ(run, "baresip -f callee\n"
                 "baresip -f caller\n"
                 "zam-modem --baresip 127.0.0.1:4444 --sip-uri 'sip:{number}@127.0.0.1:5062'\n"
                 "zamn tel:+1-212-555-0147\n");

  pid_t callee = spawn({installedProgram("baresip"), "-f", work.file("callee")}, "callee.log");
  pid_t caller = spawn({installedProgram("baresip"), "-f", work.file("caller")}, "caller.log");
  ASSERT_TRUE(waitUntilListening(control, caller)) << work.readFile("caller.log");
  EXPECT_FALSE(listeningOnEveryAddress(control));
  // The callee is awaited by its SIP port, for a call placed before it listens would not be
  // answered.
  for (int i = 0; i < 1000 && !listeningOnLoopback(calleeSip) && !childEnded(callee); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(listeningOnLoopback(calleeSip)) << work.readFile("callee.log");

  DialerInstall install;
  auto config = quietConfig();
  config.comPort = 1;
  writeConfig(install, config);
  std::string sipUri = ports("sip:{number}@127.0.0.1:5062");
  ModemStandIn modem(install.path.string(), "COM1",
                     {"--baresip", ports("127.0.0.1:4444"), "--sip-uri", sipUri});
  // The number comes from the command line, so dialing starts without a key, and it is shown as
  // written, with no access code before it.
  auto s = startDialer(install, {"tel:+1-212-555-0147"});
  ASSERT_TRUE(s.waitFor(20, "Dialing  +1-212-555-0147")) << s.dump();
  // On the way to the SIP address the hyphens go but the plus stays, matching the account the page
  // gives the callee.
  std::string established = "call established " + ports("sip:+12125550147@127.0.0.1:5062");
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!modem.waitForNote(established, Milliseconds(0)) &&
         std::chrono::steady_clock::now() < until)
    pump(s.program, Milliseconds(10));
  ASSERT_TRUE(modem.waitForNote(established, Milliseconds(0)))
      << ::testing::PrintToString(modem.notes()) << modem.errors() << "\n--- caller:\n"
      << work.readFile("caller.log") << "\n--- callee:\n"
      << work.readFile("callee.log");

  settle(s.program, Milliseconds(300));
  sendKeys(s.program, " ");
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  EXPECT_TRUE(waitForExit(s.program, Milliseconds(10000)).has_value()) << s.dump();
}

// A caller of ZAM.BLK on the softphone: zamn's ATH1 makes zam-modem accept
// the call in baresip, and its ATH0 hangs it up, so the caller hears the call
// answered and ended.
TEST_F(SoftphoneE2E, ABlockedCallerOnTheSoftphoneIsAnsweredAndHungUp) {
  auto phone = std::make_unique<BaresipPeer>("zamphone", BaresipPeer::Caller);
  ASSERT_TRUE(phone->ready()) << phone->log();
  auto calling = std::make_unique<BaresipPeer>("2125550147", BaresipPeer::Callee);
  ASSERT_TRUE(calling->ready()) << calling->log();
  // Written with a country code and spaces, while the call arrives as 2125550147; the entry must
  // match all the same.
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
  // Kept from before the call, so that the row can later be shown not to have changed at all.
  std::string bar = s.text(20);

  sendControl(*calling,
              R"({"command":"dial","params":")" + phone->uri("zamphone") + R"(","token":"t1"})");
  ASSERT_TRUE(waitForText(s.program, s.line(15), "Blocked 2125550147", Milliseconds(10000)))
      << s.dump() << logs();
  EXPECT_EQ(s.text(20), bar) << "no caller bar";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // The close is the last event of interest, so once it is in, the established event can be
  // checked without further waiting.
  while (!calling->waitForEvent("CALL_CLOSED", Milliseconds(0)) &&
         std::chrono::steady_clock::now() < until)
    pump(s.program, Milliseconds(10));
  EXPECT_TRUE(calling->waitForEvent("CALL_ESTABLISHED", Milliseconds(0)))
      << "accepted\n" << calling->received << logs();
  EXPECT_TRUE(calling->waitForEvent("CALL_CLOSED", Milliseconds(0)))
      << "hung up\n" << calling->received << logs();
  // Compares positions in the event text: the call must have been accepted before it was closed,
  // not simply turned away.
  EXPECT_LT(calling->received.find("CALL_ESTABLISHED"), calling->received.find("CALL_CLOSED"));
  EXPECT_TRUE(modem->waitForNote("answer the incoming call")) << logs();
  EXPECT_TRUE(modem->waitForNote("hang up (ATH/ATZ)")) << logs();
  settle(s.program);
  exitDialer(s);
  // Read after the dialer has exited, when it can write nothing more to the log.
  EXPECT_NE(install.readFile("ZAM.LOG").find("bl "), std::string::npos);
}
