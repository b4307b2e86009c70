// F8's calls view: ZAM.LOG read back newest first (bounded, whatever the
// log holds), its rules as tables, and the view on the in-memory screen:
// moving, the letter jump, Ins into the editor, F9 into ZAM.BLK, Esc back.
#include "console/waits.h"
#include "dialer/call_log.h"
#include "dialer/calls_view.h"
#include "dialer/recent_calls.h"
#include "dialer/screen.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

using namespace dialer;

namespace {

// Uses the program's own composer, so the reader is tested against the format that is really
// written. Only the minute varies, and no line end is added: the callers choose CR LF, LF or none.
std::string logLine(CallKind kind, const std::string &name, const std::string &number, int minute) {
  return composeCallLogLine(CallLogLine{kind, name, number, {2026, 12, 24, 19, minute, 0}, "zam"});
}

// Opened as binary so that line ends come back exactly as stored; the tests compare them. A file
// that cannot be opened reads as an empty string.
std::string readAll(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return std::string{std::istreambuf_iterator<char>(in), {}};
}

// Replaces the whole file. The stream is a temporary, so it is flushed and closed at the end of
// the statement, before any code under test opens the file.
void writeAll(const std::string &path, const std::string &text) {
  std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> numbersOf(const std::vector<CallLogLine> &calls) {
  std::vector<std::string> out;
  for (const auto &c : calls)
    out.push_back(c.number);
  return out;
}

} // namespace

// Mixes five good and damaged kinds of line with real calls: the two headers, a handwritten note,
// an overlong line and a call cut off after 40 characters. Each is passed over without losing the
// calls around it.
TEST(RecentCalls, NewestFirstPassingOverWhatIsNoCall) {
  TempDir tmp;
  std::string path = tmp.dir() + "ZAM.LOG";
  std::string text = std::string(LOG_HEADER_NAMES) + "\r\n" + std::string(LOG_HEADER_RULES) +
                     "\r\n" + logLine(CallKind::Dialled, "Doe John", "555-0147", 1) + "\r\n" +
                     "a note written by hand\r\n" +
                     logLine(CallKind::Incoming, "ACME", "3125550100", 2) + "\n" + // LF alone
                     std::string(5000, 'x') + "\r\n" + logLine(CallKind::Blocked, "", "P", 3) +
                     "\r\n" + logLine(CallKind::Incoming, "Cut", "2125550147", 4).substr(0, 40) +
                     "\r\n" + logLine(CallKind::Incoming, "Last", "O", 5); // no line end
  writeAll(path, text);
  auto calls = readRecentCalls(path);
  // The last line has no line end and still counts, and it comes first. The call named "Cut" is
  // missing because its line was shortened.
  EXPECT_EQ(numbersOf(calls), (std::vector<std::string>{"O", "P", "3125550100", "555-0147"}));
  EXPECT_EQ(calls[1].kind, CallKind::Blocked);
  EXPECT_EQ(calls[2].name, "ACME");
  EXPECT_EQ(calls[3].kind, CallKind::Dialled);

  // The limit counts calls, not lines: the cut line lies between "O" and "P" and takes up none of
  // the two places.
  EXPECT_EQ(numbersOf(readRecentCalls(path, 2)), (std::vector<std::string>{"O", "P"}));
  EXPECT_TRUE(readRecentCalls(tmp.dir() + "NONE.LOG").empty());
}

TEST(RecentCalls, AHugeLogKeepsItsLastCalls) {
  TempDir tmp;
  std::string path = tmp.dir() + "ZAM.LOG";
  std::string text;
  // The number carries the position, 1000000 + k, so the first and last entries show exactly which
  // part of the log was kept. The remainder by 60 keeps the minute valid.
  for (int k = 0; k < 25000; ++k)
    text += logLine(CallKind::Incoming, "N", std::to_string(1000000 + k), k % 60) + "\r\n";
  writeAll(path, text);
  auto calls = readRecentCalls(path);
  // An assertion that stops the test, because front() and back() on an empty list are undefined.
  ASSERT_EQ(calls.size(), RECENT_CALLS_LIMIT);
  EXPECT_EQ(calls.front().number, "1024999");
  // With the newest at k = 24999, the oldest call kept is the one at k = 25000 -
  // RECENT_CALLS_LIMIT.
  EXPECT_EQ(calls.back().number, std::to_string(1000000 + 25000 - RECENT_CALLS_LIMIT));
}

// A page is seven calls, clamped to the list: PgDn from 0 goes to 7, from 5 it would be 12 and
// stops at 9, and PgUp from 3 stops at 0. An empty list gives 0 for End, not -1.
TEST(CallsViewRules, MovingStopsAtTheEnds) {
  struct Case {
    KeyCode key;
    int current, count;
    // No value means the key is not a moving key and is left for other handling. That differs from
    // a move that stays put at an end, which returns the current index.
    std::optional<int> next;
  } cases[] = {
      {key::DOWN, 0, 10, 1},   {key::DOWN, 9, 10, 9}, {key::UP, 0, 10, 0},   {key::UP, 5, 10, 4},
      {key::PGDN, 0, 10, 7},   {key::PGDN, 5, 10, 9}, {key::PGUP, 9, 10, 2}, {key::PGUP, 3, 10, 0},
      {key::HOME, 7, 10, 0},   {key::END, 0, 10, 9},  {key::END, 0, 0, 0},   {key::DOWN, 0, 0, 0},
      {key::ENTER, 3, 10, {}}, {'a', 3, 10, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.key) + " at " + std::to_string(c.current));
    EXPECT_EQ(callAfterMove(c.key, c.current, c.count), c.next);
  }
}

