// The modem's caller ID lines as tables: bytes to lines, lines to reports,
// reports to one caller per call.
#include "dialer/caller_id.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace dialer;

namespace {

// One reader serves the whole run, because what a byte means can depend on the one before it: the
// LF of a CR LF pair must not end a second line. Bytes after the last line end give no line.
std::vector<ModemLine> linesOf(std::string_view bytes) {
  ModemLineReader reader;
  std::vector<ModemLine> lines;
  for (char c : bytes)
    if (auto line = feedModemByte(reader, static_cast<std::uint8_t>(c)))
      lines.push_back(*line);
  return lines;
}

// Every caller the bytes make known, in order.
std::vector<Caller> callersOf(std::string_view bytes) {
  // The tracker is kept across all lines, since whether a report starts a new call or repeats the
  // present one depends on the reports before it. A fresh tracker per line could never join a
  // number with the name on the next line.
  CallTracker call;
  std::vector<Caller> callers;
  for (const ModemLine &line : linesOf(bytes))
    if (auto caller = trackReport(call, readModemLine(line)))
      callers.push_back(*caller);
  return callers;
}

// Flattens a caller to one string, so the tables below can state it briefly and a failed
// comparison prints readably. A given number without a name becomes "given|2125550147|", and a
// withheld caller with neither becomes "withheld||".
std::string describe(const Caller &c) {
  const char *status = c.status == CallerNumber::Given      ? "given"
                       : c.status == CallerNumber::Withheld ? "withheld"
                                                            : "unavailable";
  return std::string(status) + "|" + c.number + "|" + c.networkName;
}

} // namespace

