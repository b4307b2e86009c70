// A caller of ZAM.BLK refused: the modem (a pseudo-terminal on COM1) gets
// ATH1 at once and ATH0 about half a second later, nothing on the screen
// moves but the status row's "Blocked NUMBER" for a few seconds, and the log
// gets one line marked bl. The clock is the in-memory host's.
#include "base/file_helpers.h"
#include "console/waits.h"
#include "dialer/blocked_call.h"
#include "dialer/browse_loop.h"
#include "dialer/listening.h"
#include "dialer/modem_port.h"
#include "dialer/screen.h"
#include "dialer/status_notice.h"
#include "serial/host_uart.h"
#include "test_support.h"
#include "tests/support/line_pty.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace dialer;

namespace {

namespace fs = std::filesystem;

// One ring, then the caller's fields. The name is sent as DOE JOHN, but the caller book has a
// record for this number, so the tests expect that record's "Doe John" in the log.
const std::string BLOCKED_CALL = "RING\r\n\r\nDATE = 1224\r\nTIME = 1915\r\nNMBR = 2125550147\r\n"
                                 "NAME = DOE JOHN\r\n\r\n";
// There is no DATE or TIME here. ACME is shown and logged just as the modem sent it.
const std::string OTHER_CALL = "RING\r\n\r\nNMBR = 3125550100\r\nNAME = ACME\r\n\r\n";

// The pseudo-terminal plays the modem: the dialer opens its slave side through a COM1 link in the
// temporary folder, and the test reads what was sent from the other side. Incoming bytes do not
// take that way; the tests hand them to hearModemBytes.
struct BlockedCallTest : ::testing::Test {
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());
  test_support::Pty pty;
  std::string fileName;

  void SetUp() override {
    memhost::reset();
    ASSERT_TRUE(pty.ok());
    fs::create_symlink(pty.slavePath, fs::path(tmp.dir()) / "COM1");
    serial::hostSerialDevice().setLinkDirectory(tmp.dir());
    storeCallerBook(d.dir);
    d.dir.windowNext = drawWindow(d, 1);
    showFileName(d);
    // The field is saved while no notice is up. The tests compare with it later to see that a
    // notice has gone and the file name is back.
    fileName = screenText(15, 19, 34);
    d.config.logCalls = -1;
    d.config.logType = "Both";
    // The same moment is written out in logLine, so the two must be changed together.
    memhost::setLocalTime(2026, 12, 24, 19, 15, 0);
  }
  // Listening stops before the port it uses is closed. The serial device is shared by the whole
  // program, so the link directory is cleared for the next test.
  void TearDown() override {
    stopListening(d);
    closePort();
    serial::hostSerialDevice().setLinkDirectory("");
  }

