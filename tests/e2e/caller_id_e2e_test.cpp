// Incoming calls through the real zamn, with the stand-in ringing on COM1.
#include "tests/e2e/modem_fixture.h"

#include <fcntl.h>
#include <regex>
#include <sys/file.h>
#include <unistd.h>

using namespace e2e;

namespace {

// The name comes from the matching record and the number stays as the modem sent it, so the
// record's 1-212-555-0147 does not appear here.
const std::string CALL_BAR = "Call from  John Doe   2125550147  \u25A0  Press Any Key";

// The init string decides whether the dialer listens: with AT+VCID=1 the port is held from the
// start, with ATM1 it stays closed until a call is dialled. The tests below read the calls back
// from ZAM.LOG.
config::ConfigRecord listeningConfig(const std::string &init = " AT+VCID=1") {
  auto r = modemConfig();
  r.logCalls = -1;
  r.initString = init;
  return r;
}

struct CallerIdE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<ModemStandIn> modem;

  void SetUp() override {
    // John Doe is the ninth record: the window has to move to show him.
    std::string records;
    const char *names[] = {"Alice Brown", "Bob Brown", "Carol Cole", "Dan Dale",
                           "Eve East",    "Fay Fox",   "Gus Gray",   "Hal Hill"};
    // Fillers numbered 555-0110 (k = 0) to 555-0117 (k = 7), none of which can be taken for the
    // 555-0147 that rings.
    for (int k = 0; k < 8; ++k)
      records += directoryRecord("X", names[k], "555-01" + std::to_string(10 + k)) + "\r\n";
    // Stored with hyphens and a leading 1, while the calls bring 2125550147 or +12125550147: the
    // lookup has to see past the punctuation and the country code.
    records += directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n";
    records += directoryRecord("KK", "Kim Kay", "555-0199") + "\r\n";
    install.writeFile("ZAM.DIR", records);
  }

  // The dialer on the browse window, its init string through to the modem.
  DialerSession start(const config::ConfigRecord &config, const std::string &initTail,
                      const std::vector<std::string> &modemOptions = {}) {
    writeConfig(install, config);
    modem = std::make_unique<ModemStandIn>(install.path.string(), "COM1", modemOptions);
    auto s = browseDialer(install);
    EXPECT_TRUE(modemEndsWith(s, *modem, initTail)) << modem->text();
    return s;
  }

  // Whether a program holds the port's device (the driver locks it while open).
  bool portHeld() {
    // canonical() follows the COM1 link to the device and throws if there is none, so call this
    // only while the port exists. O_NOCTTY keeps the test from gaining a controlling terminal, and
    // O_NONBLOCK keeps the open from waiting for a carrier.
    int fd = ::open(std::filesystem::canonical(install.file("COM1")).c_str(),
                    O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
      return false;
    // LOCK_NB makes flock fail at once when another open of the device has the lock. If it
    // succeeds instead, the close below drops the lock again, so the probe leaves nothing held.
    bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
  }
};

TEST_F(CallerIdE2E, ARingShowsTheRecordAndTheBarUntilAKeyWhichDoesNothingElse) {
  auto s = start(listeningConfig(), "AT+VCID=1\r");
  EXPECT_TRUE(portHeld()) << "listening keeps the port open from the start";
  std::string fileRow = s.text(15);
  modem->command("ring 2125550147 DOE JOHN");
  ASSERT_TRUE(s.waitFor(20, CALL_BAR)) << s.dump();
  // The window moved to put John Doe on the bar, as a letter jump does.
  EXPECT_NE(s.text(19).find("Hal Hill"), std::string::npos) << s.dump();
  EXPECT_NE(s.text(21).find("Kim Kay"), std::string::npos) << s.dump();
  EXPECT_EQ(s.text(15), fileRow) << "the status row is left alone in the browse window";

  // The key clears the bar and does nothing else: no jump to Alice.
  sendKeys(s.program, "a");
  // Waiting for the bar to go is not enough: the settle after it gives a jump wrongly caused by
  // the "a" time to be drawn before the row is checked.
  ASSERT_TRUE(waitUntil(s.program, [&](const PtyProgram &) {
    return s.text(20).find("Call from") == std::string::npos;
  })) << s.dump();
  settle(s.program);
  EXPECT_NE(s.text(20).find("John Doe"), std::string::npos) << s.dump();
  EXPECT_NE(s.text(20).find("1-212-555-0147"), std::string::npos) << s.dump();

  // The next key is a key again, and Enter dials through the open port.
  sendKeys(s.program, keys::enter);
  // The record's 1-212-555-0147 is dialled as 9,555-0147: the 1-212- is dropped and the 9, put in
  // front.
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0147")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, *modem, "ATDT9,555-0147\r")) << modem->text();
  settle(s.program);
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, *modem, "ATH0\r"));
  ASSERT_TRUE(s.waitFor(15, "View"));
  settle(s.program);
  EXPECT_TRUE(portHeld()) << "the hang-up leaves the port open for the next call";
  modem->command("stop");
  ASSERT_TRUE(exitDialer(s).has_value());
  EXPECT_FALSE(portHeld()) << "the port is let go at the end";
  // ATZ straight after the hang-up's ATH0 shows that leaving the dialer resets the modem and sends
  // nothing else in between.
  EXPECT_TRUE(modemEndsWith(s, *modem, "ATH0\rATZ\r")) << modem->text();

  // One incoming line for the call (not one per ring), in the dialled
  // line's columns, then the dialled call.
  std::string log = install.readFile("ZAM.LOG");
  // The first two lines may hold anything. The name fills 22 columns (8 letters and 14 blanks) and
  // the number is right-aligned in 14 (4 + 10 and 6 + 8). An incoming call has "in " where a
  // dialled one has three blanks. regex_match takes the whole file, so an extra line for a second
  // ring would fail.
  std::regex lines("(?:.*\r\n){2}"
                   "in John Doe" +
                   std::string(14, ' ') + "   " + "    2125550147" +
                   "   \\d\\d-\\d\\d-\\d{4}   \\d\\d:\\d\\d:\\d\\d   zam\r\n"
                   "   John Doe" +
                   std::string(14, ' ') + "   " + "      555-0147" +
                   "   \\d\\d-\\d\\d-\\d{4}   \\d\\d:\\d\\d:\\d\\d   zam\r\n");
  EXPECT_TRUE(std::regex_match(log, lines)) << log;
}

