// The number a record dials, wherever it was typed in its column.
#include "directory/record.h"

#include <gtest/gtest.h>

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
      // Blanks inside: the last word, as a right-aligned one has always had it.
      {recordWithNumberAt("555 0101", 61), "0101"},
      {recordWithNumberAt("555 0101", 67), "0101"},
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
