// Blocked callers and the calls view through the real zamn: zam-modem (or a
// modem made of spandsp's AT interpreter) rings on COM1, ZAM.BLK names the
// callers to refuse, and F8 reads ZAM.LOG back.
#include "tests/e2e/modem_fixture.h"

#include <csignal>
#include <map>
#include <sys/wait.h>

using namespace e2e;

namespace {

// The caller ID command in the init string is what makes zamn keep the port open and listen;
// without one, a ring would go unnoticed and neither the bar nor a refusal would come.
config::ConfigRecord listeningConfig() {
  auto r = modemConfig();
  r.logCalls = -1;
  r.logType = "Both";
  r.initString = " AT+VCID=1";
  return r;
}

// The search goes on one character after the last match, so overlapping matches count too: "aa" is
// found twice in "aaa". The parts looked for here, such as "ATH0\r", cannot overlap themselves.
std::size_t countOf(const std::string &text, const std::string &part) {
  std::size_t n = 0;
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// Keeps the terminal moving until `done`, for up to a few seconds.
bool pumpUntil(DialerSession &s, const std::function<bool()> &done,
               Milliseconds timeout = Milliseconds(8000)) {
  auto until = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < until) {
    if (done())
      return true;
    pump(s.program, Milliseconds(5));
  }
  // One last look, so that a condition met during the final pump still counts as met.
  return done();
}

// Members are destroyed in reverse order, so the modem goes before the install directory it was
// started in. A test writes its ZAM.DIR and ZAM.BLK before it calls start().
struct BlockingE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<ModemStandIn> modem;

  // The order matters: the config and the port must be there before zamn starts. Waiting for the
  // init string means caller ID has been asked for before a test rings. EXPECT is used because
  // ASSERT macros cannot return from a function that gives back a value.
  DialerSession start(const std::vector<std::string> &modemOptions = {}) {
    writeConfig(install, listeningConfig());
    modem = std::make_unique<ModemStandIn>(install.path.string(), "COM1", modemOptions);
    auto s = browseDialer(install);
    EXPECT_TRUE(modemEndsWith(s, *modem, "AT+VCID=1\r")) << modem->text();
    return s;
  }
  // Counts over all the modem has received since it started, so `times` is a running total and not
  // a number of new commands. Zero holds at once, and more than `times` is also enough.
  bool modemHas(DialerSession &s, const std::string &part, std::size_t times) {
    return pumpUntil(s, [&] { return countOf(modem->text(), part) >= times; });
  }
};

} // namespace

