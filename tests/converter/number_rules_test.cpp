// zam-convert's numbers read in a home country: extensions, vanity letters,
// vCard 4.0 tel: URIs and the duplicates of --merge, as tables.
#include "converter/directory_output.h"
#include "converter/persons.h"
#include "converter/record_rules.h"
#include "converter/vcard_writer.h"
#include "tests/converter/converter_fixture.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// An empty region is how the tables below ask for no home country.
directory::HomeCountry home(const char *region) {
  return directory::HomeCountry{region};
}

// One contact for all tests here, differing in its numbers alone. The name fits its column and
// there is no organisation, so a report can come from nothing but the numbers.
converter::Contact contactWith(const std::vector<std::string> &numbers) {
  converter::Contact c;
  c.given = "Anna";
  c.family = "Weber";
  for (const std::string &n : numbers)
    c.phones.push_back(converter::Phone{n, "", "", false});
  return c;
}

} // namespace

TEST(NumberRules, AnExtensionFollowsAfterACommaWhereItFitsElseItIsLeftOffAndSaid) {
  const std::string leftOff = "left off: it does not fit with the number";
  // The number column holds 14 characters, and the comma and extension count. "+12125550147,123"
  // has 16, but the national "2125550147,123" has exactly 14, so the US row keeps its extension.
  // For a GB home the German number has no shorter form: "+49301234567,89" is 15, so 89 is left
  // off. With parentheses "(212)555-0147,9" would be 15; without them it is 13 and the hyphen can
  // stay.
  struct Case {
    const char *home;
    std::string number, record, note;
  } cases[] = {
      {"US", "+1 212 555 0147 x123", "2125550147,123", ""}, // only the national form fits
      {"US", "212-555-0147 ext. 12", "2125550147,12", ""},
      {"US", "(212) 555-0147;ext=9", "212555-0147,9", ""},
      {"US", "4155550149ext7", "4155550149,7", ""},
      {"DE", "+49 30 1234567 ext. 89", "0301234567,89", ""},
      {"GB", "+49 30 1234567 ext. 89", "+49301234567", "extension 89 " + leftOff}, // not the home's
      {"US", "+1 212 555 0147 x1234567", "+12125550147", "extension 1234567 " + leftOff},
      // Without a home country an international number's extension still is one.
      {"", "+1 212 555 0147 x123", "+12125550147", "extension 123 " + leftOff},
      {"", "+49 30 123456 x12", "+4930123456,12", ""},
      // A national number then is only text, as before.
      {"", "555-0147 x12", "555-0147x12", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.home) + ": " + c.number);
    converter::RecordNumber n = converter::recordNumber(c.number, home(c.home));
    EXPECT_EQ(n.number, c.record);
    // No note must mean an empty list, not a list with one empty string.
    EXPECT_EQ(n.notes, c.note.empty() ? std::vector<std::string>{} : std::vector{c.note});
  }
}

TEST(NumberRules, VanityLettersBecomeKeypadDigitsSaidOncePerRecord) {
  // F-L-O-W-E-R-S is 3-5-6-9-3-7-7 on the keypad. "1-800-3569377" has 13 characters and keeps its
  // hyphens; with ",12" it would have 16, without hyphens it has 14.
  struct Case {
    const char *home;
    std::string number, record;
    bool said;
  } cases[] = {
      {"US", "1-800-FLOWERS", "1-800-3569377", true},
      {"US", "1-800-MY-APPLE", "1-800-69-27753", true},
      {"US", "1-800-FLOWERS x12", "18003569377,12", true}, // hyphens dropped to fit
      {"US", "555-0147 x12", "555-0147,12", false}, // "x" marks the extension
      {"", "1-800-FLOWERS", "1-800-FLOWERS", false}, // without a home: as written
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::string(c.home) + ": " + c.number);
    converter::BuiltRecords built = converter::buildRecords(contactWith({c.number}), home(c.home));
    ASSERT_EQ(built.records.size(), 1u);
    EXPECT_EQ(directory::recordFields(built.records[0]).number, c.record);
    // The report quotes the number as the contact gave it, not as the record holds it, so that it
    // can be found in the input.
    if (c.said)
      EXPECT_EQ(built.reports, std::vector<std::string>{"\"Weber, Anna\" (" + c.number +
                                                        "): letters written as the keypad's digits"});
    else
      EXPECT_TRUE(built.reports.empty());
  }
}

