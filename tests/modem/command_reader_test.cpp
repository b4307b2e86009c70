// The command reader: which lines are dials and hang-ups, and how bytes make
// lines.
#include "tools/modem_standin/command_reader.h"

#include <gtest/gtest.h>

namespace {

using modem::CommandKind;
using modem::ModemCommand;

// The commands as text: "D:<dial string>" or "H", joined by "|".
std::string described(const std::vector<ModemCommand> &commands) {
  std::string text;
  for (const auto &c : commands) {
    if (!text.empty())
      text += "|";
    text += c.kind == CommandKind::Dial ? "D:" + c.dialString : "H";
  }
  return text;
}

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
      {"ATZ", "H"},
      {"ATZ0", "H"},
      {"ATH1", ""}, // off hook: not a hang-up
      {"ATE0S0=0S11=65Q1", ""},
      {"ATM1", ""},
      {"AT&F&C1\\N3%C0", ""},
      {"ATS7?", ""},
      {"AT", ""},
      {"ATS0=0DT555", "D:T555"}, // a dial after other commands
      {"ATX4 DT555", "D:T555"},
      {"ATH0Z", "H|H"},
      {"ATZDT555", "H|D:T555"},
      {"DT555", ""},  // no AT: not a command line
      {"A/", ""},
      {"", ""},
  };
  for (const auto &c : cases)
    EXPECT_EQ(described(modem::commandsOfLine(c.line)), c.commands) << c.line;
}

std::vector<ModemCommand> feed(modem::CommandReader &reader, const std::string &bytes) {
  std::vector<ModemCommand> all;
  for (unsigned char b : bytes)
    for (auto &c : modem::feedByte(reader, b))
      all.push_back(c);
  return all;
}

TEST(CommandReader, ALineCountsAtItsCarriageReturnOnly) {
  modem::CommandReader reader;
  EXPECT_EQ(described(feed(reader, "ATDT555")), "");
  EXPECT_EQ(described(feed(reader, "-0147\r")), "D:T555-0147");
  EXPECT_EQ(described(feed(reader, "ATH0\n")), ""); // a line feed ends nothing
  EXPECT_EQ(described(feed(reader, "\r")), "H");
  EXPECT_EQ(described(feed(reader, "ATZ\rATDT1\rATH0\r")), "H|D:T1|H");
}

TEST(CommandReader, LineFeedsAreSkippedAndBackspaceEdits) {
  modem::CommandReader reader;
  EXPECT_EQ(described(feed(reader, "\nATDT5\n55\r")), "D:T555");
  EXPECT_EQ(described(feed(reader, "ATDT556\b5\r")), "D:T555");
  EXPECT_EQ(described(feed(reader, "\b\b\rATH0\r")), "H");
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