// Each call runs to its end before the next one rings, on one line and in one session; the log is
// read only after zamn has exited. The running total in `refused` ties each blocked call to its
// own ATH1 and ATH0.
TEST_F(BlockingE2E, TwoHundredCallsTheBlockedNeverShowTheOthersDoEachLoggedOnceWithItsMark) {
  install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n");
  // Every fourth call is blocked: by its number written another way, by a
  // prefix, or (the hundredth) as a withheld caller.
  std::string blocklist = "# calls we do not take\r\n3125550*\r\nprivate\r\nno such entry\r\n";
  std::vector<std::string> numbers;
  std::vector<bool> blocked;
  for (int i = 0; i < 200; ++i) {
    // Of the 200 calls 50 are refused: 25 listed by number, 24 by prefix and the one withheld.
    bool refuse = i % 4 == 0;
    std::string digits = std::to_string(1000 + i);
    // For i = 4 this gives 3125550004, which the 3125550* entry covers; for i = 8 it gives
    // 2125551008, listed below as +1 (212) 555-1008; for i = 1 it gives 2125551001, which no entry
    // covers.
    std::string number = refuse && i % 8 == 4 ? "3125550" + digits.substr(1) : "212555" + digits;
    if (i == 100)
      number = "private";
    if (refuse && i % 8 == 0 && i != 100)
      blocklist += "+1 (212) 555-" + digits + "\r\n";
    numbers.push_back(number);
    blocked.push_back(refuse);
  }
  install.writeFile("ZAM.BLK", blocklist);
  auto s = start();
  EXPECT_TRUE(s.waitFor(15, "ZAM.BLK: line 4 skipped")) << s.dump();

  std::size_t refused = 0;
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i]);
    if (blocked[i]) {
      // The last refusal's hang-up first: one call at a time on the line.
      ASSERT_TRUE(modemHas(s, "ATH0\r", refused)) << modem->text();
      modem->command("ring " + numbers[i]);
      ASSERT_TRUE(modemHas(s, "ATH1\r", ++refused)) << s.dump();
      std::string shown = numbers[i] == "private" ? "Private Number" : numbers[i];
      ASSERT_TRUE(s.waitFor(15, "Blocked " + shown)) << s.dump();
      EXPECT_EQ(s.text(20).find("Call from"), std::string::npos) << s.dump();
      continue;
    }
    modem->command("ring " + numbers[i]);
    ASSERT_TRUE(s.waitFor(20, "Call from  " + numbers[i])) << s.dump();
    settle(s.program, Milliseconds(20));
    sendKeys(s.program, "x");
    // The bar must be gone before the next round, since a blocked call checks that row 20 has no
    // "Call from".
    ASSERT_TRUE(pumpUntil(s, [&] { return s.text(20).find("Call from") == std::string::npos; }))
        << s.dump();
    settle(s.program, Milliseconds(20));
  }
  ASSERT_TRUE(modemHas(s, "ATH0\r", refused));
  EXPECT_EQ(refused, 50u);
  // The waits above accept more than they ask for; these exact counts are what would show a call
  // answered or hung up twice.
  EXPECT_EQ(countOf(modem->text(), "ATH1\r"), refused);
  EXPECT_EQ(countOf(modem->text(), "ATH0\r"), refused);
  modem->command("stop");
  settle(s.program);
  ASSERT_TRUE(exitDialer(s).has_value());

  std::string log = install.readFile("ZAM.LOG");
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    SCOPED_TRACE(numbers[i]);
    // A withheld caller is shown as "Private Number" but stands in the log's number column as "P".
    std::string number = numbers[i] == "private" ? "P" : numbers[i];
    std::string mark = blocked[i] ? "bl " : "in ";
    // The number is set right in 14 columns with three spaces after it: 2125551001 gets four
    // spaces before it, "P" gets thirteen. The padding keeps the match to the whole column.
    std::string column = std::string(14 - number.size(), ' ') + number + "   ";
    EXPECT_EQ(countOf(log, column), 1u);
    std::size_t at = log.find(column);
    ASSERT_NE(at, std::string::npos);
    // Goes back from the number to the start of its line, where the three-character mark stands.
    EXPECT_EQ(log.substr(log.rfind('\n', at) + 1, 3), mark);
  }
}

