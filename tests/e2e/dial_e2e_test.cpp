#include "tests/e2e/modem_fixture.h"

#include <fcntl.h>
#include <regex>
#include <stdlib.h>
#include <sys/file.h>
#include <unistd.h>

using namespace e2e;

namespace {

// Three command lines, with a carriage return after each, expected once the dialer has started and
// before it dials. The test of a full session compares the whole transcript, so a changed command
// or order fails there too.
const std::string INIT = "ATZ\rATE0S0=0S11=65Q1\rATM1\r";

// The modem configuration with the call log on.
config::ConfigRecord loggingModemConfig() {
  auto r = modemConfig();
  // -1 switches the log on; the F6 test writes 0 to start with it off.
  r.logCalls = -1;
  return r;
}

struct DialE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<ModemStandIn> modem;

  void SetUp() override {
    // John Doe comes first, so the bar starts on him and Enter dials him without a move. His
    // 1-212- prefix is there to be dropped: the tests expect 555-0147 on the screen and in the
    // dial command.
    install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n" +
                                     directoryRecord("AL", "Alice Local", "555-0199") + "\r\n");
  }
  // The tests call this before they start the dialer, because the start-up commands go out without
  // waiting for a key.
  void startModem(const std::string &port = "COM1") {
    modem = std::make_unique<ModemStandIn>(install.path.string(), port);
  }

  bool modemEndsWith(DialerSession &s, const std::string &tail) {
    // The leading :: reaches the fixture header's function; without it the name would find this
    // two-parameter member, and the call would not compile. The modem must be running, since the
    // pointer is dereferenced.
    return ::modemEndsWith(s, *modem, tail);
  }

  DialerSession browse() { return browseDialer(install); }
};

} // namespace

TEST_F(DialE2E, StartDialHangUpAndStopReachTheModemInOrder) {
  writeConfig(install, loggingModemConfig());
  startModem();
  auto s = browse();
  ASSERT_TRUE(modemEndsWith(s, INIT)) << ::testing::PrintToString(modem->text());
  // Row 20 holds the bar. It is kept here so that the hang-up can be shown to put the same text
  // back.
  std::string before = s.text(20);

  sendKeys(s.program, keys::enter);
  // Enter turns 1-212-555-0147 into 9,555-0147: the long-distance prefix goes and the access code
  // 9, is put in front.
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0147   \u25A0   Press Spacebar to Disconnect"))
      << s.dump();
  EXPECT_EQ(s.textAt(15, 74, 4), "Dial");
  EXPECT_EQ(s.textAt(19, 3, 2), "\u2500\u2500");
  // Column 3 is the F of F1 and column 5 the colon after it; on the browse screen their colours
  // differ.
  EXPECT_EQ(s.cell(25, 3).fg, s.cell(25, 5).fg); // no key name highlighted
  ASSERT_TRUE(modemEndsWith(s, "ATDT9,555-0147\r")) << modem->text();

  sendKeys(s.program, keys::escape); // only Space hangs up
  // Gives a wrongly obeyed Escape time to change the row before it is looked at again.
  settle(s.program, Milliseconds(150));
  EXPECT_TRUE(s.waitFor(20, "Dialing")) << s.dump();

  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, "ATH0\r")) << modem->text();
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  EXPECT_EQ(s.text(20), before);
  settle(s.program);

  sendKeys(s.program, keys::ctrlJ); // Ctrl+Enter: no access code
  ASSERT_TRUE(s.waitFor(20, "Dialing  555-0147   ")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, "ATDT555-0147\r")) << modem->text();
  settle(s.program);
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, "ATH0\r"));
  EXPECT_TRUE(s.waitFor(15, "View"));
  settle(s.program);

  sendKeys(s.program, keys::xterm(keys::Key::F10));
  ASSERT_TRUE(waitForExit(s.program).has_value());
  ASSERT_TRUE(modemEndsWith(s, "ATZ\r"));
  // The whole transcript, not just its tail: it shows that Escape sent nothing, that no command
  // went out twice, and that leaving adds one last ATZ.
  EXPECT_EQ(modem->text(), INIT + "ATDT9,555-0147\rATH0\rATDT555-0147\rATH0\rATZ\r");
  for (const auto &r : modem->received())
    EXPECT_EQ(r.settings, "1200 8N1");

  // The log: its header, then one line per call, the same for both keys.
  std::string log = install.readFile("ZAM.LOG");
  // The name fills 22 columns (8 letters and 14 blanks) and the number is set to the right in 14
  // (6 blanks and 8 characters). The access code is left out, so the Enter call and the Ctrl+Enter
  // call give the same line.
  std::string call = "   John Doe" + std::string(14, ' ') + "   " + "      555-0147" +
                     "   \\d\\d-\\d\\d-\\d{4}   \\d\\d:\\d\\d:\\d\\d   zam\r\n";
  std::regex expected(
      "            Name                Number          Date        Time       Dir\\.\r\n"
      "  ------------------------ ---------------- ------------ ---------- ----------\r\n"
      "(" +
      call + "){2}");
  // regex_match must cover the entire file, so a second header, a third call or a stray line
  // fails.
  EXPECT_TRUE(std::regex_match(log, expected)) << log;
}

