// The rules that make directory records from contacts: numbers, names, initials, remarks, CP437.
#include "converter/record_rules.h"
#include "converter/text_encoding.h"

#include <gtest/gtest.h>

namespace {

using converter::Contact;
using converter::Phone;

TEST(RecordRules, NumbersLoseBlanksAlwaysAndPunctuationOnlyWhenTooLong) {
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {
      {"555 0100", "5550100"},
      {"+48 22 555 01 02", "+48225550102"},
      {"+1 (408) 555-0123", "+1408555-0123"}, // 15 without blanks: parentheses go
      {"(0)12 345-67-89", "(0)12345-67-89"},  // 14: kept as it is
      {"030/123.456.78", "030/123.456.78"},
      {"030/123.456.7890", "0301234567890"},    // 16 without blanks: dots and slash go
      {"0049 30/123.456.789", ""},                // still 15 without them
      {"+48-600-111-222", ""},                    // dashes stay: does not fit
      {"\t555\xC2\xA0" "0100 ", "5550100"},       // tab and no-break space
      {"12345678901234", "12345678901234"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(converter::fitNumber(c.in), c.out) << c.in;
}

TEST(RecordRules, TheNameIsFamilyCommaGivenElseFormattedElseOrganisation) {
  Contact both;
  both.family = "Kowalska";
  both.given = "Anna Maria";
  both.formatted = "Ania";
  EXPECT_EQ(converter::directoryName(both), "Kowalska, Anna Maria");
  EXPECT_EQ(converter::initialsOf(both), "AMK");
  Contact familyOnly;
  familyOnly.family = "Prince";
  EXPECT_EQ(converter::directoryName(familyOnly), "Prince");
  Contact formatted;
  formatted.formatted = "jean-luc picard";
  formatted.organisation = "Starfleet";
  EXPECT_EQ(converter::directoryName(formatted), "jean-luc picard");
  EXPECT_EQ(converter::initialsOf(formatted), "JLP");
  Contact org;
  org.organisation = "Acme S.L.";
  EXPECT_EQ(converter::directoryName(org), "Acme S.L.");
  Contact many;
  many.given = "a b c d";
  many.family = "e f g";
  EXPECT_EQ(converter::initialsOf(many), "ABCDEF");
  Contact accented;
  accented.given = "łukasz";
  accented.family = "élan";
  EXPECT_EQ(converter::initialsOf(accented), "L\x90"); // É is CP437 144
}

TEST(RecordRules, TextBecomesCp437WithNearLettersForWhatItLacks) {
  EXPECT_EQ(converter::toCp437("Łódź").text, "L\xA2" "dz");
  EXPECT_EQ(converter::toCp437("Müller").text, "M\x81ller");
  auto lossy = converter::toCp437("漢字");
  EXPECT_EQ(lossy.text, "??");
  EXPECT_TRUE(lossy.lossy);
  EXPECT_EQ(converter::fromCp437("M\x81ller"), "Müller");
}

TEST(RecordRules, OneRecordPerNumberTheRemarkSayingWhichOrTheOrganisationForOne) {
  Contact c;
  c.family = "Kowalska";
  c.given = "Anna";
  c.organisation = "Biuro";
  c.phones = {{"601 234 567", "mobile"}, {"22 555 01 02", "work"}, {"601234567", "home"}};
  auto built = converter::buildRecords(c);
  ASSERT_EQ(built.records.size(), 2u); // the same number twice is one record
  EXPECT_EQ(converter::recordFields(built.records[0]).remark, "mobile");
  EXPECT_EQ(converter::recordFields(built.records[1]).remark, "work");
  EXPECT_TRUE(built.reports.empty());

  c.phones = {{"601 234 567", "mobile"}};
  built = converter::buildRecords(c);
  ASSERT_EQ(built.records.size(), 1u);
  EXPECT_EQ(built.records[0],
            "AK    Kowalska, Anna             Biuro                           601234567");
  c.organisation.clear();
  c.title = "Plumber";
  EXPECT_EQ(converter::recordFields(converter::buildRecords(c).records[0]).remark, "Plumber");
  c.title.clear();
  c.note = "first line\nsecond";
  EXPECT_EQ(converter::recordFields(converter::buildRecords(c).records[0]).remark, "first line");
}

TEST(RecordRules, CutsAndLeftOutNumbersAreReportedOneLineEach) {
  Contact c;
  c.family = "Wolfeschlegelsteinhausenberger";
  c.given = "Hubert";
  c.organisation = "A remark that is far too long for its column";
  c.phones = {{"+49 30 123456789", ""}, {"+49-30-123-456-789", ""}};
  auto built = converter::buildRecords(c);
  ASSERT_EQ(built.records.size(), 1u);
  const std::string &r = built.records[0];
  ASSERT_EQ(r.size(), 74u);
  EXPECT_EQ(r.substr(6, 27), "Wolfeschlegelsteinhausenber");
  // A 14-character number: the remark stops a column short, so zamn's "after
  // the last blank" still finds the number alone.
  EXPECT_EQ(r.substr(59, 1), " ");
  EXPECT_EQ(r.substr(r.rfind(' ') + 1), "+4930123456789");
  ASSERT_EQ(built.reports.size(), 2u);
  EXPECT_EQ(r.substr(33, 26), "A remark that is far too l");
  EXPECT_EQ(built.reports[0], "\"Wolfeschlegelsteinhausenberger, Hubert\" (+49 30 123456789): "
                              "name cut to 27 characters; remark cut to 26 characters");
  EXPECT_EQ(built.reports[1], "\"Wolfeschlegelsteinhausenberger, Hubert\" (+49-30-123-456-789): "
                              "the number is longer than 14 characters: left out");
}

TEST(RecordRules, AContactWithoutANumberIsLeftOutAndSaidSo) {
  Contact c;
  c.formatted = "Only Email";
  auto built = converter::buildRecords(c);
  EXPECT_TRUE(built.records.empty());
  ASSERT_EQ(built.reports.size(), 1u);
  EXPECT_EQ(built.reports[0], "\"Only Email\": no telephone number: left out");
}

} // namespace