TEST(CallsViewRules, RowsLetterJumpAndTheCallerOfALine) {
  std::vector<CallLogLine> calls = {
      {CallKind::Incoming, "", "P", {2026, 12, 24, 19, 5, 0}, "zam"},
      {CallKind::Blocked, "ACME CORP", "3125550100", {2026, 12, 24, 19, 4, 9}, "zam"},
      {CallKind::Dialled, "adams", "555-0147", {2026, 3, 7, 8, 0, 0}, "zam"},
      {CallKind::Incoming, "Anna", "O", {2026, 3, 7, 8, 0, 0}, "zam"},
  };
  // The number is set flush right to end at column 44, which is why the checks below cut the rows
  // there. "P" is shown as "Private", and the row keeps its full width of 74 even with an empty
  // name.
  EXPECT_EQ(callRowText(calls[1]),
            "bl   ACME CORP                    3125550100   12-24-2026   19:04:09      ");
  EXPECT_EQ(callRowText(calls[2]).substr(0, 44), "out  adams                          555-0147");
  EXPECT_EQ(callRowText(calls[0]).substr(0, 44), "in                                   Private");
  EXPECT_EQ(callRowText(calls[0]).size(), 74u);
  // The jump ignores case and takes the newest match: ACME CORP at 1 wins over adams at 2, and the
  // empty name at 0 is passed over.
  EXPECT_EQ(callForLetter(calls, 'A'), 1);
  EXPECT_EQ(callForLetter(calls, 'a'), 1);
  EXPECT_EQ(callForLetter(calls, 'z'), std::nullopt);
  // The log keeps a caller without a number as the letter P or O in the number column; callerOf
  // turns that back into a status.
  EXPECT_EQ(callerOf(calls[0]).status, CallerNumber::Withheld);
  EXPECT_EQ(callerOf(calls[3]).status, CallerNumber::Unavailable);
  EXPECT_EQ(callerOf(calls[1]).number, "3125550100");

  DirectoryBuffer dir;
  clearDirectory(dir);
  // The network's name for a caller no record has; never a record's twice.
  EXPECT_EQ(newRecordFor(calls[1], dir), entry("", "ACME CORP", "3125550100"));
  dir.records.count = 1;
  storeRecord(dir, 4, entry("AC", "Acme", "1-312-555-0100"));
  // The record's "1-312-555-0100" counts as the same number as 3125550100, so punctuation and the
  // leading 1 do not matter in the match. The name is then left out.
  EXPECT_EQ(newRecordFor(calls[1], dir), entry("", "", "3125550100"));
  // No record has this number, yet the name "adams" is not taken over: it stands on a dialled
  // call, not on one the network named.
  EXPECT_EQ(newRecordFor(calls[2], dir), entry("", "", "555-0147"));
}

namespace {

// Gives each test a directory of two records, the browse screen already drawn and a log of three
// calls. Newest first these are the withheld one, ACME CORP and Alice Brown, so one Down reaches
// ACME and End reaches Alice.
struct CallsViewTest : ::testing::Test {
  TempDir tmp;
  // Must stay below tmp, since members are initialised in the order they are declared and this one
  // needs the folder.
  Dialer d = makeDialer(tmp.dir());

