// Incoming calls on the in-memory host: the modem's bytes arrive at a given
// tick (as the port's notice would hand them over inside a wait), and the
// simulated clock shows the rings stopping after 8 seconds without waiting.
#include "console/waits.h"
#include "dialer/browse_loop.h"
#include "dialer/listening.h"
#include "dialer/screen.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>

using namespace dialer;

namespace {

const std::string CALL = "RING\r\n\r\nDATE = 1224\r\nTIME = 1915\r\nNMBR = 2125550147\r\n"
                         "NAME = DOE JOHN\r\n\r\n";

struct ListeningTest : ::testing::Test {
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());
  std::map<std::uint32_t, std::string> bytesAt; // the modem's bytes by tick
  std::map<std::uint32_t, std::string> barAt;   // row 20 as it was at a tick
  std::map<std::uint32_t, std::string> statusAt;

  void SetUp() override {
    memhost::reset();
    storeCallerBook(d.dir);
    d.dir.windowNext = drawWindow(d, 1);
    showFileName(d);
  }
  void TearDown() override { stopListening(d); }

  // A hook that plays the modem and looks at the screen at the given ticks.
  void playModem() {
    console::addTickHook([this] {
      std::uint32_t now = console::tickCount();
      if (auto it = bytesAt.find(now); it != bytesAt.end())
        hearModemBytes(d, it->second);
      if (barAt.count(now))
        barAt[now] = screenText(20, 3, 76);
      if (statusAt.count(now))
        statusAt[now] = screenText(15, 19, 34);
    });
  }
  void lookAt(std::initializer_list<std::uint32_t> ticks) {
    for (auto t : ticks)
      barAt[t] = statusAt[t] = "";
  }
};

// The dialled line's columns: name in 4-25, number right-aligned in 29-42.
std::string incoming(std::string name, const std::string &number) {
  name.resize(22, ' ');
  return "in " + name + "   " + std::string(14 - number.size(), ' ') + number +
         "   12-24-2026   19:15:00   zam";
}

std::string bar(std::string_view text) {
  std::string row = "       " + std::string(text);
  row.resize(76, ' ');
  return row;
}

} // namespace

TEST_F(ListeningTest, ACallInBrowseHighlightsTheRecordAndTheKeyThatClearsTheBarDoesNothingElse) {
  bytesAt[5] = CALL;
  lookAt({4, 20});
  playModem();
  memhost::pushKeyAt(30, 'n'); // would jump to "Name 0" but only clears the bar
  memhost::pushKeyAt(40, key::F10);
  browseLoop(d);

  EXPECT_EQ(barAt[4].substr(7, 8), "Name 0  ");
  EXPECT_EQ(barAt[20], bar("Call from  Doe John   2125550147  \xFE  Press Any Key"));
  EXPECT_EQ(statusAt[20], statusAt[4]) << "the browse window keeps the directory name";
  EXPECT_EQ(d.dir.currentSlot, JOHN_SLOT);
  EXPECT_EQ(screenText(20, 4, 14), "JD    Doe John");
  EXPECT_TRUE(memhost::tones().empty());
  EXPECT_EQ(memhost::keysLeft(), 0u);
}

TEST_F(ListeningTest, TheBarGoesWhenNoRingCameFor8Seconds) {
  // RING every 5 s (91 ticks) keeps the call; 146 ticks after the last one
  // the rings have stopped.
  bytesAt[5] = CALL;
  bytesAt[96] = "RING\r\n";
  bytesAt[187] = "RING\r\n";
  lookAt({100, 300, 332, 334});
  playModem();
  memhost::pushKeyAt(400, key::F10);
  browseLoop(d);

  const std::string shown = bar("Call from  Doe John   2125550147  \xFE  Press Any Key");
  EXPECT_EQ(barAt[100], shown);
  EXPECT_EQ(barAt[300], shown);
  EXPECT_EQ(barAt[332], shown);
  EXPECT_EQ(barAt[334].substr(1, 14), "JD    Doe John") << barAt[334];
  EXPECT_EQ(d.dir.currentSlot, JOHN_SLOT);
  EXPECT_FALSE(d.listener.call.ringing);
  EXPECT_FALSE(d.listener.ringTimer.has_value()) << "no timer left to wake the waits";
}