// Logging starts off, goes on with F6 and off again with a second F6. The call made after that
// must reach the modem but leave no line in the log.
TEST_F(DialE2E, F6SwitchesLoggingAndItsLetter) {
  auto r = loggingModemConfig();
  r.logCalls = 0;
  writeConfig(install, r);
  startModem();
  auto s = browse();
  // Column 70 is the place of the log letter, beside the case letter in column 69; a middle dot
  // means off.
  EXPECT_EQ(s.textAt(15, 70, 1), "\u00B7");
  EXPECT_FALSE(std::filesystem::exists(install.file("ZAM.LOG")));
  sendKeys(s.program, keys::xterm(keys::Key::F6));
  ASSERT_TRUE(s.waitFor(15, "\u00B7l")) << s.dump();
  // Switching the log on creates the file at once, before a call is made.
  EXPECT_TRUE(std::filesystem::exists(install.file("ZAM.LOG")));
  settle(s.program);
  sendKeys(s.program, keys::xterm(keys::Key::F6));
  ASSERT_TRUE(s.waitFor(15, "\u00B7\u00B7")) << s.dump();
  settle(s.program);
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(modemEndsWith(s, "ATDT9,555-0147\r"));
  settle(s.program);
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, "ATH0\r"));
  // The file remains from the first F6, so the test looks for the name in it rather than for the
  // file.
  EXPECT_EQ(install.readFile("ZAM.LOG").find("John Doe"), std::string::npos);
}

TEST_F(DialE2E, NoPortConfiguredSendsNothingAndEnterBeeps) {
  auto r = loggingModemConfig();
  r.comPort = 0;
  writeConfig(install, r);
  startModem();
  auto s = browse();
  std::string before = s.text(20);
  sendKeys(s.program, keys::enter);
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return bellCount(p) == 1; }));
  EXPECT_EQ(s.text(20), before);
  settle(s.program, Milliseconds(300)); // keys typed during the beep are dropped
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  ASSERT_TRUE(waitForExit(s.program).has_value());
  // Empty text means that not even the start-up commands were sent.
  EXPECT_EQ(modem->text(), "");
  // The start-up log header is written all the same; no call line.
  EXPECT_EQ(install.readFile("ZAM.LOG").find("John"), std::string::npos);
}

TEST_F(DialE2E, AnAbsentPortIsReportedAndNothingIsDialledOrLogged) {
  // A pseudo-terminal that another program holds with flock.
  int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  std::string heldPty = ::ptsname(master);
  int holder = ::open(heldPty.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  ASSERT_GE(holder, 0);
  // A flock lock belongs to the open file description, so the dialer's own open of this pty
  // conflicts with it. The holder must therefore stay open until the loop is done.
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  install.writeFile("not-a-tty", "");

  // The port link is pointed at a target that is no usable modem; the last case does this through
  // COM2, to show that the message names the configured port.
  struct Case {
    const char *what;
    std::string target;
    int port;
  } cases[] = {
      {"/dev/null", "/dev/null", 1},
      {"a regular file", install.file("not-a-tty"), 1},
      {"a dangling path", install.file("no-such-device"), 1},
      {"a pty held by another program", heldPty, 1},
      {"COM2 on /dev/null", "/dev/null", 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto config = loggingModemConfig();
    config.comPort = static_cast<std::int16_t>(c.port);
    writeConfig(install, config);
    std::string link = install.file(c.port == 2 ? "COM2" : "COM1");
    // Both links go, so that one from the case before cannot stand in for this one. remove() takes
    // away the link and not its target, and a missing link is no error.
    std::filesystem::remove(install.file("COM1"));
    std::filesystem::remove(install.file("COM2"));
    // A symlink can be made to a target that does not exist, which the dangling case relies on.
    std::filesystem::create_symlink(c.target, link);

    auto s = browse();
    std::string before = s.text(20);
    sendKeys(s.program, keys::enter);
    std::string expected =
        std::string(c.port == 2 ? "COM2" : "COM1") + " Not Found  \u25A0  Press Any Key";
    ASSERT_TRUE(s.waitFor(20, expected)) << s.dump();
    // The message must replace the dialling text, even though the mode name in the top row already
    // reads Dial.
    EXPECT_EQ(s.text(20).find("Dialing"), std::string::npos);
    EXPECT_EQ(s.textAt(15, 74, 4), "Dial");
    EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return bellCount(p) == 1; }));
    settle(s.program, Milliseconds(300)); // past the beep: keys typed during it are dropped
    EXPECT_TRUE(s.waitFor(20, expected)) << "the message waits for a key\n" << s.dump();

    sendKeys(s.program, "x");
    ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
    EXPECT_EQ(s.text(20), before);
    settle(s.program);
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    auto status = waitForExit(s.program);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);

    // The start-up header only: no line for a call that reached no line.
    EXPECT_EQ(install.readFile("ZAM.LOG").find("John"), std::string::npos);
  }
  // Still empty after the loop: the dialer wrote nothing into the regular file it was pointed at.
  EXPECT_EQ(install.readFile("not-a-tty"), "");
  char byte;
  ::fcntl(master, F_SETFL, O_NONBLOCK);
  // The master is non-blocking by now, so with nothing written to the pty the read fails at once
  // instead of waiting.
  EXPECT_LT(::read(master, &byte, 1), 0) << "the held pty received bytes";
  ::close(holder);
  ::close(master);
}

