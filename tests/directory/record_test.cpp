// A record: its fields read out of their columns and put back into them, and
// the number it dials, wherever that was typed in its column.
#include "directory/record.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using directory::RecordFields;

std::string blanks(std::size_t n) {
  return std::string(n, ' ');
}

TEST(RecordFields, EachFieldIsItsColumnsWithoutTheBlanksAndNulsAtItsEnds) {
  struct Case {
    const char *what;
    std::string record;
    RecordFields fields;
  } cases[] = {
      {"the sample record",
       std::string(directory::SAMPLE_ENTRY),
       {"VX", "Veltrix Corporation", "Tech Support", "1-555-555-0199"}},
      {"blanks inside a field stay, NULs at its ends go",
       "A B   " + std::string("  Doe, John\0\0", 13) + blanks(14) + "call  after 6" + blanks(14) +
           "   555 0101   ",
       {"A B", "Doe, John", "call  after 6", "555 0101"}},
      {"a record that ends inside the name", "JD    John", {"JD", "John", "", ""}},
      {"an empty record", "", {"", "", "", ""}},
  };
  for (const Case &c : cases) {
    RecordFields got = directory::recordFields(c.record);
    EXPECT_EQ(got.initials, c.fields.initials) << c.what;
    EXPECT_EQ(got.name, c.fields.name) << c.what;
    EXPECT_EQ(got.remark, c.fields.remark) << c.what;
    EXPECT_EQ(got.number, c.fields.number) << c.what;
  }
}

TEST(RecordFields, FieldTextKeepsTheColumnAsItStands) {
  const std::string record = "JD    John Doe" + blanks(19) + "Office";
  EXPECT_EQ(directory::fieldText(record, directory::NAME_FIELD), "John Doe" + blanks(19));
  EXPECT_EQ(directory::fieldText(record, directory::REMARK_FIELD), "Office");
  EXPECT_EQ(directory::fieldText(record, directory::NUMBER_FIELD), "");
  EXPECT_EQ(directory::textFrom(record, directory::NAME_FIELD), record.substr(6));
  EXPECT_EQ(directory::textFrom("JD", directory::NAME_FIELD), "");
}

TEST(RecordFields, ComposedRecordsHaveEveryFieldInItsColumns) {
  struct Case {
    const char *what;
    RecordFields fields;
    std::string record;
  } cases[] = {
      {"the sample record's fields give it back",
       {"VX", "Veltrix Corporation", "Tech Support", "1-555-555-0199"},
       std::string(directory::SAMPLE_ENTRY)},
      {"the number right-aligned",
       {"JD", "John Doe", "", "555-0101"},
       "JD    John Doe" + blanks(19 + 27 + 6) + "555-0101"},
      {"longer fields cut to their columns, the number to its first 14",
       {"ABCDEFG", std::string(30, 'n'), std::string(30, 'r'), "123456789012345678"},
       "ABCDEF" + std::string(27, 'n') + std::string(27, 'r') + "12345678901234"},
      {"a line feed or Ctrl-Z becomes a blank, the ends trimmed",
       {"\nJD", "John\nDoe", "note\x1A", ""},
       "JD    John Doe" + blanks(19) + "note" + blanks(23 + 14)},
  };
  for (const Case &c : cases) {
    std::string record = directory::composeRecord(c.fields);
    EXPECT_EQ(record, c.record) << c.what;
    EXPECT_EQ(record.size(), static_cast<std::size_t>(directory::ENTRY_LENGTH)) << c.what;
  }
}

} // namespace

namespace {

// The record with `number` placed from column `at` (61 = the column's left
// edge), blanks around it.
std::string recordWithNumberAt(const std::string &number, int at) {
  std::string r = "JD    John Doe                   Office";
  r.resize(static_cast<std::size_t>(at - 1), ' ');
  r += number;
  r.resize(directory::ENTRY_LENGTH, ' ');
  return r;
}

// A remark of all 27 columns, the number typed right after it at column 61.
std::string fullRemarkThenNumber(const std::string &number) {
  std::string r = "AR    Accounts                   Accounts receivable departm" + number;
  r.resize(directory::ENTRY_LENGTH, ' ');
  return r;
}

TEST(NumberRule, TheNumberIsTheLastWordOfItsColumnWhereverItStands) {
  struct Case {
    std::string record;
    std::string number;
  } cases[] = {
      // Right-aligned, as zam-convert writes it: as it always dialled.
      {recordWithNumberAt("1-212-555-0147", 61), "1-212-555-0147"},
      {recordWithNumberAt("555-0101", 67), "555-0101"},
      // Typed from the column's edge, or anywhere in it, blanks after.
      {recordWithNumberAt("555-0101", 61), "555-0101"},
      {recordWithNumberAt("555-0101", 63), "555-0101"},
      {recordWithNumberAt("9", 74), "9"},
      {recordWithNumberAt("9", 73), "9"},
      // Blanks inside a number written with digits: the whole number, typed
      // from the column's edge or right-aligned.
      {recordWithNumberAt("555 0101", 61), "555 0101"},
      {recordWithNumberAt("555 0101", 67), "555 0101"},
      {recordWithNumberAt("030 1234567", 61), "030 1234567"},
      {recordWithNumberAt("+1 212 5550147", 61), "+1 212 5550147"},
      {recordWithNumberAt("(212) 555 0147", 61), "(212) 555 0147"},
      {recordWithNumberAt("030  1234567", 62), "030  1234567"},
      // A word with a letter is no part of the number, before or at its end.
      {recordWithNumberAt("Tel 5550101", 61), "5550101"},
      {recordWithNumberAt("555 0101 x12", 61), "x12"},
      // Only words of the number column join it: a remark's digits do not.
      {fullRemarkThenNumber(" 555 0101"), "555 0101"},
      {recordWithNumberAt("7", 60).replace(66, 8, "555-0101"), "555-0101"},
      // Only what stands inside columns 61-74 counts once the record ends in
      // a blank: a remark that fills its column to the last is not the number.
      {fullRemarkThenNumber("5550101"), "5550101"},
      // A blank column: no number.
      {recordWithNumberAt("", 61), ""},
      {std::string(60, 'x') + std::string(14, ' '), ""},
      {std::string(directory::ENTRY_LENGTH, ' '), ""},
      // A right-aligned number that runs back past the column is whole.
      {recordWithNumberAt("+44-20-7946-0958", 59), "+44-20-7946-0958"},
      // No blank at all: the whole line.
      {std::string(directory::ENTRY_LENGTH, '7'), std::string(directory::ENTRY_LENGTH, '7')},
      // Shorter than a record: what there is.
      {"AB CD", "CD"},
      {"AB ", ""},
      {"", ""},
  };
  for (const Case &c : cases)
    EXPECT_EQ(directory::entryNumber(c.record), c.number) << "[" << c.record << "]";
}

} // namespace
