// The command reader: which lines are dials and hang-ups, and how bytes make
// lines.
#include "modem/command_reader.h"

#include <gtest/gtest.h>

namespace {

using modem::CommandKind;
using modem::LineKind;
using modem::ModemCommand;

// The commands as text, joined by "|": "D:<dial string>", "H" (hang up),
// "Z" (reset), "&F" (defaults), "A" (off hook), "E0", "V1", "Q0", an
// extended one as its name and argument ("+VCID=1"); the rest leave no
// mark. A line that cannot be read is "ERROR", one that is no command
// line "-".
std::string described(const modem::CommandLine &line) {
  if (line.kind == LineKind::Unreadable)
    return "ERROR";
  if (line.kind == LineKind::NotCommands)
    return "-";
  std::string text;
  auto add = [&text](const std::string &word) { text += (text.empty() ? "" : "|") + word; };
  for (const auto &c : line.commands) {
    switch (c.kind) {
    case CommandKind::Dial:
      add("D:" + c.dialString);
      break;
    case CommandKind::HangUp:
      add("H");
      break;
    case CommandKind::Reset:
      add("Z");
      break;
    case CommandKind::Defaults:
      add("&F");
      break;
    case CommandKind::OffHook:
      add("A");
      break;
    case CommandKind::Echo:
      add("E" + std::to_string(c.value));
      break;
    case CommandKind::Verbose:
      add("V" + std::to_string(c.value));
      break;
    case CommandKind::Quiet:
      add("Q" + std::to_string(c.value));
      break;
    case CommandKind::Extended:
      add(c.name + c.argument);
      break;
    case CommandKind::Other:
      break;
    }
  }
  return text;
}

std::string described(const std::vector<ModemCommand> &commands) {
  return described(modem::CommandLine{LineKind::Commands, commands});
}

std::string read(const char *line) { return described(modem::readCommandLine(line)); }

TEST(CommandReader, ReadsDialsAndHangUpsAndTakesTheRestQuietly) {
  struct Case {
    const char *line;
    const char *commands;
  } cases[] = {
      {"ATDT9,1-212-555-0147", "D:T9,1-212-555-0147"},
      {"ATDP555-0147", "D:P555-0147"},
      {"ATD555", "D:555"},
      {"atdt555", "D:t555"},
      {"ATD", "D:"}, // the bare dial command of a record that ends in a blank
      {"  ATDT555", "D:T555"},
      {"ATDT$(touch${IFS}x)", "D:T$(touch${IFS}x)"},
      {"ATH0", "H"},
      {"ATH", "H"},
      {"ath0", "H"},
      {"ATZ", "Z"},
      {"ATZ0", "Z"},
      {"ATH1", "A"}, // off hook: not a hang-up
      {"ATA", "A"},
      {"ATE0S0=0S11=65Q1", "E0|Q1"},
      {"ATM1", ""},
      {"AT&F&C1\\N3%C0", "&F"},
      {"ATS7?", ""},
      {"AT", ""},
      {"ATS0=0DT555", "D:T555"}, // a dial after other commands
      {"ATX4 DT555", "D:T555"},
      {"ATH0Z", "H|Z"},
      {"ATZDT555", "Z|D:T555"},
      {"DT555", "-"}, // no AT: not a command line
      {"A/", "-"},
      {"", "-"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(read(c.line), c.commands) << c.line;
}

// What modems are set up with: nothing in them dials, hangs up or resets
// but where a basic command says so.
TEST(CommandReader, InitStringsAreReadCommandByCommand) {
  struct Case {
    const char *line;
    const char *commands;
  } cases[] = {
      {"AT+VCID=1", "+VCID=1"},
      {"AT#CID=1", "#CID=1"},
      {"AT%CCID=1", "%CCID=1"},
      {"AT+CLIP=1", "+CLIP=1"},
      {"at+vcid=1", "+VCID=1"},
      {"AT&F&C1&D2", "&F"},
      {"ATS0=0S7=60", ""},
      {"AT\\N3%C1", ""},
      {"ATE0V1Q0X4", "E0|V1|Q0"},
      {"AT+FCLASS=8", "+FCLASS=8"},
      {"AT+VSD=128,0", "+VSD=128,0"},
      {"AT#BDR=0", "#BDR=0"},
      {"AT+VDR=1,0", "+VDR=1,0"},
      {"AT+VTD=10", "+VTD=10"},
      {"AT+VCID?", "+VCID?"},
      {"AT+VCID=?", "+VCID=?"},
      // Chained: an extended command ends at its ";" or the line's end.
      {"AT&FE0V1+VCID=1", "&F|E0|V1|+VCID=1"},
      {"AT+VCID=1;+FCLASS=8", "+VCID=1|+FCLASS=8"},
      {"AT+FCLASS=8;E1", "+FCLASS=8|E1"},
      {"AT+FCLASS=8DT555", "+FCLASS=8DT555"},
      {"AT#CLS=8H0Z", "#CLS=8H0Z"},
      {"AT+CPBS=\"SM;ME\";E0", "+CPBS=\"SM;ME\"|E0"},
      {"ATE0%C1E1", "E0|E1"}, // a one-letter % command and its digit
      {"AT+VCID=1;DT555", "+VCID=1|D:T555"}, // a dial of its own after the ";"
  };
  for (const auto &c : cases)
    EXPECT_EQ(read(c.line), c.commands) << c.line;
}

TEST(CommandReader, ALineNoCommandCanBeIsUnreadableAndNothingInItCounts) {
  for (const char *line : {"AT!", "AT=1", "ATZ?", "AT+", "AT+=1", "AT&", "AT&1", "AT#", "AT%1",
                           "AT\\", "ATZ!DT555", "AT\x01"})
    EXPECT_EQ(read(line), "ERROR") << line;
}

std::vector<ModemCommand> feed(modem::CommandReader &reader, const std::string &bytes) {
  std::vector<ModemCommand> all;
  for (unsigned char b : bytes)
    if (auto line = modem::feedByte(reader, b))
      all.insert(all.end(), line->commands.begin(), line->commands.end());
  return all;
}

TEST(CommandReader, ALineCountsAtItsCarriageReturnOnly) {
  modem::CommandReader reader;
  EXPECT_EQ(described(feed(reader, "ATDT555")), "");
  EXPECT_EQ(described(feed(reader, "-0147\r")), "D:T555-0147");
  EXPECT_EQ(described(feed(reader, "ATH0\n")), ""); // a line feed ends nothing
  EXPECT_EQ(described(feed(reader, "\r")), "H");
  EXPECT_EQ(described(feed(reader, "ATZ\rATDT1\rATH0\r")), "Z|D:T1|H");
}

TEST(CommandReader, LineFeedsAreSkippedAndBackspaceEdits) {
  modem::CommandReader reader;
  EXPECT_EQ(described(feed(reader, "\nATDT5\n55\r")), "D:T555");
  EXPECT_EQ(described(feed(reader, "ATDT556\b5\r")), "D:T555");
  EXPECT_EQ(described(feed(reader, "\b\b\rATH0\r")), "H");
  // The dialer's flow control is no part of a command.
  EXPECT_EQ(described(feed(reader, "ATD\x13" "T5\x11" "5\r")), "D:T55");
}

TEST(CommandReader, AnOverlongLineIsDroppedWholeAndTheNextIsRead) {
  modem::CommandReader reader;
  std::string longDial = "ATDT" + std::string(modem::COMMAND_LINE_MAX, '5') + "\r";
  EXPECT_EQ(described(feed(reader, longDial)), "");
  EXPECT_EQ(described(feed(reader, "ATDT1\r")), "D:T1");
  std::string fits = "ATDT" + std::string(modem::COMMAND_LINE_MAX - 4, '5');
  EXPECT_EQ(feed(reader, fits + "\r").size(), 1u);
}

} // namespace