  void writeBlocklist(const std::string &text) {
    // The stream is a temporary that closes at the end of the statement, so the new text is in the
    // file before the next call is heard.
    std::ofstream(tmp.dir() + "ZAM.BLK", std::ios::binary) << text;
  }
  void listen() {
    // A failed ASSERT leaves only this helper, and the test body would run on.
    ASSERT_TRUE(openPort({1, 9600, platform::LineFormat::EightNone}));
    startListening(d);
  }
  // What the modem has received until now.
  std::string modemGot(std::size_t want = 64) {
    // Tests ask for 5 bytes when they expect one command, as "ATH1" and its CR make 5. The default
    // of 64 leaves room for anything unexpected when nothing should have come.
    auto bytes = pty.receive(want, std::chrono::milliseconds(300));
    return std::string(bytes.begin(), bytes.end());
  }
  // A log that does not exist reads as an empty string, which the cases without logging rely on.
  std::string log() {
    std::ifstream in(d.logPath, std::ios::binary);
    return std::string{std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::uint16_t> windowCells() {
    auto w = platform::screenWords();
    // Rows are counted from 1 in screenText but from 0 here: 15 * 80 is the first cell of row 16,
    // just below the status row. Each word holds character and colour, so a moved highlight shows
    // as well.
    return {w.begin() + 15 * 80, w.begin() + 25 * 80};
  }
};

// The name is cut or filled to 22 characters and the number set right in 14: 2125550147 gets 4
// blanks before it. A number longer than 14 would make the unsigned subtraction wrap round.
std::string logLine(const std::string &mark, std::string name, const std::string &number) {
  name.resize(22, ' ');
  return mark + " " + name + "   " + std::string(14 - number.size(), ' ') + number +
         "   12-24-2026   19:15:00   zam\r\n";
}

} // namespace

TEST_F(BlockedCallTest, TheModemGoesOffHookAndBackAndOnlyTheStatusRowSaysIt) {
  writeBlocklist("# nuisance\n+1 212 555-0147\n");
  listen();
  auto before = windowCells();
  hearModemBytes(d, BLOCKED_CALL);
  EXPECT_EQ(modemGot(5), "ATH1\r");
  EXPECT_EQ(screenText(15, 19, 34), "Blocked 2125550147                ");
  EXPECT_EQ(windowCells(), before) << "no bar, no highlight";
  EXPECT_EQ(d.dir.currentSlot, 4);
  EXPECT_FALSE(d.listener.caller.has_value());

  // One tick short of the time nothing may be sent, and the next tick must bring ATH0, so the
  // delay is fixed to the tick.
  memhost::advanceTicks(BLOCKED_HANG_UP_TICKS - 1);
  EXPECT_EQ(modemGot(), "") << "still off hook";
  memhost::advanceTicks(1);
  EXPECT_EQ(modemGot(5), "ATH0\r");
  EXPECT_LT(BLOCKED_HANG_UP_TICKS * platform::TICK_SECONDS, 1.0) << "on hook within a second";

  // Rings that still come belong to the refused call: nothing shows.
  hearModemBytes(d, "RING\r\n");
  EXPECT_EQ(screenText(15, 19, 34).substr(0, 8), "Blocked ");
  memhost::advanceTicks(NOTICE_TICKS);
  EXPECT_EQ(screenText(15, 19, 34), fileName);
  EXPECT_EQ(log(), logLine("bl", "Doe John", "2125550147")) << "logged once, the record's name";
  EXPECT_EQ(modemGot(), "");
}

// The log type and the switch decide about the log line alone. The call is refused in all three
// cases.
TEST_F(BlockedCallTest, TheLogTypeAppliesAndLoggingOffLogsNothing) {
  writeBlocklist("private\n");
  listen();
  struct Case {
    const char *logType;
    bool logging;
    std::string line;
  } cases[] = {
      {"Both", true, logLine("bl", "", "P")},
      {"LDst", true, ""}, // "P" is no long-distance number
      {"Both", false, ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.logType);
    // Each case starts without a log, so the text read at its end is its own line or nothing.
    fs::remove(d.logPath);
    d.config.logType = c.logType;
    d.config.logCalls = c.logging ? -1 : 0;
    hearModemBytes(d, "RING\r\n\r\nNMBR = P\r\n\r\n");
    EXPECT_EQ(modemGot(5), "ATH1\r");
    // This wait also lets the call end, so that the next case's RING begins a new one.
    memhost::advanceTicks(RINGS_STOPPED_TICKS);
    EXPECT_EQ(modemGot(5), "ATH0\r");
    EXPECT_EQ(log(), c.line);
  }
}

TEST_F(BlockedCallTest, ACallerNotBlockedRightAfterABlockedOneIsShownAndTheFileIsReadAgain) {
  writeBlocklist("2125550147\n");
  listen();
  hearModemBytes(d, BLOCKED_CALL);
  EXPECT_EQ(modemGot(5), "ATH1\r");
  // A second caller within the first's rings is a call of its own.
  hearModemBytes(d, OTHER_CALL);
  EXPECT_EQ(screenText(15, 19, 34), "Call from ACME  3125550100        ");
  ASSERT_TRUE(d.listener.caller.has_value());
  EXPECT_EQ(d.listener.caller->number, "3125550100");
  // The second caller does not cancel the hang-up under way: the ATH0 owed to the first call still
  // comes.
  memhost::advanceTicks(BLOCKED_HANG_UP_TICKS);
  EXPECT_EQ(modemGot(5), "ATH0\r");
  memhost::advanceTicks(RINGS_STOPPED_TICKS);
  EXPECT_EQ(screenText(15, 19, 34), fileName);

  // ZAM.BLK changed: the next call is read against its new text.
  writeBlocklist("2125550147\n3125550100\n");
  hearModemBytes(d, OTHER_CALL);
  EXPECT_EQ(modemGot(5), "ATH1\r");
  EXPECT_EQ(screenText(15, 19, 34), "Blocked 3125550100                ");
  memhost::advanceTicks(RINGS_STOPPED_TICKS);
  EXPECT_EQ(modemGot(5), "ATH0\r");
  // With an empty list the number refused at the start of the test gets through, and the modem is
  // sent nothing.
  writeBlocklist("");
  hearModemBytes(d, BLOCKED_CALL);
  EXPECT_EQ(modemGot(), "");
  EXPECT_EQ(screenText(15, 19, 34), "Call from Doe John  2125550147    ");
  // Four calls give four lines in the order they came, marked bl or in by the list as it stood at
  // each call.
  EXPECT_EQ(log(), logLine("bl", "Doe John", "2125550147") + logLine("in", "ACME", "3125550100") +
                       logLine("bl", "ACME", "3125550100") +
                       logLine("in", "Doe John", "2125550147"));
}

TEST_F(BlockedCallTest, ALineNotUnderstoodIsSaidOnceAndSkipped) {
  writeBlocklist("2125550147\nblock them all\n");
  listen();
  // The notice comes from the start of listening, before any call, so the list has to be written
  // before listen().
  EXPECT_EQ(screenText(15, 19, 34), "ZAM.BLK: line 2 skipped           ");
  memhost::advanceTicks(NOTICE_TICKS);
  EXPECT_EQ(screenText(15, 19, 34), fileName);
  hearModemBytes(d, BLOCKED_CALL);
  EXPECT_EQ(modemGot(5), "ATH1\r") << "the lines it could read still block";
  EXPECT_EQ(screenText(15, 19, 34), "Blocked 2125550147                ");
  memhost::advanceTicks(RINGS_STOPPED_TICKS);
  hearModemBytes(d, BLOCKED_CALL);
  EXPECT_EQ(screenText(15, 19, 34), "Blocked 2125550147                ")
      << "the same text is not said again";
}

TEST_F(BlockedCallTest, InTheBrowseWindowABlockedCallDisturbsNothing) {
  writeBlocklist("2125550147\n");
  listen();
  std::string statusAt10, barAt10;
  // browseLoop keeps control until F10, so the call and the readings are made from a tick hook:
  // the call at tick 5, the look at the screen at tick 10, before the d at tick 20 moves the bar.
  console::addTickHook([&] {
    if (console::tickCount() == 5)
      hearModemBytes(d, BLOCKED_CALL);
    if (console::tickCount() == 10) {
      statusAt10 = screenText(15, 19, 34);
      barAt10 = screenText(20, 3, 76);
    }
  });
  memhost::pushKeyAt(20, 'd'); // the letter jump still jumps
  // F10 comes late enough for the notice to run out and for ATH0 to be sent, both of which are
  // checked after the loop.
  memhost::pushKeyAt(120, key::F10);
  browseLoop(d);
  EXPECT_EQ(statusAt10, "Blocked 2125550147                ");
  EXPECT_EQ(barAt10, " " + std::string(recordText(d.dir, 4)) + " ") << "no bar";
  EXPECT_EQ(d.dir.currentSlot, JOHN_SLOT) << "d jumped to Doe John";
  EXPECT_EQ(screenText(15, 19, 34), fileName) << "the notice's time is over";
  EXPECT_EQ(modemGot(10), "ATH1\rATH0\r");
}
