// Each exporter's sample file converted record for record, and the round trips back to the same bytes.
#include "converter/persons.h"
#include "tests/converter/converter_fixture.h"

namespace {

// One expected conversion: a fixture file, the exit status, and the full text of what is written
// and reported. Records and messages are compared in order, so a row must list them in the order
// the converter produces them, not just the right set.
struct Sample {
  const char *file;
  // 0 where the conversion reports nothing, 1 where it writes records but reports a loss or a
  // changed reading. In the table a row has messages exactly when its status is 1.
  int status;
  // Each string is 74 characters: initials from column 0, name from 6, remark from 33, and the
  // number right-aligned to end at 74. Widths count characters, not UTF-8 bytes, so a row with
  // "Müller" is longer in bytes than a plain one.
  std::vector<std::string> records; // UTF-8 view of the CP437 lines, in file order
  // A message beginning "IN: " stands for one that names the input file. The path depends on where
  // the fixtures lie, so the test puts it in at run time.
  std::vector<std::string> messages;
};

// Numbers lose their spaces, and also their hyphens where they would not fit in 14 characters:
// "(0)12 345-67-89" becomes the 14 characters "(0)12345-67-89", while "+1-555-555-5555" has 15 and
// becomes "+15555555555". "+49-30-1234-5678-901" still has 16 without hyphens, so that record is
// left out. Names sort by their CP437 bytes, not by a language's alphabet: "Krüger" comes before
// "Köhler" because "r" is 0x72 and "ö" is 0x94. A new row must follow the same order.
const std::vector<Sample> SAMPLES = {
    {"google.vcf", 1,
     {"AK    Kowalska, Anna             mobile                       +48601234567",
      "AK    Kowalska, Anna             work                         +48225550102",
      "LN    Nowak, Lukasz              Met at the conference, Kra (0)12345-67-89",
      "BS    Smith, Bob                 Plumber                         +15550100"},
     {"\"Nowak, Łukasz\" ((0)12 345-67-89): remark cut to 26 characters"}},
    {"apple.vcf", 0,
     {"JA    Appleseed, John            main                        +1408555-0123",
      "JA    Appleseed, John            mobile                       +14085550199",
      "JA    Appleseed, John            work                       1-800-MY-APPLE",
      "JM    Müller, Jürgen             Office                         0301234567"},
     {}},
    {"android.vcf", 0,
     {"FG    Gérard, François           Line one                     +33123456789",
      "ZW    Wójcik, Zofia              mobile                       +48600111222",
      "ZW    Wójcik, Zofia              home                            221112233"},
     {}},
    {"v4.vcf", 1,
     {"AR    Acme Reception             Acme S.L.                    +34915550001",
      "CD    Díaz, Carla                mobile                     +34-600-123456",
      "CD    Díaz, Carla                work                         +34915550000"},
     {"\"Díaz, Carla\": extension 12 of +34915550000 left off"}},
    {"hyphens.vcf", 1,
     {"JB    Becker, Jonas              work                       +4930123456789",
      "JB    Becker, Jonas              home                       +4989123456-78",
      "JB    Becker, Jonas              mobile                      +491715555555",
      "FD    Dawson, Frank              work                         +19196769515",
      "FD    Dawson, Frank              fax                          +19196769564",
      "JD    Doe, J.                    home                         +15555555555",
      "JD    Doe, J.                    work                        +491716666666"},
     {"\"Doe, J.\": extension 5555 of +1-555-555-5555 left off",
      "\"Becker, Jonas\" (+49-30-1234-5678-901): the number is longer than 14 characters: left "
      "out"}},
    {"outlook_full.csv", 0,
     {"AB    Byron, Ada                 assistant                         5550101",
      "AB    Byron, Ada                 callback                          5550102",
      "AB    Byron, Ada                 ISDN                              5550103",
      "AB    Byron, Ada                 radio                             5550104",
      "AB    Byron, Ada                 TTY/TDD                           5550105",
      "AB    Byron, Ada                 telex                             5550106",
      "KL    Lee, Kim                                                     5550200"},
     {}},
    {"german_outlook.csv", 1,
     {"JB    Böhm, Jörg                                                    040557",
      "KK    Krüger, Käthe                                                 040558",
      "BK    Köhler, Björn                                                 040555",
      "UL    Lo, Uwe                                                       040556",
      "JM    Müller, Jürgen             work                           0301234567",
      "JM    Müller, Jürgen             mobile                        01712345678",
      "GS    Straßer, Günther                                        017612345678"},
     {"IN: 5 lines: not UTF-8, read as Windows-1252 (lines 2, 3, 4, ...)"}},
    {"windows1252.vcf", 1,
     {"JB    Böhm, Jörg                                                   5550102",
      "KK    Krüger, Käthe                                                5550104",
      "JM    Müller, Jürgen                                               5550101",
      "PA    Plain Ascii                                                  5550103",
      "GS    Straßer, Günther                                             5550105"},
     {"IN: 4 cards: not UTF-8, read as Windows-1252 (lines 1, 5, 13, ...)"}},
    {"french_thunderbird.csv", 0,
     {"AP    Poulain, Amélie            work                           0123456789",
      "AP    Poulain, Amélie            mobile                         0612345678"},
     {}},
    {"spanish_outlook.csv", 0,
     {"CGL   García López, Carmen       work                            915550102",
      "CGL   García López, Carmen       mobile                          600123456"},
     {}},
    {"joined.vcf", 0,
     {"FF    First File                                                   5550101",
      "SF    Second File                                                  5550102"},
     {}},
    {"samsung.vcf", 1,
     {"L     Li                                                     +861012345678",
      "M     Mama ?                     mobile                        01711111111",
      "M     Mama ?                     Büro                           0302222222",
      "XW    Wang, Xiaoming             Acme Trading               +8613800138000"},
     {"\"Mama 😀\" (0171 1111111): characters CP437 lacks written as \"?\"",
      "\"Mama 😀\" (030 2222222): characters CP437 lacks written as \"?\"",
      "\"王, 小明\": name written in Latin letters as \"Wang, Xiaoming\"",
      "\"李\": name written in Latin letters as \"Li\""}},
    {"same_number.vcf", 0,
     {"AS    Schulz, Anke               mobile                       017612345678",
      "AS    Schulz, Anke               work                          +4930555-01"},
     {}},
    {"google.csv", 0,
     {"AK    Kowalska, Anna             mobile                       +48601234567",
      "AK    Kowalska, Anna             work                         +48225550102",
      "BS    Smith, Bob                 home                            +15550100",
      "BS    Smith, Bob                 home                            +15550101"},
     {}},
    {"thunderbird.csv", 0,
     {"DS    Scully, Dana               work                         202-555-0143",
      "DS    Scully, Dana               mobile                         2025550199"},
     {}},
    {"outlook.csv", 0,
     {"FM    Mulder, Fox                                            (202)555-0100",
      "WS    Skinner, Walter            FBI                         (202)555-0111"},
     {}},
};

// Runs the converter in process on each row and checks status, messages and written lines. The
// checks are EXPECTs, so one wrong sample does not hide the results of those after it, and the
// trace names the file that failed.
TEST(ConvertSamples, EachExportersFileGivesItsRecordsSortedWithTheReportedLosses) {
  for (const Sample &s : SAMPLES) {
    SCOPED_TRACE(s.file);
    // Made anew for each sample, so the PHONE.DIR read below can only come from this run and not
    // from the sample before.
    test_support::TempDir dir;
    auto result = runConvert({fixturePath(s.file), dir.file("PHONE.DIR")});
    EXPECT_EQ(result.status, s.status);
    std::vector<std::string> messages;
    // Turns the "IN: " entries into real messages. substr(2) drops only "IN" and keeps the colon,
    // so "IN: 4 cards: ..." becomes the fixture's path followed by ": 4 cards: ...".
    for (const std::string &m : s.messages)
      messages.push_back(m.starts_with("IN: ") ? fixturePath(s.file) + m.substr(2) : m);
    // Both lists are flattened to one string, so a missing, extra or swapped message fails this
    // single comparison and the output shows both lists whole.
    EXPECT_EQ(joined(result.messages), joined(messages));
    EXPECT_EQ(joined(directoryLines(dir.readFile("PHONE.DIR"))), joined(s.records));
  }
}

// Converts each TEL twice, once beside a home number and once alone. With two numbers the remark
// has to tell them apart, so a standard type such as "cell" gives "mobile". Alone, a standard type
// gives a blank remark, while a label of the user's own, such as "Ferienhaus", stays. Apple's
// "_$!<Other>!$_" counts as standard and is written "other", whereas "Bureau" keeps its capital.
// VOICE and PREF name no kind of telephone and so give nothing.
TEST(ConvertSamples, ALabelOfTheUsersOwnIsTheRemarkAsWrittenAndALoneNumberKeepsItToo) {
  struct Case {
    const char *what;
    const char *tel; // the first of two TEL lines
    const char *remark;
    const char *alone; // the remark when it is the card's only TEL
  } cases[] = {
      {"vCard 3.0 type of the user's own", "TEL;TYPE=Ferienhaus:555 0101", "Ferienhaus",
       "Ferienhaus"},
      {"Android's bare X- parameter", "TEL;X-Werkstatt:555 0101", "Werkstatt", "Werkstatt"},
      {"Apple's label of the user's own keeps its case",
       "item1.TEL:555 0101\r\nitem1.X-ABLabel:Bureau", "Bureau", "Bureau"},
      {"Apple's own label", "item1.TEL:555 0101\r\nitem1.X-ABLabel:_$!<Other>!$_", "other", ""},
      {"a standard type", "TEL;TYPE=CAR,VOICE:555 0101", "car", ""},
      {"one of the five", "TEL;TYPE=cell:555 0101", "mobile", ""},
      {"only attributes", "TEL;TYPE=VOICE,PREF:555 0101", "", ""},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    // The part both files share, up to and including the tested TEL. The cast to std::string is
    // needed because two char pointers cannot be added with "+". A tel value may itself hold two
    // lines joined by CRLF, as the X-ABLabel cases do, so only its last line end is added here.
    std::string head = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Meier;Peter;;;\r\n" + std::string(c.tel) + "\r\n";
    dir.writeFile("two.vcf", head + "TEL;TYPE=HOME:555 0102\r\nEND:VCARD\r\n");
    dir.writeFile("one.vcf", head + "END:VCARD\r\n");
    // ASSERT rather than EXPECT: without a successful run there is no file worth reading back. A
    // failure here ends the whole test, so the cases after it are not tried. Status 0 also shows
    // that leaving out a standard label is not reported as a loss.
    ASSERT_EQ(runConvert({dir.file("two.vcf"), dir.file("TWO.DIR")}).status, 0);
    ASSERT_EQ(runConvert({dir.file("one.vcf"), dir.file("ONE.DIR")}).status, 0);
    // The tested number comes first even where its remark sorts after "home", as "mobile" and
    // "other" do, so remarks do not decide the order within one person.
    EXPECT_EQ(joined(directoryLines(dir.readFile("TWO.DIR"))),
              joined({record("PM", "Meier, Peter", c.remark, "5550101"),
                      record("PM", "Meier, Peter", "home", "5550102")}));
    EXPECT_EQ(joined(directoryLines(dir.readFile("ONE.DIR"))),
              joined({record("PM", "Meier, Peter", c.alone, "5550101")}));
  }
}

// Tries each heading as the first of two number columns. A general word such as "Telefon" gives a
// blank remark, and a word for a mobile, such as "Handy" or "Cellulare", gives "mobile". The
// accented headings are UTF-8 in the file, and "TEL." shows that neither capitals nor a final full
// stop prevent a match.
TEST(ConvertSamples, CsvColumnsNamedPhoneOrTelephoneInEachLanguageAreNumbers) {
  struct Case {
    const char *header;
    const char *remark;
  } cases[] = {
      {"Name,Phone", ""},          {"Name,Telephone", ""},       {"Name,Phone Number", ""},
      {"Name,Tel", ""},            {"Name,TEL.", ""},            {"Name,Mobile", "mobile"},
      {"Name,Telefon", ""},        {"Name,Telefonnummer", ""},   {"Name,Handy", "mobile"},
      {"Name,Téléphone", ""},      {"Name,Tél.", ""},            {"Name,Teléfono", ""},
      {"Name,Número de teléfono", ""}, {"Name,Telefono", ""},    {"Name,Telefoon", ""},
      {"Name,Telefone", ""},       {"Name,Cellulare", "mobile"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.header);
    test_support::TempDir dir;
    // With a second number, so that the remark says which.
    dir.writeFile("in.csv", std::string(c.header) +
                                ",Work Phone\r\nAnna Kowalska,601 234 567,22 555 01 02\r\n");
    auto result = runConvert({dir.file("in.csv"), dir.file("PHONE.DIR")});
    EXPECT_EQ(result.status, 0) << joined(result.messages);
    // The name comes from a single Name column and is kept as written, "Anna Kowalska", without
    // being turned round to "Kowalska, Anna". Its initials follow the words in that order, giving
    // AK.
    EXPECT_EQ(joined(directoryLines(dir.readFile("PHONE.DIR"))),
              joined({record("AK", "Anna Kowalska", c.remark, "601234567"),
                      record("AK", "Anna Kowalska", "work", "225550102")}));
  }
}

// Tells two failures apart, both with status 2. With a name column but no numbers, the message
// counts the contacts lost, here 2, and a second message says nothing was written. With neither
// kind of column the file is refused as no address book, and that is the only message. Both quote
// the header line, so the user sees what was read.
TEST(ConvertSamples, AHeaderWithoutAColumnTheReaderKnowsIsSaidNamingIt) {
  test_support::TempDir dir;
  dir.writeFile("mail.csv", "Name,E-mail Address\r\nAnna,anna@example.com\r\nBob,bob@example.com\r\n");
  auto mail = runConvert({dir.file("mail.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(mail.status, 2);
  EXPECT_EQ(joined(mail.messages),
            dir.file("mail.csv") + ": the first line (\"Name,E-mail Address\") names no column of "
                                   "telephone numbers (such as \"Phone\" or \"Mobile Phone\"): its 2 "
                                   "contacts left out\n" +
                dir.file("PHONE.DIR") + ": nothing to write: no contact with a telephone number\n");
  dir.writeFile("shoes.csv", "Shoe Size,Colour\r\n44,blue\r\n");
  auto shoes = runConvert({dir.file("shoes.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(shoes.status, 2);
  EXPECT_EQ(joined(shoes.messages),
            dir.file("shoes.csv") + ": the first line (\"Shoe Size,Colour\") names no column of names "
                                    "or telephone numbers: not an address book CSV\n");
}

// The whole record is checked, so the cases also fix how remark and initials are chosen. "Doe,
// Jane" in a Name column gives DJ, in the order written, while separate First Name and Last Name
// columns give JK for "Kowalski, Jan". A lone mobile number needs no label, so the company fills
// the remark. A note of two lines gives only its first line, "first, line", with no message. The
// byte-order mark must not stick to the first heading, or the Initials column that supplies XY
// would not be recognised.
TEST(ConvertSamples, CsvQuotingWithCommasAndLineBreaksAndSemicolonSeparatorsReadRight) {
  struct Case {
    const char *what;
    std::string csv;
    std::string record;
  } cases[] = {
      {"commas and a line break in quotes",
       "Name,Notes,Number\r\n\"Doe, Jane\",\"first, line\nsecond \"\"quoted\"\"\",555 0100\r\n",
       record("DJ", "Doe, Jane", "first, line", "5550100")},
      {"semicolons", "First Name;Last Name;Company;Mobile Phone\r\nJan;Kowalski;\"Firma; S.A.\";601 234 567\r\n",
       record("JK", "Kowalski, Jan", "Firma; S.A.", "601234567")},
      {"a byte-order mark and LF lines", "\xEF\xBB\xBFInitials,Name,Remark,Number\nXY,Plain,r,1\n",
       record("XY", "Plain", "r", "1")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    test_support::TempDir dir;
    dir.writeFile("in.csv", c.csv);
    auto result = runConvert({dir.file("in.csv"), dir.file("PHONE.DIR")});
    EXPECT_EQ(result.status, 0) << joined(result.messages);
    // joined() ends each entry with a line feed, so one expected record needs one added here. A
    // second record in the file would fail the comparison.
    EXPECT_EQ(joined(directoryLines(dir.readFile("PHONE.DIR"))), c.record + "\n");
  }
}

// Checks the raw bytes, which the comparisons of decoded lines elsewhere do not show: one byte for
// each character, and CRLF after each 74.
TEST(ConvertSamples, TheWrittenFileIsCp437WithCrLfLinesOf74Characters) {
  test_support::TempDir dir;
  runConvert({fixturePath("apple.vcf"), dir.file("PHONE.DIR")});
  std::string bytes = dir.readFile("PHONE.DIR");
  // Four records of 74 bytes plus CRLF make 304 bytes. It has to be an ASSERT, because substr in
  // the loop throws when its start lies past the end of a shorter file.
  ASSERT_EQ(bytes.size(), 4u * 76u);
  for (std::size_t i = 0; i < 4; ++i)
    EXPECT_EQ(bytes.substr(i * 76 + 74, 2), "\r\n");
  // "ü" is CP437 129.
  EXPECT_NE(bytes.find("M\x81ller, J\x81rgen"), std::string::npos);
}

// A directory typed by hand, in the order the importer sorts to.
std::string handTyped() {
  // Raw CP437 bytes: 0x81 is "ü", 0x9A "Ü", 0xA2 "ó" and 0xE1 "ß". The literal is split after
  // "\xE1" because the "e" that follows is a hex digit and would be taken into the escape. VX and
  // the blank initials of "Nobody, Known" do not follow from the names, so they survive a round
  // trip only if the file between carries them. The quotes, semicolon, backslash and commas
  // exercise the escaping of both formats. Several tests below spell out this content, so a change
  // here means changing them too.
  return record("AK", "Kowalska, Anna", "mobile", "+48601234567") + "\r\n" +
         record("AK", "Kowalska, Anna", "work", "+48225550102") + "\r\n" +
         record("M\x9A", "M\x81ller, J\x81rgen", "B\x81ro, Stra\xE1" "e 5", "0301234567") + "\r\n" +
         record("", "Nobody, Known", "", "5550199") + "\r\n" +
         record("S", "Smith, \"Bob\"; Jr.", "a\\b, c", "+15550100") + "\r\n" +
         record("VX", "Veltrix Corporation", "Tech Support", "1-555-555-0199") + "\r\n" +
         record("ZW", "W\xA2jcik, Zofia", "home", "221112233") + "\r\n";
}

// The format of each file follows from its extension, as no option names one. Status 0 is required
// both ways, so neither direction may report a loss.
TEST(ConvertSamples, ADirectoryComesBackByteForByteThroughVcardAndThroughCsv) {
  for (const char *middle : {"phone.vcf", "phone.csv"}) {
    SCOPED_TRACE(middle);
    test_support::TempDir dir;
    dir.writeFile("PHONE.DIR", handTyped());
    auto out = runConvert({dir.file("PHONE.DIR"), dir.file(middle)});
    EXPECT_EQ(out.status, 0) << joined(out.messages);
    auto back = runConvert({dir.file(middle), dir.file("BACK.DIR")});
    EXPECT_EQ(back.status, 0) << joined(back.messages);
    // Compares the files as bytes, not as decoded lines, so order, padding, encoding and line ends
    // must all return unchanged.
    EXPECT_EQ(dir.readFile("BACK.DIR"), handTyped());
  }
}

TEST(ConvertSamples, TheVcardWrittenHasOneCardPerPersonWithAStableUidAndOneTelPerRecord) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", handTyped());
  ASSERT_EQ(runConvert({dir.file("PHONE.DIR"), dir.file("out.vcf")}).status, 0);
  std::string v = dir.readFile("out.vcf");
  // Searches for Anna's whole card as one string, which fixes the order of its lines and requires
  // each X-ZAM-REMARK to stand directly after its TEL. The expected UID comes from the converter's
  // own function, so this checks that the card uses it, not what value it has.
  EXPECT_NE(v.find("BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//zam//zam-convert//EN\r\nUID:" +
                   converter::personUid("Kowalska, Anna", 0) +
                   "\r\nN:Kowalska;Anna;;;\r\nFN:Anna Kowalska\r\nX-ZAM-INITIALS:AK\r\n"
                   "TEL;TYPE=CELL:+48601234567\r\nX-ZAM-REMARK:mobile\r\n"
                   "TEL;TYPE=WORK:+48225550102\r\nX-ZAM-REMARK:work\r\nEND:VCARD\r\n"),
            std::string::npos)
      << v;
  // Seven records, six persons.
  std::size_t cards = 0;
  // Each search starts one character past the last hit; starting at the hit itself would find it
  // again without end.
  for (std::size_t at = v.find("BEGIN:VCARD"); at != std::string::npos; at = v.find("BEGIN:VCARD", at + 1))
    ++cards;
  EXPECT_EQ(cards, 6u);
  // A remark that names no kind of telephone: a plain TEL, the remark as the note too.
  EXPECT_NE(v.find("NOTE:Tech Support\r\nTEL:1-555-555-0199\r\nX-ZAM-REMARK:Tech Support\r\n"),
            std::string::npos)
      << v;
  // The name splits at its comma into family and given parts. The semicolon inside "\"Bob\"; Jr."
  // is escaped because a bare one would begin the next part of N; the quote marks need no escape
  // in a vCard.
  EXPECT_NE(v.find("N:Smith;\"Bob\"\\; Jr.;;;\r\n"), std::string::npos) << v;
  // In the file this reads a\\b\, c: the backslash is doubled and the comma escaped, so that a
  // reader can undo both without doubt.
  EXPECT_NE(v.find("NOTE:a\\\\b\\, c\r\n"), std::string::npos) << v;
  // The directory holds these letters as the CP437 bytes 0x81 and 0xE1; the card must hold them as
  // UTF-8.
  EXPECT_NE(v.find("NOTE:Büro\\, Straße 5\r\n"), std::string::npos) << v;
  // Blank initials and a blank remark are still written, as empty properties. Present but empty
  // means blank, so reading the card back does not fill in initials made from the name.
  EXPECT_NE(v.find("X-ZAM-INITIALS:\r\nTEL:5550199\r\nX-ZAM-REMARK:\r\n"), std::string::npos) << v;
  // Exported again: the same bytes, so the same UIDs.
  ASSERT_EQ(runConvert({dir.file("PHONE.DIR"), dir.file("again.vcf")}).status, 0);
  EXPECT_EQ(dir.readFile("again.vcf"), v);
}

// Version 4.0 writes its types in lower case and the numbers as tel: URIs, where hyphens may stay,
// as in 1-555-555-0199. A number without a kind has VALUE=uri but no TYPE. The reader must take
// "tel:" off again for the last comparison to hold.
TEST(ConvertSamples, Version4CardsCarryTelUrisWhereTheNumberIsOneAndComeBackTheSame) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", handTyped());
  ASSERT_EQ(runConvert({"--vcard-version", "4.0", dir.file("PHONE.DIR"), dir.file("v4.vcf")}).status,
            0);
  std::string v = dir.readFile("v4.vcf");
  EXPECT_NE(v.find("VERSION:4.0\r\n"), std::string::npos) << v;
  EXPECT_EQ(v.find("VERSION:3.0"), std::string::npos) << v;
  EXPECT_NE(v.find("TEL;VALUE=uri;TYPE=cell:tel:+48601234567\r\n"), std::string::npos) << v;
  EXPECT_NE(v.find("TEL;VALUE=uri;TYPE=home:tel:221112233\r\n"), std::string::npos) << v;
  EXPECT_NE(v.find("TEL;VALUE=uri:tel:1-555-555-0199\r\n"), std::string::npos) << v;
  auto back = runConvert({dir.file("v4.vcf"), dir.file("BACK.DIR")});
  EXPECT_EQ(back.status, 0) << joined(back.messages);
  EXPECT_EQ(dir.readFile("BACK.DIR"), handTyped());
}

// The card has two TELs but one X-ZAM-REMARK. The stored remarks are used together or not at all:
// even "my mobile", which directly follows its own TEL, gives way to "mobile" from TYPE=CELL.
TEST(ConvertSamples, ACardAnotherProgramChangedFallsBackToTheRulesForItsRemarks) {
  test_support::TempDir dir;
  // A number added on a phone: the remarks no longer pair with the TELs.
  dir.writeFile("in.vcf", "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Kowalska;Anna;;;\r\n"
                          "X-ZAM-INITIALS:AK\r\nTEL;TYPE=CELL:+48601234567\r\n"
                          "X-ZAM-REMARK:my mobile\r\nTEL;TYPE=HOME:221112233\r\nEND:VCARD\r\n");
  ASSERT_EQ(runConvert({dir.file("in.vcf"), dir.file("PHONE.DIR")}).status, 0);
  EXPECT_EQ(joined(directoryLines(dir.readFile("PHONE.DIR"))),
            joined({record("AK", "Kowalska, Anna", "mobile", "+48601234567"),
                    record("AK", "Kowalska, Anna", "home", "221112233")}));
}

// A person's records share one row, and the person with the most numbers, here Anna with two, sets
// how many Phone column pairs there are. Shorter rows are padded with empty cells. A remark that
// is no phone type, such as "Tech Support", goes to the organization column and leaves the type
// blank.
TEST(ConvertSamples, TheGoogleLayoutHasOneRowPerPersonWithTypedPhones) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", handTyped());
  ASSERT_EQ(runConvert({"--csv-layout", "google", dir.file("PHONE.DIR"), dir.file("g.csv")}).status,
            0);
  EXPECT_EQ(dir.readFile("g.csv"),
            "Name,Given Name,Family Name,Initials,Organization 1 - Name,Phone 1 - Type,"
            "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\r\n"
            "Anna Kowalska,Anna,Kowalska,AK,,Mobile,+48601234567,Work,+48225550102\r\n"
            "Jürgen Müller,Jürgen,Müller,MÜ,\"Büro, Straße 5\",,0301234567,,\r\n"
            "Known Nobody,Known,Nobody,,,,5550199,,\r\n"
            "\"\"\"Bob\"\"; Jr. Smith\",\"\"\"Bob\"\"; Jr.\",Smith,S,\"a\\b, c\",,+15550100,,\r\n"
            "Veltrix Corporation,,Veltrix Corporation,VX,Tech Support,,1-555-555-0199,,\r\n"
            "Zofia Wójcik,Zofia,Wójcik,ZW,,Home,221112233,,\r\n");
  // Read back: the same records but for the initials Google's layout leaves blank.
  auto back = runConvert({dir.file("g.csv"), dir.file("BACK.DIR")});
  EXPECT_EQ(back.status, 0) << joined(back.messages);
  // Only the first record is compared, since the file as a whole is not expected to return
  // unchanged.
  EXPECT_EQ(directoryLines(dir.readFile("BACK.DIR"))[0],
            record("AK", "Kowalska, Anna", "mobile", "+48601234567"));
}

// What Google's layout has to carry: an organisation, faxes, a blank
// remark beside a labelled one, one number under two labels, a label of the
// user's own; in the order the importer sorts to.
std::string googleKinds() {
  // Each person here covers one case. Max has an organisation beside labelled numbers, Hanna a
  // blank remark beside "mobile", and Peter has 0405555 twice, as "work" and as "Büro", which must
  // stay two records. "Siemens AG" is both a remark and a name without a comma.
  return record("HB", "Becker, Hanna", "", "030111") + "\r\n" +
         record("HB", "Becker, Hanna", "mobile", "0171222") + "\r\n" +
         record("MK", "Kraus, Max", "Siemens AG", "089333") + "\r\n" +
         record("MK", "Kraus, Max", "fax", "089334") + "\r\n" +
         record("MK", "Kraus, Max", "mobile", "0160444") + "\r\n" +
         record("PM", "Meier, Peter", "work", "0405555") + "\r\n" +
         record("PM", "Meier, Peter", "B\x81ro", "0405555") + "\r\n" +
         record("PM", "Meier, Peter", "home", "0406666") + "\r\n" +
         record("SA", "Siemens AG", "Zentrale", "0896360") + "\r\n" +
         record("UV", "Vogt, Uwe", "fax", "0301777") + "\r\n" +
         record("UV", "Vogt, Uwe", "home", "0301778") + "\r\n";
}

TEST(ConvertSamples, ADirectoryComesBackByteForByteThroughTheGoogleLayout) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", googleKinds());
  ASSERT_EQ(runConvert({"--csv-layout", "google", dir.file("PHONE.DIR"), dir.file("g.csv")}).status,
            0);
  // A phone with a blank type takes the organization as its remark when read back, which is how
  // Peter's second 0405555 becomes "Büro" again. Hanna's organization is blank too, so her 030111
  // stays without a remark. The remark "fax" is written "Work Fax". Max and Peter have three
  // numbers, hence three pairs of phone columns.
  EXPECT_EQ(dir.readFile("g.csv"),
            "Name,Given Name,Family Name,Initials,Organization 1 - Name,Phone 1 - Type,"
            "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value,Phone 3 - Type,Phone 3 - Value\r\n"
            "Hanna Becker,Hanna,Becker,HB,,,030111,Mobile,0171222,,\r\n"
            "Max Kraus,Max,Kraus,MK,Siemens AG,,089333,Work Fax,089334,Mobile,0160444\r\n"
            "Peter Meier,Peter,Meier,PM,Büro,Work,0405555,,0405555,Home,0406666\r\n"
            "Siemens AG,,Siemens AG,SA,Zentrale,,0896360,,,,\r\n"
            "Uwe Vogt,Uwe,Vogt,UV,,Work Fax,0301777,Home,0301778,,\r\n");
  auto back = runConvert({dir.file("g.csv"), dir.file("BACK.DIR")});
  EXPECT_EQ(back.status, 0) << joined(back.messages);
  EXPECT_EQ(joined(directoryLines(dir.readFile("BACK.DIR"))),
            joined(directoryLines(googleKinds())));
  // Google's own export writes a home fax so, and its labels in their case.
  dir.writeFile("google.csv", "Name,Given Name,Family Name,Phone 1 - Type,Phone 1 - Value,"
                              "Phone 2 - Type,Phone 2 - Value\r\n"
                              "Uwe Vogt,Uwe,Vogt,Home Fax,030 1777,Werkstatt,030 1779\r\n");
  ASSERT_EQ(runConvert({dir.file("google.csv"), dir.file("G.DIR")}).status, 0);
  // "Home Fax" gives the same remark as "Work Fax", plain "fax", so the directory does not keep
  // which of the two it was. "Werkstatt" is a label of the user's own and keeps its capital.
  EXPECT_EQ(joined(directoryLines(dir.readFile("G.DIR"))),
            joined({record("UV", "Vogt, Uwe", "fax", "0301777"),
                    record("UV", "Vogt, Uwe", "Werkstatt", "0301779")}));
}

// One row for each record in the directory's order, so Anna appears twice, unlike in the Google
// layout. A field with a comma is quoted and quote marks inside it are doubled, while a backslash
// stays single, unlike in a vCard. Blank initials and remarks are empty cells.
TEST(ConvertSamples, TheCsvWrittenHasTheFourColumnsQuotedWhereNeeded) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", handTyped());
  ASSERT_EQ(runConvert({dir.file("PHONE.DIR"), dir.file("out.csv")}).status, 0);
  EXPECT_EQ(dir.readFile("out.csv"),
            "Initials,Name,Remark,Number\r\n"
            "AK,\"Kowalska, Anna\",mobile,+48601234567\r\n"
            "AK,\"Kowalska, Anna\",work,+48225550102\r\n"
            "MÜ,\"Müller, Jürgen\",\"Büro, Straße 5\",0301234567\r\n"
            ",\"Nobody, Known\",,5550199\r\n"
            "S,\"Smith, \"\"Bob\"\"; Jr.\",\"a\\b, c\",+15550100\r\n"
            "VX,Veltrix Corporation,Tech Support,1-555-555-0199\r\n"
            "ZW,\"Wójcik, Zofia\",home,221112233\r\n");
}

// Runs the real program through a shell, so the redirections work and plain file names refer to
// the temporary directory. The steps depend on each other: the PHONE.DIR written first is compared
// with the second result and is the input of the third. Fixture paths are in single quotes so that
// a space in one does not split it.
TEST(ConvertSamples, StandardInputAndOutputStandForFilesWithTheFormatNamed) {
  test_support::TempDir dir;
  auto in = runProgram(dir, "--from vcard - PHONE.DIR < '" + fixturePath("apple.vcf") + "'");
  EXPECT_EQ(in.status, 0) << in.errors;
  EXPECT_EQ(directoryLines(dir.readFile("PHONE.DIR")).size(), 4u);
  // Without --from the format is found from the content, as "-" has no extension to go by; the
  // result must equal that of the run where it was named.
  auto sniffed = runProgram(dir, "- SNIFF.DIR < '" + fixturePath("apple.vcf") + "'");
  EXPECT_EQ(sniffed.status, 0) << sniffed.errors;
  EXPECT_EQ(dir.readFile("SNIFF.DIR"), dir.readFile("PHONE.DIR"));
  // Output to "-" has no extension either, so --to names the format.
  auto out = runProgram(dir, "PHONE.DIR --to csv - > out.txt");
  EXPECT_EQ(out.status, 0) << out.errors;
  EXPECT_TRUE(dir.readFile("out.txt").starts_with("Initials,Name,Remark,Number\r\nJA,"));
  auto dirOut = runProgram(dir, "--to dir '" + fixturePath("outlook.csv") + "' - > out.dir");
  EXPECT_EQ(dirOut.status, 0) << dirOut.errors;
  EXPECT_EQ(directoryLines(dir.readFile("out.dir")).size(), 2u);
}

// The same loss as in the v4.vcf sample, but as the program prints it, with its name in front. The
// closing "wrote" line also goes to standard error, which keeps standard output free for converted
// data. Status 1 does not mean failure: the records were written.
TEST(ConvertSamples, MessagesGoToStandardErrorNamedByTheProgram) {
  test_support::TempDir dir;
  auto run = runProgram(dir, "'" + fixturePath("v4.vcf") + "' PHONE.DIR");
  EXPECT_EQ(run.status, 1);
  // Counted from the file itself, so the number in the message must agree with what was really
  // written.
  std::size_t written = directoryLines(dir.readFile("PHONE.DIR")).size();
  EXPECT_EQ(run.errors, "zam-convert: \"Díaz, Carla\": extension 12 of +34915550000 left off\n"
                        "zam-convert: wrote " + std::to_string(written) + " records to " +
                            dir.file("PHONE.DIR") + "; open it with: zamn PHONE\n");
}

} // namespace