  void SetUp() override {
    memhost::reset();
    clearDirectory(d.dir);
    // The count is set before the records are stored, and both come before drawWindow, so the
    // screen shows them.
    d.dir.records.count = 2;
    storeRecord(d.dir, 4, entry("AB", "Alice Brown", "555-0110"));
    storeRecord(d.dir, 5, entry("BB", "Bob Brown", "555-0111"));
    d.dir.windowNext = drawWindow(d, 1);
    showKeyLine(d);
    d.config.logCalls = -1;
    d.config.logType = "Both";
    std::string text =
        std::string(LOG_HEADER_NAMES) + "\r\n" + std::string(LOG_HEADER_RULES) + "\r\n";
    text += logLine(CallKind::Dialled, "Alice Brown", "555-0110", 1) + "\r\n";
    text += logLine(CallKind::Incoming, "ACME CORP", "3125550100", 2) + "\r\n";
    text += logLine(CallKind::Blocked, "", "P", 3) + "\r\n";
    writeAll(d.logPath, text);
  }
  // Takes the cells rather than the text of the area from the mode word's row 15 to the key line
  // on row 25.
  static std::vector<std::uint16_t> panelCells() { return test_support::screenCells(15, 25); }
};

} // namespace

TEST_F(CallsViewTest, NewestFirstAroundTheBarThenEscPutsTheBrowseScreenBack) {
  auto before = panelCells();
  // The keys come at ticks 10, 20, ...; the screen is looked at in between.
  std::vector<KeyCode> keys = {key::DOWN, key::DOWN, key::DOWN, 'z', key::HOME, 'a', key::ESC};
  for (std::size_t k = 0; k < keys.size(); ++k)
    memhost::pushKeyAt(static_cast<std::uint32_t>(10 * (k + 1)), keys[k]);
  std::map<std::uint32_t, std::vector<std::string>> shown;
  // The hook has to be in place before showCalls, which returns only after Esc. It looks five
  // ticks after each key, when the view has dealt with that key and the next has not come.
  console::addTickHook([&] {
    std::uint32_t now = console::tickCount();
    if (now % 10 == 5) {
      std::vector<std::string> rows;
      // Seven rows are taken, and the bar stands on the middle one, row 20, which is index 3 in
      // the checks below.
      for (int row = 17; row <= 23; ++row)
        rows.push_back(screenText(row, 4, 44));
      shown[now] = rows;
    }
  });
  CallsExit exit = showCalls(d);
  EXPECT_FALSE(exit.edited);
  EXPECT_FALSE(exit.hungUp);
  const std::string blank(44, ' ');
  const std::string blocked = "bl                                   Private";
  const std::string acme = "in   ACME CORP                    3125550100";
  const std::string alice = "out  Alice Brown                    555-0110";
  using Rows = std::vector<std::string>;
  auto cut = [](std::string s) { return s.substr(0, 44); };
  // The list moves under a fixed bar. With the newest call on it, the three rows above stay blank,
  // and the three calls fill the bar and the two rows below.
  EXPECT_EQ(shown[5], (Rows{blank, blank, blank, cut(blocked), cut(acme), cut(alice), blank}));
  EXPECT_EQ(shown[15][3], cut(acme));
  EXPECT_EQ(shown[25][3], cut(alice));
  EXPECT_EQ(shown[35][3], cut(alice)) << "Down stops at the oldest";
  EXPECT_EQ(shown[45][3], cut(alice)) << "z: no call of that name";
  EXPECT_EQ(shown[55][3], cut(blocked));
  EXPECT_EQ(shown[65][3], cut(acme)) << "a: the newest call whose name starts with A";
  // The one tone belongs to the "z" that finds no call; the Down that stops at the oldest call
  // makes none.
  EXPECT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(panelCells(), before);
}

TEST_F(CallsViewTest, ItsTitleModeWordAndKeyLine) {
  std::string title, mode, keyLine;
  // Esc comes at tick 5, so the look at tick 2 finds the view open and waiting.
  memhost::pushKeyAt(5, key::ESC);
  console::addTickHook([&] {
    if (console::tickCount() == 2) {
      title = screenText(16, 1, 12);
      mode = screenText(15, 74, 4);
      keyLine = screenText(25, 1, 80);
    }
  });
  showCalls(d);
  EXPECT_EQ(title.substr(3, 7), " Calls ");
  EXPECT_EQ(mode, "Call");
  EXPECT_EQ(keyLine.substr(0, 40), "  F1:Hlp  F6:Log  F9:Block  Ins:New Rec ");
  EXPECT_NE(keyLine.find("Rtn:Dial"), std::string::npos);
  EXPECT_NE(keyLine.find("Esc:Back"), std::string::npos);
}

