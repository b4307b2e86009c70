// The rules that make directory records from contacts: numbers, names, initials, remarks, CP437.
#include "converter/record_rules.h"
#include "converter/text_encoding.h"
#include "directory/record.h"

#include <gtest/gtest.h>

namespace {

using converter::Contact;
using converter::Phone;

TEST(RecordRules, NumbersLoseBlanksAlwaysAndPunctuationOnlyWhenTooLong) {
  // The limit is 14 characters, and punctuation goes step by step until the number fits. "+1 (408)
  // 555-0123" has 15 without blanks; dropping the parentheses leaves 13, so the hyphen stays.
  // "+48-600-111-222" has nothing else to drop and loses its hyphens. A "(0)" after a country code
  // goes first of all, because it is not dialled from abroad. An empty result means that the
  // number does not fit even as bare digits, as with the 15 of 004930123456789.
  struct Case {
    const char *in;
    const char *out;
  } cases[] = {
      {"555 0100", "5550100"},
      {"+48 22 555 01 02", "+48225550102"},
      {"+1 (408) 555-0123", "+1408555-0123"}, // 15 without blanks: parentheses go
      {"(0)12 345-67-89", "(0)12345-67-89"},  // 14: kept as it is (no country code)
      {"030/123.456.78", "030/123.456.78"},
      {"030/123.456.7890", "0301234567890"},    // 16 without blanks: dots and slash go
      {"0049 30/123.456.789", ""},                // still 15 without them, no hyphens
      {"+48-600-111-222", "+48600111222"},        // 15: hyphens go last
      {"+49-171-6666666", "+491716666666"},
      {"+49 30 1234567-89", "+4930123456789"},
      {"+49 (0)89 123456-78", "+4989123456-78"},  // trunk prefix out, then it fits
      {"+49 (0)171 5555555", "+491715555555"},
      {"+44 (0) 20 7946 0018", "+442079460018"},
      {"0049 (0)30 123", "004930123"},
      {"+49-(0)-30-123", "+49-30-123"},
      {"+1-555-555-5555", "+15555555555"},        // the RFC examples
      {"+49-30-1234-5678-90", ""},                // 16 digits: left out
      {"\t555\xC2\xA0" "0100 ", "5550100"},       // tab and no-break space
      {"12345678901234", "12345678901234"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(converter::fitNumber(c.in), c.out) << c.in;
}

TEST(RecordRules, NumbersAreTheSameWhenTheirDialCharactersAre) {
  // dialCharacters is for comparing, not for writing: punctuation, letter case and the "(0)" after
  // a country code do not count. "*" and "#" do, since they are dialled, so "*31#555" is not
  // "31555".
  struct Case {
    const char *a;
    const char *b;
    bool same;
  } cases[] = {
      {"(0176) 123/45678", "0176 12345678", true},
      {"+49 (0)171 5555555", "+491715555555", true},
      {"1-800-my-apple", "1800MYAPPLE", true},
      {"555-0100", "555.0100", true},
      {"555 0100", "555 0101", false},
      {"*31#555", "31555", false},
  };
  for (const Case &c : cases)
    EXPECT_EQ(converter::dialCharacters(c.a) == converter::dialCharacters(c.b), c.same)
        << c.a << " / " << c.b;
}

TEST(RecordRules, InitialsUseOnlyCharactersCp437HasElseTheOrganisationElseNone) {
  // The names are UTF-8 bytes and the expected initials CP437, where 0x90 is É. Chinese and
  // Cyrillic names give the first letters of their Latin form. A Chinese name in one piece,
  // without a blank, counts as one word and gives a single W. The organisation steps in when the
  // name yields no letter at all, as with the emoji alone; "Acme Trading" is not used beside a
  // name that does.
  struct Case {
    const char *given;
    const char *family;
    const char *formatted;
    const char *organisation;
    const char *initials;
  } cases[] = {
      {"", "", "Mama \xF0\x9F\x98\x80", "", "M"},             // an emoji after the name
      {"\xE5\xB0\x8F\xE6\x98\x8E", "\xE7\x8E\x8B", "", "Acme Trading", "XW"}, // Xiaoming Wang
      {"", "", "\xE7\x8E\x8B\xE5\xB0\x8F\xE6\x98\x8E", "", "W"},
      {"\xC3\x89lodie", "\xE7\x8E\x8B", "", "Acme", "\x90W"}, // É, then Wang's
      {"\xD0\x98\xD0\xB2\xD0\xB0\xD0\xBD", "\xD0\x9F\xD0\xB5\xD1\x82\xD1\x80\xD0\xBE\xD0\xB2", "", "", "IP"},
      {"", "", "\xF0\x9F\x98\x80", "Acme", "A"}, // an emoji alone: the organisation's
  };
  for (const Case &c : cases) {
    Contact contact;
    contact.given = c.given;
    contact.family = c.family;
    contact.formatted = c.formatted;
    contact.organisation = c.organisation;
    EXPECT_EQ(converter::initialsOf(contact), c.initials) << c.given << c.formatted;
  }
}

TEST(RecordRules, TheNameIsFamilyCommaGivenElseFormattedElseOrganisation) {
  Contact both;
  both.family = "Kowalska";
  both.given = "Anna Maria";
  both.formatted = "Ania";
  EXPECT_EQ(converter::directoryName(both), "Kowalska, Anna Maria");
  // The initials take the given names first although the record puts the family name first: Anna,
  // Maria, Kowalska.
  EXPECT_EQ(converter::initialsOf(both), "AMK");
  Contact familyOnly;
  familyOnly.family = "Prince";
  EXPECT_EQ(converter::directoryName(familyOnly), "Prince");
  Contact formatted;
  formatted.formatted = "jean-luc picard";
  formatted.organisation = "Starfleet";
  EXPECT_EQ(converter::directoryName(formatted), "jean-luc picard");
  // A hyphen starts a new word as a blank does, hence J and L. The initials are made capitals
  // while the name itself keeps its small letters.
  EXPECT_EQ(converter::initialsOf(formatted), "JLP");
  Contact org;
  org.organisation = "Acme S.L.";
  EXPECT_EQ(converter::directoryName(org), "Acme S.L.");
  // Seven words for a column of six characters: the last one, g, is dropped.
  Contact many;
  many.given = "a b c d";
  many.family = "e f g";
  EXPECT_EQ(converter::initialsOf(many), "ABCDEF");
  // CP437 has no Ł and gives way to L, but it does have É, so the small é becomes 0x90 and not a
  // plain E.
  Contact accented;
  accented.given = "łukasz";
  accented.family = "élan";
  EXPECT_EQ(converter::initialsOf(accented), "L\x90"); // É is CP437 144
}

TEST(RecordRules, TextBecomesCp437WithNearLettersForWhatItLacks) {
  // 0xA2 is ó, which CP437 has; Ł and ź become L and z. The literal is split because the d would
  // be read as a hex digit.
  EXPECT_EQ(converter::toCp437("Łódź").text, "L\xA2" "dz");
  EXPECT_EQ(converter::toCp437("Müller").text, "M\x81ller");
  auto lossy = converter::toCp437("Mama 😀");
  // One "?" for the character, not one for each of its four UTF-8 bytes.
  EXPECT_EQ(lossy.text, "Mama ?");
  EXPECT_TRUE(lossy.lossy);
  // Lossy and transliterated are separate: a "?" stands for something lost, not for a name put
  // into Latin letters.
  EXPECT_FALSE(lossy.transliterated);
  // Latin letters CP437 lacks beyond Latin Extended-A still find their base letter.
  EXPECT_EQ(converter::toCp437("Nguy\xE1\xBB\x85n \xC7\x8E").text, "Nguyen a");
  EXPECT_EQ(converter::fromCp437("M\x81ller"), "Müller");
}

TEST(RecordRules, OneRecordPerNumberTheRemarkSayingWhichOrTheOrganisationForOne) {
  Contact c;
  c.family = "Kowalska";
  c.given = "Anna";
  c.organisation = "Biuro";
  // The first and third number have the same digits, so the third is dropped along with its label
  // "home". With two numbers left, the labels tell the records apart and take the place of the
  // organisation.
  c.phones = {{"601 234 567", "mobile", {}, false}, {"22 555 01 02", "work", {}, false},
              {"(601) 234-567", "home", {}, false}};
  auto built = converter::buildRecords(c);
  ASSERT_EQ(built.records.size(), 2u); // the same number twice is one record
  EXPECT_EQ(directory::recordFields(built.records[0]).remark, "mobile");
  EXPECT_EQ(directory::recordFields(built.records[1]).remark, "work");
  EXPECT_TRUE(built.reports.empty());

  // With a single number there is nothing to tell apart, so the label gives way to the
  // organisation.
  c.phones = {{"601 234 567", "mobile", {}, false}};
  built = converter::buildRecords(c);
  ASSERT_EQ(built.records.size(), 1u);
  // The columns in full: initials from 0, the name from 6, the remark from 33, and the number set
  // against the right edge at 74.
  EXPECT_EQ(built.records[0],
            "AK    Kowalska, Anna             Biuro                           601234567");
  // Emptying one field after the other shows the order in which the remark is chosen:
  // organisation, title, then note.
  c.organisation.clear();
  c.title = "Plumber";
  EXPECT_EQ(directory::recordFields(converter::buildRecords(c).records[0]).remark, "Plumber");
  c.title.clear();
  c.note = "first line\nsecond";
  // Just the first line of a note is used, since a record is a single line.
  EXPECT_EQ(directory::recordFields(converter::buildRecords(c).records[0]).remark, "first line");
}

TEST(RecordRules, CutsAndLeftOutNumbersAreReportedOneLineEach) {
  Contact c;
  c.family = "Wolfeschlegelsteinhausenberger";
  c.given = "Hubert";
  c.organisation = "A remark that is far too long for its column";
  // Without blanks the first number has exactly 14 characters and fits. The second has 15 even
  // without its hyphens, so it gives a report and no record.
  c.phones = {{"+49 30 123456789", "", {}, false}, {"+49-30-123-456-7890", "", {}, false}};
  auto built = converter::buildRecords(c);
  ASSERT_EQ(built.records.size(), 1u);
  const std::string &r = built.records[0];
  ASSERT_EQ(r.size(), 74u);
  // The name stops a column short of a remark, which would join it.
  EXPECT_EQ(r.substr(6, 27), "Wolfeschlegelsteinhausenbe ");
  // A 14-character number: the remark stops a column short, so zamn's "after
  // the last blank" still finds the number alone.
  EXPECT_EQ(r.substr(59, 1), " ");
  EXPECT_EQ(r.substr(r.rfind(' ') + 1), "+4930123456789");
  ASSERT_EQ(built.reports.size(), 2u);
  // The remark starts at column 33 and stops after 26 characters at 58; column 59 stays blank and
  // the number fills 60 to 73.
  EXPECT_EQ(r.substr(33, 26), "A remark that is far too l");
  EXPECT_EQ(built.reports[0], "\"Wolfeschlegelsteinhausenberger, Hubert\" (+49 30 123456789): "
                              "name cut to 26 characters; remark cut to 26 characters");
  // built is not made anew, so the reports checked at the end are still those of the first call,
  // with the organisation.
  c.organisation.clear();
  EXPECT_EQ(converter::buildRecords(c).records[0].substr(6, 27), "Wolfeschlegelsteinhausenber")
      << "without a remark the name has all 27 columns";
  EXPECT_EQ(built.reports[1], "\"Wolfeschlegelsteinhausenberger, Hubert\" (+49-30-123-456-7890): "
                              "the number is longer than 14 characters: left out");
}

TEST(RecordRules, AContactWithoutANumberIsLeftOutAndSaidSo) {
  Contact c;
  c.formatted = "Only Email";
  auto built = converter::buildRecords(c);
  EXPECT_TRUE(built.records.empty());
  // The line names the contact without a number in parentheses, as there is none to show.
  ASSERT_EQ(built.reports.size(), 1u);
  EXPECT_EQ(built.reports[0], "\"Only Email\": no telephone number: left out");
}

} // namespace

namespace {

TEST(RecordRules, NamesInEveryScriptAreWrittenInLatinLettersWithTheirInitialsAndSaid) {
  // The last field separates two kinds of change. A Latin letter that CP437 lacks is replaced by
  // its base letter without a word, as Ł in Łukasz; a name in another script is reported. One part
  // in another script is enough: "Петрова, Anna" is reported as a whole. CP437 has a few Greek
  // letters among its symbols, and the row with αβγ makes sure that they are not used for names.
  struct Case {
    const char *script;
    const char *family;
    const char *given;
    const char *name;     // as the record holds it (CP437 shown as UTF-8)
    const char *initials; // from the Latin form
    bool said;            // a line says the name was written in Latin letters
  } cases[] = {
      {"Cyrillic", "Петров", "Иван", "Petrov, Ivan", "IP", true},
      {"Greek", "Κωνσταντίνου", "Ελένη", "Konstantinou, Elene", "EK", true},
      {"Greek never as PC symbols", "Μαμα", "αβγ", "Mama, abg", "AM", true},
      {"Chinese", "王", "小明", "Wang, Xiaoming", "XW", true},
      {"Japanese kana", "やまだ", "タロー", "Yamada, Taro", "TY", true},
      {"Arabic", "الأحمد", "محمد", "Alahmd, Mhmd", "MA", true},
      {"Hebrew", "כהן", "יוסף", "Khn, Ywsp", "YK", true},
      {"Thai", "ใจดี", "สมชาย", "Cidi, Smchay", "SC", true},
      {"Latin with diacritics", "Wójcik", "Łukasz", "Wójcik, Lukasz", "LW", false},
      {"Vietnamese", "Nguyễn", "Thị", "Nguyen, Thi", "TN", false},
      {"Latin and Cyrillic", "Петрова", "Anna", "Petrova, Anna", "AP", true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.script);
    Contact contact;
    contact.family = c.family;
    contact.given = c.given;
    contact.phones = {{"555 0100", "", {}, false}};
    auto built = converter::buildRecords(contact);
    ASSERT_EQ(built.records.size(), 1u);
    directory::RecordFields f = directory::recordFields(built.records[0]);
    // The record is turned back from CP437, so that the table can be written in UTF-8 and still
    // expect the ó of Wójcik.
    EXPECT_EQ(converter::fromCp437(f.name), c.name);
    EXPECT_EQ(converter::fromCp437(f.initials), c.initials);
    // The report quotes the name as it came in, family name first, so that the contact can be
    // found in the source.
    std::string original = std::string(c.family) + ", " + c.given;
    std::vector<std::string> said;
    if (c.said)
      said.push_back("\"" + original + "\": name written in Latin letters as \"" + c.name + "\"");
    EXPECT_EQ(built.reports, said);
  }
}

TEST(RecordRules, ARemarkInAnotherScriptIsWrittenInLatinLettersAndWhatHasNoFormIsAQuestionMark) {
  Contact c;
  c.family = "Kowalska";
  c.given = "Anna";
  // This remark needs both remedies: the Cyrillic word has a Latin form, where ш ends as a plain
  // s, and the emoji has none and becomes "?". Both are told in a single line for the record,
  // parted by a semicolon.
  c.organisation = "Ромашка 😀";
  c.phones = {{"555 0100", "", {}, false}};
  auto built = converter::buildRecords(c);
  ASSERT_EQ(built.records.size(), 1u);
  EXPECT_EQ(directory::recordFields(built.records[0]).remark, "Romaska ?");
  EXPECT_EQ(built.reports, std::vector<std::string>{
                               "\"Kowalska, Anna\" (555 0100): remark written in Latin letters as "
                               "\"Romaska ?\"; characters CP437 lacks written as \"?\""});
}

} // namespace