TEST_F(CallerIdE2E, ACallDuringTheEditorShowsOnTheStatusRowUntilTheEditorEnds) {
  auto s = start(listeningConfig(), "AT+VCID=1\r");
  sendKeys(s.program, keys::xterm(keys::Key::F7));
  ASSERT_TRUE(s.waitFor(15, "Edit")) << s.dump();
  settle(s.program);
  typeText(s, "Z");
  // The typed letter must be on the screen before the row is copied, or the later comparison would
  // blame the call for the change.
  ASSERT_TRUE(waitUntil(s.program, [&](const PtyProgram &) { return s.textAt(20, 4, 1) == "Z"; }))
      << s.dump();
  settle(s.program);
  std::string editRow = s.text(20);

  // No name is sent this time, so John Doe can come only from looking up the number.
  modem->command("ring 2125550147");
  ASSERT_TRUE(s.waitFor(15, "Call from John Doe  2125550147")) << s.dump();
  // The text is 30 characters and the field 34: the four blanks show that what stood there before
  // is wiped.
  EXPECT_EQ(s.textAt(15, 19, 34), "Call from John Doe  2125550147    ");
  EXPECT_EQ(s.text(20), editRow) << "the editor is not disturbed";
  EXPECT_TRUE(s.waitFor(15, "Edit"));

  // The editor goes on with its keys; Esc ends it, and the name comes back.
  typeText(s, "Y");
  // The Y lands beside the Z, so the call neither swallowed a key nor moved the cursor.
  EXPECT_TRUE(waitUntil(s.program, [&](const PtyProgram &) { return s.textAt(20, 4, 2) == "ZY"; }))
      << s.dump();
  sendKeys(s.program, keys::escape);
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  EXPECT_EQ(s.text(15).find("Call from"), std::string::npos) << s.dump();
  EXPECT_NE(s.text(15).find("zam.dir"), std::string::npos) << s.dump();
  EXPECT_EQ(s.text(20).find("Call from"), std::string::npos) << "no bar after the editor";
  modem->command("stop");
}

