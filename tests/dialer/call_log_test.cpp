/*
 * Checks the call log and the dialling around it, from single strings up to whole files. Line
 * tests build a line from an entry, a number, a time and a directory name, then compare its
 * columns or read it back into fields. File tests write into a temporary folder with the clock set
 * to the time in WHEN, so a log can be compared with a composed line. The rest covers stripping,
 * messages and the search for a record by number. No modem takes part: both tests that dial end at
 * a message waiting for a key.
 */
#include "dialer/call_log.h"
#include "dialer/call_log_line.h"
#include "dialer/dialing.h"
#include "dialer/modem_port.h"
#include "serial/host_uart.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <tuple>

using namespace dialer;

namespace {

// Binary mode keeps the CR LF pairs that the tests compare. A missing file gives an empty string,
// so tests that care about the difference check for the file itself.
std::string readBack(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The same moment as in CallLogFileTest's SetUp; change one and the file tests no longer match.
const console::LocalTime WHEN{1994, 3, 7, 14, 5, 9};

} // namespace

TEST(CallLog, HeaderLinesHaveTheirWidths) {
  EXPECT_EQ(LOG_HEADER_NAMES.size(), 75u);
  EXPECT_EQ(LOG_HEADER_RULES.size(), 78u);
}

// Three places for the mark, 22 for the name from offset 3, 14 for the number from 28, then date,
// time and directory name from 45, 58 and 69. The name is cut after "res", its 22nd character, and
// the directory name loses its extension and its capitals.
TEST(CallLog, CallLineHasFixedColumns) {
  std::string e = entry("JS", "Smith John and the rest of a long name", "1-212-555-0147");
  std::string line = callRecordLine(e, "555-0147", WHEN, "FRIENDS.DIR");
  EXPECT_EQ(line, "   Smith John and the res         555-0147   03-07-1994   14:05:09   friends");
  EXPECT_EQ(line.substr(3, 22), e.substr(6, 22));
  EXPECT_EQ(line.substr(28, 14), "      555-0147");
  EXPECT_EQ(line.substr(45, 10), "03-07-1994");
  EXPECT_EQ(line.substr(58, 8), "14:05:09");
  EXPECT_EQ(line.substr(69), "friends");
}

// A number over 14 characters loses its end, so that the date stays in its column; an empty one
// leaves 14 blanks.
TEST(CallLog, NumberAndDirectoryNameColumns) {
  std::string e = entry("", "N");
  EXPECT_EQ(callRecordLine(e, "123456789012345678", WHEN, "PHONES").substr(28),
            "12345678901234   03-07-1994   14:05:09   phones");
  EXPECT_EQ(callRecordLine(e, "", WHEN, "A.DIR").substr(28, 14), std::string(14, ' '));
}

// The limit is the 14 places of the number column. "+1-212-555-0147" has 15 characters, so its
// hyphens go and 12 remain, the plus sign among them. A number that fits is left as dialled, and
// one still too long afterwards is returned whole.
TEST(CallLog, ALongDialledNumberKeepsItsDigitsAndLosesItsSeparators) {
  const std::pair<std::string, std::string> cases[] = {
      {"555-0147", "555-0147"},                     // fits: as dialled
      {"1(212)555.0147", "1(212)555.0147"},         // 14: still fits
      {"+1-212-555-0147", "+12125550147"},          // a tel: link's 15
      {"+44 (20) 7946-0958", "+442079460958"},      // blanks too
      {"+49-89-1234-5678", "+498912345678"},        // 16 down to 13
      {"+49-89-1234-5678-90", "+49891234567890"},   // still 15: the line cuts it
      {"123456789012345678", "123456789012345678"}, // nothing to drop
  };
  for (const auto &[dialled, logged] : cases)
    EXPECT_EQ(loggedDialNumber(dialled), logged) << dialled;
}

// The check goes both ways: the line must give the fields, and the fields read must compose the
// same line again. Empty names and directory names are among the cases because blanks filled in
// for the columns must not come back as part of a field.
TEST(CallLogLine, EveryKindOfCallReadsBackIntoTheFieldsItWasWrittenFrom) {
  struct Case {
    const char *what;
    std::string line;
    CallLogLine fields;
  } cases[] = {
      {"a dialled call",
       callRecordLine(entry("JS", "Smith John"), "555-0147", WHEN, "FRIENDS.DIR"),
       {CallKind::Dialled, "Smith John", "555-0147", WHEN, "friends"}},
      {"a dialled call of a record without a name",
       callRecordLine(std::string(directory::ENTRY_LENGTH, ' '), "1-212-555-0147", WHEN, "A"),
       {CallKind::Dialled, "", "1-212-555-0147", WHEN, "a"}},
      {"an incoming call by its record's name",
       incomingCallLine("Doe John", "12125550147", WHEN, "ZAM.DIR"),
       {CallKind::Incoming, "Doe John", "12125550147", WHEN, "zam"}},
      {"an incoming call with its number withheld",
       incomingCallLine("", "P", WHEN, "ZAM.DIR"),
       {CallKind::Incoming, "", "P", WHEN, "zam"}},
      {"an incoming call with no number",
       incomingCallLine("", "O", WHEN, ""),
       {CallKind::Incoming, "", "O", WHEN, ""}},
  };
  // As a tuple the six parts of the time can be compared in one step.
  auto timeOf = [](const console::LocalTime &t) {
    return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
  };
  for (const Case &c : cases) {
    std::optional<CallLogLine> read = readCallLogLine(c.line);
    // An ASSERT, because the lines below look into the optional.
    ASSERT_TRUE(read) << c.what;
    EXPECT_EQ(read->kind, c.fields.kind) << c.what;
    EXPECT_EQ(read->name, c.fields.name) << c.what;
    EXPECT_EQ(read->number, c.fields.number) << c.what;
    EXPECT_EQ(timeOf(read->when), timeOf(c.fields.when)) << c.what;
    EXPECT_EQ(read->directory, c.fields.directory) << c.what;
    EXPECT_EQ(composeCallLogLine(*read), c.line) << c.what;
  }
}

// Each line is a good one with a single thing spoilt, or no call line at all. A reader that went
// by length alone would take some of them.
TEST(CallLogLine, LinesThatAreNoCallsReadAsNone) {
  const std::string call = callRecordLine(entry("JS", "Smith John"), "555-0147", WHEN, "ZAM");
  std::string badDate = call;
  // One letter in the date is enough to refuse the line.
  badDate[LOG_DATE.offset] = 'x';
  std::string badMark = call;
  badMark[0] = 'o';
  std::string noGap = call;
  // This puts a digit in the gap before the number column. The gaps must be blank, or text running
  // across the columns would be read as a call.
  noGap[LOG_NUMBER.offset - 1] = '5';
  const std::string notCalls[] = {std::string(LOG_HEADER_NAMES),
                                  std::string(LOG_HEADER_RULES),
                                  "",
                                  call.substr(0, LOG_DIRECTORY_OFFSET - 1),
                                  badDate,
                                  badMark,
                                  noGap};
  for (const std::string &line : notCalls)
    EXPECT_EQ(readCallLogLine(line), std::nullopt) << '"' << line << '"';
}

// The filter goes by how the number is written: 555-0147 is local, but the same digits without the
// hyphen are not. The type must match to the letter, so "both" and an empty type take nothing.
TEST(CallLog, LogTypeFilter) {
  struct Case {
    const char *type;
    const char *number;
    bool taken;
  } cases[] = {
      {"Loc.", "555-0147", true},  {"Loc.", "1-212-555-0147", false}, {"Loc.", "5550147", false},
      {"LDst", "555-0147", false}, {"LDst", "1-555-0147", true},      {"Both", "", true},
      {"Both", "1", true},         {"both", "555-0147", false},       {"", "555-0147", false},
  };
  for (const auto &c : cases)
    EXPECT_EQ(logTypeTakes(c.type, c.number), c.taken) << c.type << " " << c.number;
}

struct CallLogFileTest : ::testing::Test {
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());
  void SetUp() override {
    memhost::reset();
    memhost::setLocalTime(1994, 3, 7, 14, 5, 9);
    // Makes the sample entry the current one, whose name appendCallRecord puts into the log.
    useSampleEntry(d.dir);
  }
};