// An LF is swallowed only straight after a CR. In "A\n\rB\r" the LF ends A, the CR then ends an
// empty line, and the last CR ends B, which makes three lines.
TEST(ModemLineReader, CutsLinesAtCrLfCrOrLfAndDropsNul) {
  struct Case {
    const char *what;
    // A std::string rather than a char pointer, because one case holds a NUL. Its length of 7 is
    // given by hand (R, I, NUL, N, G, CR, LF); without it the string would stop after "RI".
    std::string bytes;
    std::vector<std::string> lines;
  } cases[] = {
      {"CR LF pairs and a blank line", "RING\r\n\r\nDATE = 1224\r\n", {"RING", "", "DATE = 1224"}},
      {"LF alone", "RING\nNMBR=1\n", {"RING", "NMBR=1"}},
      {"CR alone", "RING\rRING\r", {"RING", "RING"}},
      {"LF CR is two ends", "A\n\rB\r", {"A", "", "B"}},
      {"NUL bytes vanish", std::string("RI\0NG\r\n", 7), {"RING"}},
      {"no end yet", "RING", {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> got;
    for (const auto &line : linesOf(c.bytes))
      got.push_back(line.text);
    EXPECT_EQ(got, c.lines);
  }
}

// An overlong line still comes out as one line, flagged and with its text emptied, so the count
// stays right and the reader finds its place again at the next line end.
TEST(ModemLineReader, ALineOfAnyLengthIsDroppedWholeAndTheNextIsRead) {
  std::string bytes =
      "NMBR = " + std::string(500, '7') + "\r\n" + std::string(100000, 'x') + "\r\nRING\r\n";
  auto lines = linesOf(bytes);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_TRUE(lines[0].tooLong);
  EXPECT_TRUE(lines[1].tooLong);
  EXPECT_EQ(lines[0].text, "");
  EXPECT_FALSE(lines[2].tooLong);
  // The flag has to be looked at before the text. The text is empty here, so judged by text alone
  // the line would be Blank, and a blank line can close a caller ID block.
  EXPECT_EQ(readModemLine(lines[0]).kind, ReportKind::Other);
  EXPECT_EQ(readModemLine(lines[2]).kind, ReportKind::Ring);
  // A line just at the limit is still a line.
  auto atLimit = linesOf("NMBR=" + std::string(MODEM_LINE_LIMIT - 5, '1') + "\r");
  // The five characters of "NMBR=" and the digits add up to exactly MODEM_LINE_LIMIT; the CR that
  // ends the line does not count towards it.
  ASSERT_EQ(atLimit.size(), 1u);
  EXPECT_FALSE(atLimit[0].tooLong);
}

// Covers the "NMBR = ..." style and the +CLIP style with one table, as both must end in the same
// report fields. Keywords match in any case and with or without blanks around "=", but only as the
// whole word: "XNMBR" is Other.
TEST(ModemLine, ReportsOfBothFormats) {
  struct Case {
    // Bytes outside printable ASCII are replaced one for one by "?", so "555", ESC, "[31m", BEL
    // reads as "555?[31m?". The literal ending in \xfe is split before EVIL because a hex escape
    // takes in every hex digit that follows, and E is one.
    std::string line;
    ReportKind kind;
    // Unavailable is also what a report without any number carries, such as RING or DATE, so the
    // status means something only together with the kind. In the +CLIP cases with an empty number,
    // the last field decides: 1 gives Withheld, 2 gives Unavailable.
    CallerNumber status;
    // The letters P and O are codes, not text, so they leave the number empty, and NAME=O leaves
    // the name empty. A number of 100 digits is cut to CALLER_NUMBER_LIMIT and still counts as
    // given.
    std::string number, name;
  } cases[] = {
      {"RING", ReportKind::Ring, CallerNumber::Unavailable, "", ""},
      {"  ring ", ReportKind::Ring, CallerNumber::Unavailable, "", ""},
      {"", ReportKind::Blank, CallerNumber::Unavailable, "", ""},
      {"DATE = 1224", ReportKind::Date, CallerNumber::Unavailable, "", ""},
      {"TIME = 1915", ReportKind::Time, CallerNumber::Unavailable, "", ""},
      {"NMBR = 2125550147", ReportKind::Number, CallerNumber::Given, "2125550147", ""},
      {"NMBR=2125550147", ReportKind::Number, CallerNumber::Given, "2125550147", ""},
      {"nmbr =  +1 212 555-0147 ", ReportKind::Number, CallerNumber::Given, "+1 212 555-0147", ""},
      {"NMBR = P", ReportKind::Number, CallerNumber::Withheld, "", ""},
      {"NMBR = O", ReportKind::Number, CallerNumber::Unavailable, "", ""},
      {"NMBR =", ReportKind::Number, CallerNumber::Unavailable, "", ""},
      {"NAME = DOE JOHN", ReportKind::Name, CallerNumber::Unavailable, "", "DOE JOHN"},
      {"NAME=O", ReportKind::Name, CallerNumber::Unavailable, "", ""},
      {"+CLIP: \"+12125550147\",145,,,\"John\",0", ReportKind::Clip, CallerNumber::Given,
       "+12125550147", "John"},
      {"+CLIP: \"2125550147\",129", ReportKind::Clip, CallerNumber::Given, "2125550147", ""},
      {"+CLIP: \"\",128,,,,1", ReportKind::Clip, CallerNumber::Withheld, "", ""},
      {"+CLIP: \"\",128,,,,2", ReportKind::Clip, CallerNumber::Unavailable, "", ""},
      {"+CLIP: \"555\",129,,,\"A, B\",0", ReportKind::Clip, CallerNumber::Given, "555", "A, B"},
      // A quote left open: where the number ends cannot be told.
      {"+CLIP: \"2125550147,129,,,NO CLOSE", ReportKind::Other, CallerNumber::Unavailable, "", ""},
      {"+CLIP: \"2125550147\",129,,,\"Jo", ReportKind::Other, CallerNumber::Unavailable, "", ""},
      {"OK", ReportKind::Other, CallerNumber::Unavailable, "", ""},
      {"NO CARRIER", ReportKind::Other, CallerNumber::Unavailable, "", ""},
      {"XNMBR = 1", ReportKind::Other, CallerNumber::Unavailable, "", ""},
      {"\x1b[2J", ReportKind::Other, CallerNumber::Unavailable, "", ""},
      {"NMBR = 555\x1b[31m\x07", ReportKind::Number, CallerNumber::Given, "555?[31m?", ""},
      {"NAME = \xff\xfe"
       "EVIL",
       ReportKind::Name, CallerNumber::Unavailable, "", "??EVIL"},
      {"NMBR = " + std::string(100, '9'), ReportKind::Number, CallerNumber::Given,
       std::string(CALLER_NUMBER_LIMIT, '9'), ""},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.line);
    // Builds the line directly instead of through the reader, so a failure here points to the
    // parsing of the line alone.
    ModemReport r = readModemLine(ModemLine{c.line, false});
    EXPECT_EQ(r.kind, c.kind);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.number, c.number);
    EXPECT_EQ(r.name, c.name);
  }
}