TEST_F(CallerIdE2E, WithheldAndUnknownCallersAndTheCellularFormat) {
  struct Case {
    const char *what;
    std::string init, initTail, ring, bar;
  } cases[] = {
      {"withheld", " AT+VCID=1", "AT+VCID=1\r", "ring private",
       "Call from  Private Number  \u25A0  Press Any Key"},
      {"not in the directory, the network's name", " AT#CID=1", "AT#CID=1\r",
       "ring 3125550100 ACME CORP", "Call from  ACME CORP   3125550100  \u25A0  Press Any Key"},
      {"+CLIP", " AT+CLIP=1", "AT+CLIP=1\r", "ring +12125550147 John",
       "Call from  John Doe   +12125550147  \u25A0  Press Any Key"},
      {"+CLIP withheld", " AT+CLIP=1", "AT+CLIP=1\r", "ring private",
       "Call from  Private Number  \u25A0  Press Any Key"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    auto s = start(listeningConfig(c.init), c.initTail);
    // Rows 17 and 23 lie above and below the bar's row 20, so they change if the window moves but
    // not when the bar is drawn.
    std::string window = s.text(17) + s.text(23);
    modem->command(c.ring);
    ASSERT_TRUE(s.waitFor(20, c.bar)) << s.dump();
    if (c.bar.find("John") == std::string::npos) {
      EXPECT_EQ(s.text(17) + s.text(23), window) << "no record found: the window stays";
    }
    modem->command("stop");
    sendKeys(s.program, "x");
    EXPECT_TRUE(waitUntil(s.program, [&](const PtyProgram &) {
      return s.text(20).find("Call from") == std::string::npos;
    })) << s.dump();
    settle(s.program);
    ASSERT_TRUE(exitDialer(s).has_value());
    modem.reset();
  }
}

TEST_F(CallerIdE2E, WithoutACallerIdCommandNothingListens) {
  auto s = start(listeningConfig(" ATM1"), "ATM1\r");
  settle(s.program);
  EXPECT_FALSE(portHeld()) << "without caller ID the port is opened only to dial";
  std::string screen = s.dump();
  modem->command("ring 2125550147");
  // The note proves the ring was handled. Without it, an unchanged screen could just mean that the
  // call had not come yet.
  ASSERT_TRUE(modem->waitForNote("ring 2125550147 (no caller ID asked)"));
  settle(s.program, Milliseconds(300));
  EXPECT_EQ(s.dump(), screen);
  ASSERT_TRUE(exitDialer(s).has_value());
  EXPECT_EQ(install.readFile("ZAM.LOG").find("in "), std::string::npos);
}

// The letters inside a caller ID command are no dial, hang-up or reset: the
// modem answers it and places no call.
TEST_F(CallerIdE2E, NoCallerIdCommandPlacesACall) {
  std::string calls = install.file("calls");
  for (const char *init : {" AT+VCID=1", " AT#CID=1", " AT%CCID=1", " AT+CLIP=1"}) {
    SCOPED_TRACE(init);
    auto s = start(listeningConfig(init), std::string(init + 1) + "\r",
                   {"--dial-command", "echo \"$ZAM_NUMBER\" >> " + calls});
    settle(s.program, Milliseconds(300));
    ASSERT_TRUE(exitDialer(s).has_value());
    modem.reset(); // ended, so its log is whole
    EXPECT_FALSE(std::filesystem::exists(calls)) << install.readFile("calls");
    for (const std::string &note : ModemStandIn::notesIn(install.file("modem.log")))
      EXPECT_NE(note.rfind("dial", 0), 0u) << note;
  }
}

// A record's name is shown and logged as the book has it (CP437 0x81 is
// "\u00FC"); only what comes from the line is made printable.
TEST_F(CallerIdE2E, ARecordsNameKeepsItsLettersOnTheBarTheStatusRowAndInTheLog) {
  install.writeFile("ZAM.DIR", directoryRecord("MJ", "M\x81ller, J\x81rgen", "555-0177") + "\r\n" +
                                   directoryRecord("KK", "Kim Kay", "555-0199") + "\r\n");
  auto s = start(listeningConfig(), "AT+VCID=1\r");
  modem->command("ring 5550177 M\\xfcLLER");
  ASSERT_TRUE(s.waitFor(20, "Call from  M\u00FCller, J\u00FCrgen   5550177  \u25A0  Press Any Key"))
      << s.dump();
  sendKeys(s.program, "x");
  ASSERT_TRUE(waitUntil(s.program, [&](const PtyProgram &) {
    return s.text(20).find("Call from") == std::string::npos;
  })) << s.dump();
  modem->command("stop");
  ASSERT_TRUE(exitDialer(s).has_value());
  std::string log = install.readFile("ZAM.LOG");
  EXPECT_NE(log.find("in M\x81ller, J\x81rgen   "), std::string::npos) << log;

  // In the editor the caller goes on the status row, with the same name.
  auto e = start(listeningConfig(), "AT+VCID=1\r");
  sendKeys(e.program, keys::xterm(keys::Key::F7));
  ASSERT_TRUE(e.waitFor(15, "Edit")) << e.dump();
  settle(e.program);
  modem->command("ring 5550177");
  ASSERT_TRUE(e.waitFor(15, "Call from M\u00FCller, J\u00FCrgen  5550177")) << e.dump();
  modem->command("stop");
}

TEST_F(CallerIdE2E, HostileLinesNeverReachTheTerminal) {
  auto s = start(listeningConfig(), "AT+VCID=1\r");
  std::string longNumber(500, '7');
  modem->command("raw \\x00\\x01\\x1b[2J\\x1b]0;owned\\x07RING\\r\\n" + std::string(300, 'R') +
                 "\\r\\nNMBR = " + longNumber + "\\r\\n\\xff\\xfe\\x13\\x11\\r\\n");
  modem->command("raw RING\\r\\n" + std::string(50, 'x') + "RING\\r\\nRING\\r\\nRING\\r\\n");
  modem->command("raw NMBR=555\\x1b[31m0147\\r\\nNAME = \\x1b[2J\\x07EVIL\\r\\n\\r\\n");
  // ESC and BEL each become one question mark and the printable rest stays: ESC[2J BEL EVIL shows
  // as ?[2J?EVIL. The call is still recognised after the noise, with or without blanks around the
  // equals sign.
  ASSERT_TRUE(s.waitFor(20, "Call from  ?[2J?EVIL   555?[31m0147  \u25A0  Press Any Key"))
      << s.dump() << ::testing::PrintToString(modem->notes());
  EXPECT_EQ(e2e::bellCount(s.program), 0);
  EXPECT_NE(s.text(16).find("\u2500"), std::string::npos) << "the screen was not cleared";
  sendKeys(s.program, "x");
  ASSERT_TRUE(s.waitFor(15, "View"));
  ASSERT_TRUE(exitDialer(s).has_value());
  std::string log = install.readFile("ZAM.LOG");
  EXPECT_NE(log.find("in ?[2J?EVIL"), std::string::npos) << log;
  // Where char is signed, bytes from 0x80 up are negative and fail the lower bound; where it is
  // unsigned they fail the upper one. DEL (0x7F) fails too.
  for (char c : log)
    EXPECT_TRUE(c == '\r' || c == '\n' || (c >= 0x20 && c < 0x7F)) << int(c);
}

} // namespace