TEST_F(CallLogFileTest, HeaderOnlyForANewFileAndLinesAppended) {
  writeLogHeader(d);
  appendCallRecord(d, "555-0199");
  // The header depends on the file being absent, not on it being empty or lacking one.
  writeLogHeader(d); // exists now: nothing added
  std::string header =
      std::string(LOG_HEADER_NAMES) + "\r\n" + std::string(LOG_HEADER_RULES) + "\r\n";
  EXPECT_EQ(readBack(d.logPath),
            header + callRecordLine(directory::SAMPLE_ENTRY, "555-0199", WHEN, "ZAM.DIR") + "\r\n");
}

// The file is created although the filter lets nothing into it. As the header goes only into a new
// file, such a log would stay without one.
TEST_F(CallLogFileTest, AFilteredCallStillCreatesTheLogWithoutHeader) {
  d.config.logType = "both";
  appendCallRecord(d, "555-0199");
  EXPECT_TRUE(std::filesystem::exists(d.logPath));
  EXPECT_EQ(readBack(d.logPath), "");
}

TEST_F(CallLogFileTest, AnUnwritableLogIsSilentlySkipped) {
  // A folder at the log's path cannot be opened for writing whatever the user's rights are. Both
  // calls must come back without an exception and leave it in place.
  std::filesystem::create_directory(d.logPath);
  writeLogHeader(d);
  appendCallRecord(d, "555-0199");
  EXPECT_TRUE(std::filesystem::is_directory(d.logPath));
}