TEST(NumberRules, OneContactsNumbersAreOneWhenTheyAreTheSameNumberInTheHomeCountry) {
  // The first three are one German mobile number in three notations, the fourth is another number,
  // so a German home gives two records. Without a home the national and the +49 form stay apart,
  // and the +49 form just fits with 14 characters.
  const std::vector<std::string> numbers = {"0176 12345678", "+49 176 12345678",
                                            "0049 176 12345678", "030 1234567"};
  EXPECT_EQ(converter::buildRecords(contactWith(numbers), home("DE")).records.size(), 2u);
  // Without one only the same dial characters are (and "004917612345678"
  // does not fit the column).
  EXPECT_EQ(converter::buildRecords(contactWith(numbers), {}).records.size(), 3u);
}

TEST(NumberRules, Vcard4TelUrisAreGlobalOrCarryTheirContextElseText) {
  // With a home country the national 0 gives way to +49, and the comma before an extension becomes
  // ";ext=". Short and service numbers have no global form, so they carry the country in
  // phone-context. What cannot be a tel: URI falls back to a plain TEL, where a comma has to be
  // escaped with a backslash.
  struct Case {
    const char *home;
    std::string number, line;
  } cases[] = {
      {"DE", "030-1234567", "TEL;VALUE=uri:tel:+49-30-1234567"},
      {"DE", "+442079460958", "TEL;VALUE=uri:tel:+44-20-7946-0958"},
      {"US", "2125550147,123", "TEL;VALUE=uri:tel:+1-212-555-0147;ext=123"},
      {"US", "147", "TEL;VALUE=uri:tel:147;phone-context=+1"},
      {"US", "*31#", "TEL;VALUE=uri:tel:*31#;phone-context=+1"},
      {"DE", "Reception", "TEL:Reception"},
      // Without a home country: as written, where a tel: URI can hold it.
      {"", "555-0147", "TEL;VALUE=uri:tel:555-0147"},
      {"", "+12125550147", "TEL;VALUE=uri:tel:+12125550147"},
      {"", "555-0147,12", "TEL:555-0147\\,12"},
  };
  for (const Case &c : cases) {
    directory::RecordFields r{"AW", "Weber, Anna", "", c.number};
    std::string card = converter::vcardText({r}, converter::VcardVersion::V4, home(c.home));
    // The line breaks on both sides make the whole line count: a longer line that merely begins
    // with the expected text does not match.
    EXPECT_NE(card.find("\r\n" + c.line + "\r\n"), std::string::npos)
        << c.home << ": " << c.number << "\n"
        << card;
  }
}

TEST(NumberRules, MergeTakesTheSameNumberInAnotherNotationForOneAlreadyThere) {
  test_support::TempDir dir;
  {
    // The stream is a temporary and closes at the end of this statement, so the record is on disk
    // before startDirectory reads it.
    std::ofstream(dir.file("PHONE.DIR"), std::ios::binary)
        << directory::composeRecord({"AW", "Weber, Anna", "", "030 1234567"}) << "\r\n";
  }
  struct Case {
    const char *home;
    std::size_t already;
  } cases[] = {{"DE", 1}, {"", 0}};
  for (const Case &c : cases) {
    converter::GatheredRecords g = converter::startDirectory(
        dir.file("PHONE.DIR"), converter::DirectoryOptions{true, false, home(c.home)});
    ASSERT_EQ(g.error, "");
    // For a German home this is the "030 1234567" already there, so it counts as one already
    // present. Without a home nothing says that 0 stands for +49, and it counts as new.
    converter::addRecord(g, directory::composeRecord({"AW", "Weber, Anna", "", "+49301234567"}));
    // Another number, and the same number for another name, are added.
    converter::addRecord(g, directory::composeRecord({"AW", "Weber, Anna", "", "+49401234567"}));
    converter::addRecord(g, directory::composeRecord({"BW", "Weber, Ben", "", "+49301234567"}));
    EXPECT_EQ(g.already, c.already) << c.home;
  }
}