TEST_F(CallsViewTest, F9ThenYBlocksTheCallerAndF9AgainOffersToUnblock) {
  std::string blk = tmp.dir() + "ZAM.BLK";
  writeAll(blk, "# mine\n0900*\n");
  // Down goes to ACME and the first F9 with "y" blocks it. The second F9 asks about unblocking,
  // and "n" leaves the new line in the file.
  memhost::pushKeys({key::DOWN, key::F9, 'y', key::F9, 'n', key::ESC});
  showCalls(d);
  EXPECT_EQ(readAll(blk), "# mine\n0900*\n3125550100\n");
  // The view opens on the newest call again, so Down is needed once more. Unblocking removes just
  // the added line; the user's comment and pattern stay as they were.
  memhost::pushKeys({key::DOWN, key::F9, 'Y', key::ESC});
  showCalls(d);
  EXPECT_EQ(readAll(blk), "# mine\n0900*\n");
  // The withheld call blocks "private".
  memhost::pushKeys({key::F9, 'y', key::ESC});
  showCalls(d);
  EXPECT_EQ(readAll(blk), "# mine\n0900*\nprivate\n");
  // Anything but Y leaves the file alone.
  memhost::pushKeys({key::END, key::F9, key::ESC, key::ESC});
  showCalls(d);
  EXPECT_EQ(readAll(blk), "# mine\n0900*\nprivate\n");
}

TEST_F(CallsViewTest, ACallerBlockedByAPrefixIsToldWhichAndTheFileStays) {
  std::string blk = tmp.dir() + "ZAM.BLK";
  writeAll(blk, "312*\n");
  std::string bar;
  memhost::pushKeyAt(5, key::DOWN);
  memhost::pushKeyAt(10, key::F9);
  memhost::pushKeyAt(20, 'y'); // the message's key: no question was asked
  memhost::pushKeyAt(30, key::ESC);
  console::addTickHook([&] {
    // Tick 15 lies between F9 at 10 and the key at 20 that clears the message.
    if (console::tickCount() == 15)
      bar = screenText(20, 10, 60);
  });
  showCalls(d);
  EXPECT_EQ(bar.substr(0, 50), "3125550100 Blocked by 312*  \xFE  Press Any Key      ");
  EXPECT_EQ(readAll(blk), "312*\n");
}

TEST_F(CallsViewTest, F1ShowsTheViewsKeysAndInsWithoutANumberBeeps) {
  std::string help;
  memhost::pushKeyAt(5, key::F1);
  // Closes the help and must go no further. As a letter jump it would find no call and beep, which
  // would make two tones instead of the one from Ins.
  memhost::pushKeyAt(15, 'x');
  memhost::pushKeyAt(20, key::INS); // the newest call is withheld
  memhost::pushKeyAt(30, key::ESC);
  console::addTickHook([&] {
    if (console::tickCount() == 10)
      help = screenText(17, 4, 60);
  });
  CallsExit exit = showCalls(d);
  EXPECT_EQ(help.substr(0, 30), "Rtn  : Dial the Call's Number ");
  EXPECT_FALSE(exit.edited);
  EXPECT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(recordCount(d.dir), 2);
}

TEST_F(CallsViewTest, InsThenF2SavesANewRecordWithTheNumber) {
  // A single Esc is enough at the end: after the save, leaving the editor also leaves the calls
  // view.
  memhost::pushKeys({key::DOWN, key::INS, key::F2, key::ESC});
  CallsExit exit = showCalls(d);
  EXPECT_TRUE(exit.edited);
  EXPECT_EQ(recordCount(d.dir), 3);
  // Read from disk and not from d.dir, to show that the save reached the file and not just memory.
  std::string saved = readAll(d.directoryPath);
  EXPECT_NE(saved.find(entry("", "ACME CORP", "3125550100") + "\r\n"), std::string::npos) << saved;
  EXPECT_EQ(screenText(15, 74, 4), "View") << "the editor's Esc goes back to browse";
}

TEST_F(CallsViewTest, WithLoggingOffTheViewSaysHowToTurnItOn) {
  // Overrides the -1 from SetUp; zero is the value for off.
  d.config.logCalls = 0;
  std::string bar;
  memhost::pushKeyAt(5, key::F6);
  memhost::pushKeyAt(10, key::ESC);
  console::addTickHook([&] {
    // Looks before F6 arrives at tick 5, while the notice is still on the bar.
    if (console::tickCount() == 3)
      bar = screenText(20, 3, 76);
  });
  showCalls(d);
  EXPECT_EQ(bar.substr(7, 33), "Logging is Off  \xFE  F6 Turns It On");
  EXPECT_NE(d.config.logCalls, 0) << "F6 works in the view";
  EXPECT_EQ(screenText(15, 69, 2), "\xFAl") << "the flags show it after the view";
}