TEST_F(BlockingE2E, TheCallsViewDialsAddsAndBlocksAndTheNextCallIsRefused) {
  install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n");
  std::string calls = install.file("calls");
  auto s = start({"--dial-command", "echo \"$ZAM_NUMBER\" >> " + calls});
  modem->command("ring 3125550100 ACME CORP");
  ASSERT_TRUE(s.waitFor(20, "Call from  ACME CORP   3125550100")) << s.dump();
  modem->command("stop");
  settle(s.program);
  sendKeys(s.program, "x");
  ASSERT_TRUE(pumpUntil(s, [&] { return s.text(20).find("Call from") == std::string::npos; }));
  settle(s.program);

  // F8: the call on the bar, newest first, in the window's frame.
  sendKeys(s.program, keys::xterm(keys::Key::F8));
  ASSERT_TRUE(s.waitFor(15, "Call")) << s.dump();
  EXPECT_NE(s.text(16).find(" Calls "), std::string::npos) << s.dump();
  EXPECT_EQ(s.textAt(20, 4, 44), "in   ACME CORP                    3125550100") << s.dump();

  // Enter dials it as browse would: the access code, the dial screen, Space.
  settle(s.program);
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,3125550100")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, *modem, "ATDT9,3125550100\r")) << modem->text();
  settle(s.program, Milliseconds(200));
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, *modem, "ATH0\r"));
  ASSERT_TRUE(s.waitFor(15, "Call")) << "back to Calls\n" << s.dump();
  // The comma in ATDT9,3125550100 is a pause and no digit, so the number that arrives is
  // 93125550100. Equality with one line means one dial.
  EXPECT_TRUE(pumpUntil(s, [&] { return install.readFile("calls") == "93125550100\n"; }))
      << install.readFile("calls");
  ASSERT_TRUE(s.waitFor(20, "out")) << "the dial is the newest call now\n" << s.dump();

  // Ins on the incoming call, then F2: a record with its number and name.
  pressKey(s, keys::xterm(keys::Key::Down));
  // The dial just made took the top place, so the incoming call is now one row down.
  EXPECT_EQ(s.textAt(20, 4, 2), "in") << s.dump();
  sendKeys(s.program, keys::xterm(keys::Key::Insert));
  ASSERT_TRUE(s.waitFor(15, "Edit")) << s.dump();
  EXPECT_NE(s.text(20).find("ACME CORP"), std::string::npos) << s.dump();
  EXPECT_NE(s.text(20).find("3125550100"), std::string::npos) << s.dump();
  settle(s.program);
  sendKeys(s.program, keys::xterm(keys::Key::F2));
  ASSERT_TRUE(pumpUntil(
      s, [&] { return install.readFile("ZAM.DIR").find("3125550100") != std::string::npos; }));
  // The number alone could be there in a badly laid out record; this checks the full record, with
  // its first field left empty.
  EXPECT_NE(install.readFile("ZAM.DIR").find(directoryRecord("", "ACME CORP", "3125550100")),
            std::string::npos)
      << install.readFile("ZAM.DIR");
  settle(s.program);
  pressKey(s, keys::escape);
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();

  // F9, then Y: ZAM.BLK gets the number.
  sendKeys(s.program, keys::xterm(keys::Key::F8));
  ASSERT_TRUE(s.waitFor(15, "Call")) << s.dump();
  settle(s.program);
  sendKeys(s.program, keys::xterm(keys::Key::F9));
  ASSERT_TRUE(s.waitFor(20, "Block 3125550100 (y/n) ?")) << s.dump();
  settle(s.program);
  sendKeys(s.program, "y");
  // This test wrote no ZAM.BLK, so the new entry is all the file holds. The same session must then
  // refuse the next call, without a restart.
  ASSERT_TRUE(pumpUntil(s, [&] { return install.readFile("ZAM.BLK") == "3125550100\n"; }));
  settle(s.program);
  sendKeys(s.program, keys::escape);
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();

  // Its next call is refused: off hook and on hook, nothing but the notice.
  std::string window = s.text(17) + s.text(20) + s.text(23);
  // The dial above already ended with an ATH0, so the refusal is known by one more than this
  // count. No ATH1 has been sent yet, which is why that wait asks for just one.
  std::size_t before = countOf(modem->text(), "ATH0\r");
  modem->command("ring 3125550100 ACME CORP");
  ASSERT_TRUE(modemHas(s, "ATH1\r", 1)) << modem->text();
  ASSERT_TRUE(s.waitFor(15, "Blocked 3125550100")) << s.dump();
  ASSERT_TRUE(modemHas(s, "ATH0\r", before + 1)) << modem->text();
  EXPECT_EQ(s.text(17) + s.text(20) + s.text(23), window) << s.dump();
  EXPECT_TRUE(modem->waitForNote("answer the incoming call"));
  settle(s.program);
  ASSERT_TRUE(exitDialer(s).has_value());
  std::string log = install.readFile("ZAM.LOG");
  EXPECT_NE(log.find("bl ACME CORP"), std::string::npos) << log;
}

namespace {

// The modem made of spandsp's AT interpreter (tests/spandsp_peer), on COM1.
struct SpandspModem {
  pid_t pid = -1;
  int commands = -1;
  std::string logPath;