TEST_F(ListeningTest, OutsideTheBrowseWindowTheCallerShowsOnTheStatusRowUntilTheRingsStop) {
  std::string fileName = screenText(15, 19, 34);
  auto window = std::vector<std::uint16_t>(platform::screenWords().begin() + 15 * 80,
                                           platform::screenWords().begin() + 24 * 80);
  hearModemBytes(d, "RING\r\n\r\nNMBR = P\r\n\r\n");
  EXPECT_EQ(screenText(15, 19, 34), "Call from Private Number          ");
  EXPECT_EQ(std::vector<std::uint16_t>(platform::screenWords().begin() + 15 * 80,
                                       platform::screenWords().begin() + 24 * 80),
            window)
      << "the window does not move";
  memhost::advanceTicks(RINGS_STOPPED_TICKS - 1);
  EXPECT_EQ(screenText(15, 19, 34), "Call from Private Number          ");
  memhost::advanceTicks(1);
  EXPECT_EQ(screenText(15, 19, 34), fileName);

  // A mode that ends first takes it off at once.
  hearModemBytes(d, "RING\r\nNMBR=2125550147\r\n\r\n");
  EXPECT_EQ(screenText(15, 19, 34), "Call from Doe John  2125550147    ");
  endCallerStatus(d);
  EXPECT_EQ(screenText(15, 19, 34), fileName);
}

TEST_F(ListeningTest, EachCallIsLoggedOnceAsIncomingThroughTheLogTypeFilter) {
  d.config.logCalls = -1;
  memhost::setLocalTime(2026, 12, 24, 19, 15, 0);
  struct Case {
    const char *logType;
    std::string bytes;
    bool logged;
    std::string line;
  } cases[] = {
      {"Both", CALL + "RING\r\nRING\r\n", true, incoming("Doe John", "2125550147")},
      {"LDst", "RING\r\nNMBR = 3125550100\r\nNAME = ACME\r\n\r\n", true,
       incoming("ACME", "3125550100")},
      {"Loc.", CALL, false, ""},
      {"Both", "RING\r\nNMBR = P\r\n\r\n", true, incoming("", "P")},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.logType);
    std::filesystem::remove(d.logPath);
    d.config.logType = c.logType;
    hearModemBytes(d, c.bytes);
    memhost::advanceTicks(RINGS_STOPPED_TICKS);
    std::ifstream in(d.logPath, std::ios::binary);
    std::string log{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(log, c.logged ? c.line + "\r\n" : "");
  }
}

TEST_F(ListeningTest, ASecondCallerWhileTheBarShowsTakesItOverAndIsLoggedToo) {
  d.config.logCalls = -1;
  d.config.logType = "Both";
  memhost::setLocalTime(2026, 12, 24, 19, 15, 0);
  // The second caller comes 2 s after the first, long before its rings stop.
  bytesAt[5] = CALL;
  bytesAt[40] = "RING\r\n\r\nNMBR = 3125550100\r\nNAME = ACME\r\n\r\n";
  lookAt({30, 60});
  playModem();
  memhost::pushKeyAt(80, 'x');
  memhost::pushKeyAt(90, key::F10);
  browseLoop(d);
  EXPECT_EQ(barAt[30], bar("Call from  Doe John   2125550147  \xFE  Press Any Key"));
  EXPECT_EQ(barAt[60], bar("Call from  ACME   3125550100  \xFE  Press Any Key"));
  EXPECT_EQ(d.dir.currentSlot, JOHN_SLOT) << "no record for ACME: the window stays";
  std::ifstream in(d.logPath, std::ios::binary);
  std::string log{std::istreambuf_iterator<char>(in), {}};
  EXPECT_EQ(log,
            incoming("Doe John", "2125550147") + "\r\n" + incoming("ACME", "3125550100") + "\r\n");
}

// With a home country the caller's E.164 number finds the record written in
// the national form, and not the one that only ends in the same digits.
TEST_F(ListeningTest, WithAHomeCountryAnE164CallerNamesTheNationalRecord) {
  storeRecord(d.dir, 4 + 2, entry("HH", "Hamburg Office", "040 1234567"));
  storeRecord(d.dir, 4 + 3, entry("BB", "Berlin Office", "030 1234567"));
  d.homeCountry = directory::HomeCountry{"DE"};
  hearModemBytes(d, "RING\r\nNMBR=+49301234567\r\n\r\n");
  EXPECT_EQ(screenText(15, 19, 34), "Call from Berlin Off  +49301234567");
  EXPECT_EQ(d.listener.callerSlot, 4 + 3);
  memhost::advanceTicks(RINGS_STOPPED_TICKS);

  // Without one, neither: the digit rule knows no trunk prefix.
  d.homeCountry = {};
  hearModemBytes(d, "RING\r\nNMBR=+49301234567\r\n\r\n");
  EXPECT_FALSE(d.listener.callerSlot.has_value());
  EXPECT_EQ(screenText(15, 19, 34), "Call from +49301234567            ");
}