TEST_F(DialE2E, AModemThatGoesAwayMidDialDoesNotHangTheDialer) {
  writeConfig(install, loggingModemConfig());
  startModem();
  auto s = browse();
  ASSERT_TRUE(modemEndsWith(s, INIT));
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing")) << s.dump();
  // From here on the pointer is null, so modemEndsWith must not be called; what is left to check
  // is the screen and the exit status.
  modem.reset();                        // the stand-in ends: its pty and link vanish
  settle(s.program, Milliseconds(700)); // past the end of the dial command
  sendKeys(s.program, " ");
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  auto status = waitForExit(s.program, Milliseconds(10000));
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(status->code, 0);
}

TEST_F(DialE2E, ADialCommandGetsTheNumberAndSpaceRunsTheHangUpCommand) {
  install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n" +
                                   directoryRecord("SH", "Shell Syntax", "`touch${IFS}x`") +
                                   "\r\n");
  writeConfig(install, modemConfig());
  std::string calls = install.file("calls");
  modem = std::make_unique<ModemStandIn>(
      install.path.string(), "COM1",
      std::vector<std::string>{
          "--dial-command", "printf '%s %s\\n' \"$ZAM_NUMBER\" \"$ZAM_DIAL\" >> '" + calls + "'",
          "--hangup-command", "echo hang-up >> '" + calls + "'"});
  auto s = browse();
  // Compares the entire file, for up to eight seconds, and keeps pumping the session meanwhile so
  // that the dialer's output is still read. The last comparison decides the result, so a timeout
  // returns false.
  auto waitForCalls = [&](const std::string &text) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
    while (install.readFile("calls") != text && std::chrono::steady_clock::now() < until)
      pump(s.program, Milliseconds(10));
    return install.readFile("calls") == text;
  };

  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0147")) << s.dump();
  ASSERT_TRUE(waitForCalls("95550147 T9,555-0147\n")) << install.readFile("calls");
  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  ASSERT_TRUE(waitForCalls("95550147 T9,555-0147\nhang-up\n")) << install.readFile("calls");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);

  // The record holding shell syntax: handed on as text, nothing run.
  pressKey(s, keys::xterm(keys::Key::Down));
  sendKeys(s.program, keys::enter);
  // The record's text has no digits, so ZAM_NUMBER is just the 9 of the access code, while
  // ZAM_DIAL carries the backquotes and the rest unchanged.
  ASSERT_TRUE(waitForCalls("95550147 T9,555-0147\nhang-up\n9 T9,`touch${IFS}x`\n"))
      << install.readFile("calls");
  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  ASSERT_TRUE(waitForCalls("95550147 T9,555-0147\nhang-up\n9 T9,`touch${IFS}x`\nhang-up\n"));
  // The name x is relative, so a command that did run could leave the file in the install or in
  // the test's working directory; both are looked at.
  EXPECT_FALSE(std::filesystem::exists(install.file("x")));
  EXPECT_FALSE(std::filesystem::exists(std::filesystem::current_path() / "x"));
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  ASSERT_TRUE(waitForExit(s.program).has_value());
  EXPECT_EQ(modem->errors(), "");
}