  // The child reads its commands from the pipe as standard input. If the pipe cannot be made,
  // `pid` and `commands` stay -1 and the destructor has nothing to do.
  explicit SpandspModem(const std::string &dir) {
    logPath = dir + "/spandsp.log";
    int pipe[2];
    if (::pipe2(pipe, O_CLOEXEC) != 0)
      return;
    // Both pipe ends are close-on-exec, but the copy dup2 makes on descriptor 0 is not, so the
    // modem program keeps only its input. If exec fails the child leaves by _exit, without running
    // the test program's own exit handlers.
    pid = ::fork();
    if (pid == 0) {
      ::dup2(pipe[0], 0);
      ::execl(ZAM_SPANDSP_MODEM, "spandsp_modem", "--dir", dir.c_str(), "--log", logPath.c_str(),
              static_cast<char *>(nullptr));
      ::_exit(127);
    }
    ::close(pipe[0]);
    commands = pipe[1];
    // The link to the port appears once the modem is up; zamn must not be started before it. Gives
    // up quietly after 500 waits of 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && !std::filesystem::is_symlink(dir + "/COM1"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~SpandspModem() {
    if (commands >= 0)
      ::close(commands);
    // The check matters beyond tidiness: kill with -1 would signal every process the user may
    // signal. waitpid then reaps the child so that no zombie is left.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
  }
  void command(const std::string &line) const {
    std::string text = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(commands, text.data(), text.size());
  }
  // Its lines without their times: "rx ATZ", "off hook", ...
  std::vector<std::string> events() const {
    // Reads the whole log afresh on each call, so a polling test sees new lines. Lines without "
    // ms " are left out; the 4 skips those four characters.
    std::vector<std::string> out;
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find(" ms "); at != std::string::npos)
        out.push_back(line.substr(at + 4));
    return out;
  }
  // The time of the first event `what`, in ms since it started.
  std::optional<double> timeOf(const std::string &what) const {
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);)
      if (auto at = line.find(" ms "); at != std::string::npos && line.substr(at + 4) == what)
        return std::stod(line.substr(0, at));
    return std::nullopt;
  }
};

} // namespace

TEST_F(BlockingE2E, ARealAtInterpreterSeesOffHookThenOnHook) {
  if (std::string(ZAM_SPANDSP_MODEM).empty())
    GTEST_SKIP() << "libspandsp-dev is not installed (scripts/install-deps --tests installs it)";
  install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n");
  install.writeFile("ZAM.BLK", "212-555-0147\n");
  writeConfig(install, listeningConfig());
  SpandspModem peer(install.path.string());
  auto s = browseDialer(install);
  auto has = [&peer](const std::string &event) {
    auto e = peer.events();
    return std::find(e.begin(), e.end(), event) != e.end();
  };
  ASSERT_TRUE(pumpUntil(s, [&] { return has("rx AT+VCID=1"); }))
      << ::testing::PrintToString(peer.events());

  peer.command("ring 2125550147");
  // An "on hook" from before the call would not do, so the last event must be one, with an "off
  // hook" seen as well. The first test also makes sure the list is not empty when back() is
  // called.
  ASSERT_TRUE(pumpUntil(s, [&] {
    return has("on hook") && has("off hook") && peer.events().back() == "on hook";
  })) << ::testing::PrintToString(peer.events());
  std::vector<std::string> events = peer.events();
  auto ring = std::find(events.begin(), events.end(), "ring 2125550147");
  ASSERT_NE(ring, events.end());
  // Compared from the ring to the end, so the setup commands before it don't matter but any extra
  // command after it fails the test.
  EXPECT_EQ(
      std::vector<std::string>(ring, events.end()),
      (std::vector<std::string>{"ring 2125550147", "rx ATH1", "off hook", "rx ATH0", "on hook"}));
  auto offHook = peer.timeOf("off hook"), ringAt = peer.timeOf("ring 2125550147");
  // Either time is empty if its event was never logged, so both are checked before they are
  // dereferenced.
  ASSERT_TRUE(offHook && ringAt);
  EXPECT_LT(*offHook - *ringAt, 1000.0) << "off hook well before the second ring";
  EXPECT_TRUE(s.waitFor(15, "Blocked 2125550147")) << s.dump();
  EXPECT_EQ(s.text(20).find("Call from"), std::string::npos) << s.dump();

  // A caller not blocked rings as before, spandsp's line framing and all.
  peer.command("ring 3125550100");
  EXPECT_TRUE(s.waitFor(20, "Call from  3125550100")) << s.dump();
  settle(s.program);
  sendKeys(s.program, "x");
  settle(s.program);
  ASSERT_TRUE(exitDialer(s).has_value());
}