// Switching on writes the header at once, before any call, and switching off adds nothing, so the
// file holds it exactly once.
TEST_F(CallLogFileTest, F6TwiceWritesTheHeaderOnlyWhenSwitchedOnWithoutAFile) {
  toggleLogging(d);
  EXPECT_EQ(d.config.logCalls, -1);
  EXPECT_EQ(screenText(15, 70, 1), "l");
  toggleLogging(d);
  EXPECT_EQ(d.config.logCalls, 0);
  EXPECT_EQ(screenText(15, 70, 1), "\xFA");
  std::string header =
      std::string(LOG_HEADER_NAMES) + "\r\n" + std::string(LOG_HEADER_RULES) + "\r\n";
  EXPECT_EQ(readBack(d.logPath), header);
}

TEST(DialNumber, LongDistanceStripping) {
  struct Case {
    const char *number, *code, *expected;
  } cases[] = {
      {"1-212-555-0147", "1-212-", "555-0147"},
      {"1-212-555-0147", "212-", "1-555-0147"},
      {"1-212-555-0147",
       "1-?"
       "?"
       "?-",
       "555-0147"},
      {"555-0147", "5", "555-0147"},                 // 8 characters: never stripped
      {"555-01479", "555", "55-01479"},              // found at 1: only the last 8 stay
      {"123456789012345", "345", "1289012345"},      // the last occurrence at or before 9 (pos 3)
      {"123456789ABCDEF", "ABC", "123456789ABCDEF"}, // only from position 10 on
      {"1-212-555-0147", "", "1-212-555-0147"},
      {"1-212-555-0147", "9", "1-212-555-0147"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(stripLongDistance(c.number, c.code), c.expected) << c.number << " / " << c.code;
}

TEST(DialNumber, APortThatDidNotOpenIsNamedWithTheReason) {
  // Only EACCES and EPERM speak of permission, and the program's own terminal has its own text;
  // the other errors, 0 among them, read as not found. Port 5 is named COM1, the port actually
  // opened for it.
  struct Case {
    int comPort, error;
    const char *message;
  } cases[] = {
      {1, ENOENT, "COM1 Not Found  \xFE  Press Any Key"},
      {2, ENOENT, "COM2 Not Found  \xFE  Press Any Key"},
      {3, ENOTTY, "COM3 Not Found  \xFE  Press Any Key"},
      {4, EWOULDBLOCK, "COM4 Not Found  \xFE  Press Any Key"}, // held by another program
      {5, ENOENT, "COM1 Not Found  \xFE  Press Any Key"},      // as the driver opens it
      {1, EACCES, "COM1: Permission Denied  \xFE  Press Any Key"},
      {2, EPERM, "COM2: Permission Denied  \xFE  Press Any Key"},
      {1, 0, "COM1 Not Found  \xFE  Press Any Key"},
      {1, platform::OWN_TERMINAL_ERROR, "COM1: Leads to This Terminal  \xFE  Press Any Key"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(portFailureMessage(c.comPort, c.error), c.message) << c.comPort << " " << c.error;
}

TEST(DialNumber, MessageKeepsItsTailWhole) {
  EXPECT_EQ(dialingMessage("9,555-0147"),
            "Dialing  9,555-0147   \xFE   Press Spacebar to Disconnect");
  EXPECT_EQ(dialingMessage(""), "Dialing     \xFE   Press Spacebar to Disconnect");
  // The room for the number is what 69 characters leave: 9 for "Dialing  " and 35 for the tail, so
  // 25 of the 74 digits stay. The number gives way so that the hint on how to disconnect can be
  // read in full.
  std::string longest = dialingMessage(std::string(74, '1'));
  EXPECT_EQ(longest.size(), 69u);
  EXPECT_EQ(longest, "Dialing  " + std::string(25, '1') + "   \xFE   Press Spacebar to Disconnect");
}

TEST_F(CallLogFileTest, ADialOnAnAbsentPortBeepsWaitsForAKeyAndLogsNothing) {
  // COM1 leads to a plain file, which can be opened but is no terminal. That it is still empty at
  // the end shows that no dial command was written to it.
  tmp.writeFile("not-a-tty", "");
  std::filesystem::create_symlink(tmp.file("not-a-tty"), tmp.file("COM1"));
  serial::hostSerialDevice().setLinkDirectory(tmp.dir());
  d.config.comPort = 1;
  d.config.logCalls = -1;
  d.baud = 1200;
  std::string before = screenText(20, 1, 80);
  // The message waits for a key; without this one the script would run out.
  memhost::pushKeys({'x'});
  dialCurrentEntry(d, key::ENTER);
  // The serial device outlives the test and this fixture has no TearDown, so the directory is
  // cleared here, before the checks.
  serial::hostSerialDevice().setLinkDirectory("");

  EXPECT_EQ(memhost::keysLeft(), 0u); // the key that ended the message
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, d.config.toneFrequency);
  EXPECT_FALSE(std::filesystem::exists(d.logPath));
  EXPECT_EQ(screenText(20, 1, 80), before);
  EXPECT_EQ(tmp.readFile("not-a-tty"), "");
}

TEST(DialNumber, AGivenNumberFindsTheRecordWithTheSameDigits) {
  DirectoryBuffer dir;
  std::vector<std::string> records = {
      entry("AL", "Alice Local", "555-0199"), entry("JD", "John Doe", "1-212-555-0147"),
      entry("JT", "John Twin", "1(212)5550147"), entry("BL", "Blank Number", "")};
  dir.records.count = static_cast<int>(records.size());
  // The records go into slots that follow each other from firstRecordSlot(), so an index in the
  // list plus that slot gives the expected answer.
  for (std::size_t i = 0; i < records.size(); ++i)
    storeRecord(dir, firstRecordSlot() + static_cast<int>(i), records[i]);
  // Punctuation and the plus sign are dropped, leaving 12125550147, which fits both John Doe and
  // John Twin. The lower slot wins.
  EXPECT_EQ(slotWithSameDigits(dir, "+1-212-555-0147"), firstRecordSlot() + 1); // the first
  EXPECT_EQ(slotWithSameDigits(dir, "555.0199"), firstRecordSlot());
  EXPECT_EQ(slotWithSameDigits(dir, "555-0147"), std::nullopt); // all the digits, not the tail
  // Without this rule a number with no digits would equal the record whose number is blank.
  EXPECT_EQ(slotWithSameDigits(dir, "*#"), std::nullopt);       // no digits match no blank
}

TEST(DialNumber, WithAHomeCountryAGivenNumberFindsTheRecordOfTheSameNumber) {
  DirectoryBuffer dir;
  std::vector<std::string> records = {entry("HH", "Hamburg Office", "040 1234567"),
                                      entry("BB", "Berlin Office", "030 1234567")};
  dir.records.count = static_cast<int>(records.size());
  for (std::size_t i = 0; i < records.size(); ++i)
    storeRecord(dir, firstRecordSlot() + static_cast<int>(i), records[i]);
  const directory::HomeCountry germany{"DE"};
  // In the German plan +49 stands in place of the leading 0, so +49301234567 is 030 1234567. The
  // Hamburg record in the slot before has the same last seven digits and must not be taken.
  EXPECT_EQ(slotWithSameNumber(dir, "+49301234567", germany), firstRecordSlot() + 1);
  EXPECT_EQ(slotWithSameNumber(dir, "0049 40 1234567", germany), firstRecordSlot());
  EXPECT_EQ(slotWithSameNumber(dir, "+49501234567", germany), std::nullopt);
  // Without one, the same digits as before.
  EXPECT_EQ(slotWithSameNumber(dir, "+49301234567", {}), std::nullopt);
  // The record's blank is no obstacle here, as both sides come down to 0301234567.
  EXPECT_EQ(slotWithSameNumber(dir, "0301234567", {}), firstRecordSlot() + 1);
}

TEST_F(CallLogFileTest, AGivenNumberIsLoggedWithTheNameOfItsRecordElseABlankName) {
  d.config.logCalls = -1;
  // The name comes from the entry passed in, not from the current one, and the number from what
  // was dialled: 555-0147 is logged, not the record's longer form.
  appendCallRecordFor(d, entry("JD", "John Doe", "1-212-555-0147"), "555-0147");
  appendCallRecordFor(d, std::string(directory::ENTRY_LENGTH, ' '), "555-0100");
  std::string log = readBack(d.logPath);
  EXPECT_NE(log.find("   John Doe"), std::string::npos) << log;
  // The 28 blanks are the mark, the empty name and the gap, 3 + 22 + 3; the 6 after them set the 8
  // characters of the number right in its 14. The line break in front ties the match to the start
  // of a line.
  EXPECT_NE(log.find("\r\n" + std::string(28, ' ') + "      555-0100"), std::string::npos) << log;
}

TEST_F(CallLogFileTest, ARecordWithABlankNumberColumnDialsNothingAndLogsNothing) {
  d.config.comPort = 1;
  d.config.logCalls = -1;
  d.baud = 1200;
  // The stored text ends with the name, so the number column has nothing in it.
  storeRecord(d.dir, d.dir.currentSlot, "NN    No Number Yet");
  std::string before = screenText(20, 1, 80);
  // Here too a message waits for a key and one beep sounds, but the cause is the record and no
  // COM1 link is set up.
  memhost::pushKeys({'x'});
  dialCurrentEntry(d, key::ENTER);

  EXPECT_EQ(memhost::keysLeft(), 0u); // the key that ended the message
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_FALSE(std::filesystem::exists(d.logPath));
  EXPECT_EQ(screenText(20, 1, 80), before);
}