TEST_F(DialE2E, ATelLinkIsDialledAtOnceAsEnterWouldThenSpaceGoesToBrowsing) {
  // John Doe second, so the bar has to move to him.
  install.writeFile("ZAM.DIR", directoryRecord("AL", "Alice Local", "555-0199") + "\r\n" +
                                   directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n");
  writeConfig(install, loggingModemConfig());
  startModem();
  // The bar finds a record by its digits, but the long-distance prefix is dropped just where it is
  // written as in 1-212-: 1(212)555.0147 selects John Doe and is still dialled in full. The log
  // keeps separators up to 14 characters, which that number fills exactly; +44-20-7946-0958 has 16
  // and is logged as +442079460958.
  struct Case {
    const char *link;
    const char *dialled; // after the long-distance rule and the access code
    const char *name;    // in the log and on the bar afterwards
    const char *logged;  // in the log's 14 columns: without separators where they do not fit
  } cases[] = {
      {"tel:1-212-555-0147", "9,555-0147", "John Doe", "555-0147"},
      {"tel:1(212)555.0147;ext=12", "9,1(212)555.0147", "John Doe",
       "1(212)555.0147"}, // the same digits
      {"tel:%2B1-555-0100", "9,+1-555-0100", "", "+1-555-0100"},
      {"tel:+44-20-7946-0958", "9,+44-20-7946-0958", "", "+442079460958"},
      {"tel:+1%20212%20555%200147", "9,+1 212 555 0147", "John Doe",
       "+12125550147"}, // as browsers encode it
      {"tel://5551234", "9,5551234", "", "5551234"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.link);
    // Starts the log afresh, so that the search below cannot find a call from an earlier case.
    std::filesystem::remove(install.file("ZAM.LOG"));
    auto s = startDialer(install, {c.link});
    // The blanks and the square after the number make sure that it ends there and that nothing
    // from the link, such as ;ext=12, follows it.
    ASSERT_TRUE(s.waitFor(20, std::string("Dialing  ") + c.dialled + "   \u25A0")) << s.dump();
    ASSERT_TRUE(modemEndsWith(s, std::string("ATDT") + c.dialled + "\r")) << modem->text();
    settle(s.program, Milliseconds(150));
    sendKeys(s.program, " ");
    ASSERT_TRUE(modemEndsWith(s, "ATH0\r"));
    ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
    std::string bar = s.text(20);
    // Without a matching record the bar stays on the first one, Alice Local.
    if (*c.name != '\0')
      EXPECT_NE(bar.find(c.name), std::string::npos) << "the record is highlighted\n" << s.dump();
    else
      EXPECT_NE(bar.find("Alice Local"), std::string::npos) << s.dump();
    settle(s.program);
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    auto status = waitForExit(s.program);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->code, 0);

    std::string log = install.readFile("ZAM.LOG");
    std::string name = c.name;
    name.resize(22, ' ');
    std::string number = c.logged;
    // An empty name becomes 22 blanks, so the search also proves that the name column is empty.
    // The expected number may have at most 14 characters, as the unsigned subtraction would wrap
    // below zero.
    EXPECT_NE(log.find("\r\n   " + name + "   " + std::string(14 - number.size(), ' ') + number),
              std::string::npos)
        << log;
  }
}

// A modem drops a command line over 255 characters whole: a link that makes
// a longer dial command is refused with the reason before anything shows;
// one that just fits is dialled.
TEST_F(DialE2E, ATelLinkTooLongForADialCommandIsRefusedBeforeAnythingShows) {
  writeConfig(install, loggingModemConfig());
  startModem();
  // "ATDT" and the access code "9," before it: 6 characters.
  const std::string fits(249, '5'), tooLong(250, '5');
  {
    auto s = startDialer(install, {"tel:" + tooLong});
    auto status = waitForExit(s.program);
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_EQ(status->code, 2);
    // One line, wrapped at the terminal's edge.
    for (const char *part : {"zamn: too long to dial (the dial command would be 256 characters, ",
                             "255): tel:5555"})
      EXPECT_NE(s.dump().find(part), std::string::npos) << part << "\n" << s.dump();
    EXPECT_EQ(s.dump().find("Dialing"), std::string::npos) << s.dump();
    // The search is case-sensitive: the message begins with zamn, while the panel's title is ZAMn.
    EXPECT_EQ(s.dump().find("ZAMn"), std::string::npos) << "the screen is not taken\n" << s.dump();
    // Logging is on, and a normal start would have written the log header; the refusal comes
    // before that.
    EXPECT_FALSE(std::filesystem::exists(install.file("ZAM.LOG")));
  }
  auto s = startDialer(install, {"tel:" + fits});
  // Just the beginning is compared, since the 251 characters of the number do not fit in an
  // 80-column row.
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,5555")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, "ATDT9," + fits + "\r")) << modem->text();
  EXPECT_TRUE(modem->waitForNote("dial")) << ::testing::PrintToString(modem->notes());
  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, "ATH0\r"));
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  ASSERT_TRUE(waitForExit(s.program).has_value());
}