// A block with a number is finished by a blank line or by the next RING, and a finished block
// makes one caller. Later rings add none, and neither does a +CLIP that repeats the same number.
TEST(CallTracker, OneCallerPerCallWhenItsCallerIdIsWhole) {
  struct Case {
    const char *what;
    // In the first case the blank line after RING closes nothing, as no number has come yet; the
    // one after NAME completes the caller. Where each line is framed by blanks, the blank after
    // NMBR already completes it, so NAME=DOE comes too late and the name stays empty.
    std::string bytes;
    std::vector<std::string> callers;
  } cases[] = {
      {"the block between rings",
       "RING\r\n\r\nDATE = 1224\r\nTIME = 1915\r\nNMBR = 2125550147\r\nNAME = DOE JOHN\r\n\r\n"
       "RING\r\n",
       {"given|2125550147|DOE JOHN"}},
      {"no blank line: the next RING ends the block",
       "RING\r\nNMBR=2125550147\r\nRING\r\nRING\r\n",
       {"given|2125550147|"}},
      {"withheld", "RING\r\n\r\nNMBR = P\r\nNAME = P\r\n\r\n", {"withheld||"}},
      {"out of area", "RING\r\n\r\nNMBR = O\r\n\r\n", {"unavailable||"}},
      {"+CLIP after each RING: the first counts",
       "RING\r\n+CLIP: \"+12125550147\",145,,,\"John\",0\r\nRING\r\n"
       "+CLIP: \"+12125550147\",145,,,\"John\",0\r\n",
       {"given|+12125550147|John"}},
      {"rings alone make no caller", "RING\r\nRING\r\nRING\r\n", {}},
      {"a second block is a second call, however soon",
       "NMBR=1\r\n\r\nNMBR=2\r\n\r\n",
       {"given|1|", "given|2|"}},
      {"a second block right after the first's RING",
       "RING\r\nDATE = 1224\r\nNMBR = 1\r\n\r\nRING\r\nDATE = 1224\r\nTIME = 1915\r\n"
       "NMBR = P\r\n\r\nRING\r\nRING\r\n",
       {"given|1|", "withheld||"}},
      {"each line framed by blank lines, as some modems send it",
       "\r\nDATE=0103\r\n\r\nTIME=0445\r\n\r\nNMBR=2125550147\r\n\r\nNAME=DOE\r\n\r\nRING\r\n"
       "\r\nRING\r\n",
       {"given|2125550147|"}},
      {"rings without caller ID belong to the call before",
       "NMBR=1\r\n\r\nRING\r\nRING\r\n\r\nRING\r\n",
       {"given|1|"}},
      {"+CLIP for another caller is another call",
       "RING\r\n+CLIP: \"5550001\",129\r\nRING\r\n+CLIP: \"5550001\",129\r\nRING\r\n"
       "+CLIP: \"5550002\",129\r\nRING\r\n+CLIP: \"\",128,,,,1\r\n",
       {"given|5550001|", "given|5550002|", "withheld||"}},
      {"noise first",
       "\x13\x11\xff RING\r\nOK\r\n" + std::string(300, 'R') + "\r\nNMBR=555\r\n\r\n",
       {"given|555|"}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> got;
    for (const Caller &caller : callersOf(c.bytes))
      got.push_back(describe(caller));
    // Comparing the whole list checks the order and also catches a caller reported twice or one
    // too many.
    EXPECT_EQ(got, c.callers);
  }
}

TEST(CallTracker, TheNextCallAfterTheRingsStopIsNew) {
  CallTracker call;
  // Hands single lines to the tracker, so the test can see which line makes the caller known and
  // can call endCall between two of them.
  auto feed = [&call](std::string_view line) {
    return trackReport(call, readModemLine(ModemLine{std::string(line), false}));
  };
  feed("RING");
  feed("NMBR = 1");
  EXPECT_TRUE(feed("").has_value());
  // The ring and the blank line after a finished block still belong to that call, so neither may
  // report its caller again.
  EXPECT_FALSE(feed("RING").has_value());
  EXPECT_FALSE(feed("").has_value());
  // Nothing in the modem's lines says that the rings have stopped, so the end of a call has to be
  // told to the tracker from outside.
  endCall(call);
  EXPECT_FALSE(call.ringing);
  feed("NMBR = 2");
  auto second = feed("");
  // Stops the test here if there is no caller, since reading through an empty optional is
  // undefined.
  ASSERT_TRUE(second.has_value());
  EXPECT_EQ(second->number, "2");
}

// The command counts in any case and after other commands, as in "ATM1 +vcid=1", but only when it
// switches caller ID on: "=0" and the query "+CLIP?" do not ask for it.
TEST(CallerIdCommand, TheInitStringsThatAskForIt) {
  struct Case {
    const char *init;
    bool asks;
  } cases[] = {
      {"AT+VCID=1", true}, {"ATM1 +vcid=1", true}, {"AT#CID=1", true},   {"AT%CCID=1", true},
      {"AT+CLIP=1", true}, {"ATM1", false},        {"AT+VCID=0", false}, {"", false},
      {"AT+CLIP?", false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.init);
    EXPECT_EQ(initAsksForCallerId(c.init), c.asks);
  }
}