namespace {

// A +CLIP line whose quote is never closed says nothing of the caller: no
// bar, no log line; the next call shows as usual.
TEST_F(CallerIdE2E, AClipLineWithAQuoteLeftOpenShowsNothing) {
  auto s = start(listeningConfig(" AT+CLIP=1"), "AT+CLIP=1\r");
  settle(s.program);
  std::string screen = s.dump();
  modem->command("raw \\r\\nRING\\r\\n\\r\\n+CLIP: \"2125550147,129,,,NO CLOSE\\r\\n");
  ASSERT_TRUE(modem->waitForNote("raw"));
  settle(s.program, Milliseconds(500));
  EXPECT_EQ(s.text(20).find("Call from"), std::string::npos) << s.dump();
  EXPECT_EQ(s.dump().find("NO CLOSE"), std::string::npos) << s.dump();
  modem->command("stop");
  modem->command("ring 3125550100 ACME CORP");
  ASSERT_TRUE(s.waitFor(20, "Call from  ACME CORP   3125550100  \u25A0  Press Any Key"))
      << s.dump();
  modem->command("stop");
  sendKeys(s.program, "x");
  ASSERT_TRUE(s.waitFor(15, "View"));
  ASSERT_TRUE(exitDialer(s).has_value());
  EXPECT_EQ(install.readFile("ZAM.LOG").find("129"), std::string::npos)
      << install.readFile("ZAM.LOG");
}

} // namespace

namespace {

// One XOFF from the line (noise, or a modem's byte while the port is kept
// open for caller ID) holds the driver's sending. A dial whose string does
// not go out is no dial: the message and the beep, no log line. Once the
// line has been quiet a while the XOFF no longer holds it.
TEST_F(CallerIdE2E, ADialTheLineDidNotTakeIsNoDialAndALoneXoffLapses) {
  auto s = start(listeningConfig(), "AT+VCID=1\r");
  settle(s.program);
  modem->command("raw \\x13");
  ASSERT_TRUE(modem->waitForNote("raw"));
  settle(s.program, Milliseconds(100));
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "COM1: Dial Not Sent  \u25A0  Press Any Key")) << s.dump();
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return bellCount(p) == 1; }));
  EXPECT_EQ(modem->text().find("ATDT"), std::string::npos) << modem->text();
  settle(s.program, Milliseconds(300));
  sendKeys(s.program, "x");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  // Quiet since the XOFF: the next dial goes out, and the one given up on
  // never follows it.
  settle(s.program, Milliseconds(3000));
  sendKeys(s.program, keys::enter);
  ASSERT_TRUE(s.waitFor(20, "Dialing  9,555-0110")) << s.dump();
  ASSERT_TRUE(modemEndsWith(s, *modem, "AT+VCID=1\rATDT9,555-0110\r")) << modem->text();
  settle(s.program, Milliseconds(150));
  sendKeys(s.program, " ");
  ASSERT_TRUE(modemEndsWith(s, *modem, "AT+VCID=1\rATDT9,555-0110\rATH0\r")) << modem->text();
  ASSERT_TRUE(s.waitFor(15, "View"));
  settle(s.program);
  ASSERT_TRUE(exitDialer(s).has_value());
  std::string log = install.readFile("ZAM.LOG");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 3) << "the header and one call\n" << log;
}

} // namespace
