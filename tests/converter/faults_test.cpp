// Bad input and failing output: a clear message and exit status, never a crash or a partial file.
#include "converter/persons.h"
#include "tests/converter/converter_fixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

// The directory that stands in PHONE.DIR before a run: one 74-column record and its CRLF. Tests
// compare the whole bytes with it, because a refused run must leave them as they were, and a count
// of records could not tell this one record from one newly written.
const std::string OLD_DIRECTORY = record("OL", "Old, Record", "", "555-0100") + "\r\n";

// The text with each "#" made a NUL byte.
std::string withNuls(std::string text) {
  // A std::string made from a literal ends at the first NUL, so the tables write "#" instead and
  // it is swapped here, once the text has its full length. Text passed in can therefore hold no
  // "#" of its own.
  std::replace(text.begin(), text.end(), '#', '\0');
  return text;
}

// END:VCARD is joined straight onto the body, so the last line of the body must bring its own
// CRLF, or the two would run together into one line.
std::string card(const std::string &body) {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\n" + body + "END:VCARD\r\n";
}

// One row of the bad-input table. The status also says what must have happened to the old
// directory: 2 means it is untouched, 0 and 1 mean a new one took its place. A message that begins
// with "IN: " has the path of the input put there by the test, since the temporary folder is not
// known when the table is built.
struct Fault {
  const char *what;
  const char *file;
  // A std::string and not a const char *, since some rows hold NUL bytes that a plain C string
  // would end at.
  std::string bytes;
  int status;
  std::string message; // the whole first message
  std::size_t records; // in PHONE.DIR afterwards (the old one when nothing was written)
};

std::vector<Fault> faults() {
  std::string invalidUtf8 = card("N:M\xFCller;J\xFCrgen;;;\r\nTEL:555 0101\r\n");
  return {
      {"an empty file", "in.vcf", "", 2, "IN: is empty", 1},
      {"an empty CSV", "in.csv", "", 2, "IN: is empty", 1},
      {"not a vCard", "in.vcf", "hello\nworld\n", 2, "IN: holds no BEGIN:VCARD: not a vCard file", 1},
      {"not CSV", "in.csv", std::string("\x7f" "ELF\x02\x01\x01\0\0\0", 10) + "\n\x01\x02", 2,
       "IN: the first line (\"\\x7fELF\\x02\\x01\\x01\") names no column of names or telephone "
       "numbers: not an address book CSV",
       1},
      {"no END:VCARD", "in.vcf",
       card("FN:First\r\nTEL:555 0101\r\n") + "BEGIN:VCARD\r\nFN:Second\r\nTEL:555 0102\r\n", 1,
       "IN: \"Second\": no END:VCARD at the end: left out", 1},
      {"only an unfinished card", "in.vcf", "BEGIN:VCARD\r\nFN:Alone\r\nTEL:555 0102\r\n", 2,
       "IN: \"Alone\": no END:VCARD at the end: left out", 1},
      {"NUL bytes", "in.vcf",
       withNuls("BEGIN:VCARD\r\nFN:Nu#l\r\nTEL:555# 0103\r\nEND:VCARD\r\n"), 1,
       "IN: NUL bytes in the input were left out", 1},
      {"invalid UTF-8", "in.vcf", invalidUtf8, 1,
       "IN: the card at line 1: not UTF-8, read as Windows-1252", 1},
      {"ragged CSV rows", "in.csv",
       "Name,Number,Notes\r\nShort,555 0106\r\nLong,555 0104,note,extra\r\n", 1,
       "IN: line 3: more fields than the header names, the extra ones left out", 2},
      {"unknown header columns", "in.csv",
       "Shoe Size,Name,Favourite Colour,Number\r\n44,Tall Person,blue,555 0105\r\n", 0, "", 1},
      {"UTF-16", "in.vcf", std::string("\xFF\xFE" "B\0E\0G\0", 8), 2,
       "IN: is UTF-16 text: save it as UTF-8", 1},
      {"a note of 70 KB", "in.vcf",
       card("FN:Big Note\r\nNOTE:" + std::string(70000, 'x') + "\r\nTEL:555 0107\r\n"), 1,
       "\"Big Note\": NOTE longer than 64 KB left out", 1},
      // Cut as it is read, never held whole.
      {"a quoted field of 3 MB", "in.csv",
       "Name,Number,Notes\r\nBig,555 0108,\"" + std::string(3000000, 'x') + "\"\r\nNext,555 0109,n\r\n", 1,
       "IN: line 2: a field longer than 64 KB, cut to that", 2},
      {"an unclosed quote", "in.csv", "Name,Number\r\n\"Open,555\r\n", 2,
       "IN: a quoted field is not closed at the end of the file", 1},
  };
}

// Converts each row over an existing directory and checks the status, the first message, the bytes
// and the number of records. Later messages are not compared, so a row may cause more than one.
TEST(ConvertFaults, EachBadInputGivesItsMessageAndStatusAndNoPartialFile) {
  for (const Fault &f : faults()) {
    SCOPED_TRACE(f.what);
    // A new folder for every row, so that no row can pass on a directory that an earlier one
    // wrote.
    test_support::TempDir dir;
    dir.writeFile(f.file, f.bytes);
    dir.writeFile("PHONE.DIR", OLD_DIRECTORY);
    auto result = runConvert({dir.file(f.file), dir.file("PHONE.DIR")});
    EXPECT_EQ(result.status, f.status) << joined(result.messages);
    // A run without messages gives an empty string here, which is what the row with status 0
    // expects.
    std::string first = result.messages.empty() ? "" : result.messages[0];
    std::string expected = f.message;
    // substr(2) drops "IN" and keeps the colon: "IN: is empty" becomes the path followed by ": is
    // empty". Messages about a contact, such as the one for "Big Note", carry no path and are
    // compared as they stand.
    if (expected.starts_with("IN: "))
      expected = dir.file(f.file) + expected.substr(2);
    EXPECT_EQ(first, expected);
    // With one record in the old directory and one in many of the new ones, the count below cannot
    // tell them apart; the comparison of bytes does.
    if (f.status == 2)
      EXPECT_EQ(dir.readFile("PHONE.DIR"), OLD_DIRECTORY);
    else
      EXPECT_NE(dir.readFile("PHONE.DIR"), OLD_DIRECTORY);
    EXPECT_EQ(directoryLines(dir.readFile("PHONE.DIR")).size(), f.records);
  }
}

// The same fallback for a CSV, followed through to the record: 0xFC comes out as ü in both names.
// The expected line is written in UTF-8 and not in the code page of the file. The status is 1 and
// not 0 since the guess at the encoding is reported.
TEST(ConvertFaults, InvalidUtf8IsReadAsWindows1252) {
  test_support::TempDir dir;
  dir.writeFile("in.csv", "First Name,Last Name,Mobile Phone\r\nJ\xFCrgen,M\xFCller,555 0101\r\n");
  auto result = runConvert({dir.file("in.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(joined(directoryLines(dir.readFile("PHONE.DIR"))),
            "JM    Müller, Jürgen                                               5550101\n");
}

TEST(ConvertFaults, ControlCharactersInTheFieldsAreWrittenAsBlanksNeverInsideARecord) {
  test_support::TempDir dir;
  // The quoted-printable codes put 0x1A, a carriage return and 0x7F into the name, and "\\n"
  // reaches the parser as a backslash and an n, the vCard escape for a line break. Written through
  // unchanged, any of the line breaks would split a record in two.
  dir.writeFile("in.vcf",
                card("N;ENCODING=QUOTED-PRINTABLE:Doe=1A=0DX;Jane=7F;;;\r\nFN:Jane Doe\r\n"
                     "ORG:Acme\\nLabs\r\nTEL:555 0101\r\n") +
                    card("FN:Tab\\nBy=1A\r\nORG:One\\n\r\nTEL:555 0102\r\n"));
  auto result = runConvert({dir.file("in.vcf"), dir.file("PHONE.DIR")});
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  std::string bytes = dir.readFile("PHONE.DIR");
  // Two lines of 74 columns and a CRLF each. It has to be an ASSERT, because the loop cuts the
  // bytes at fixed offsets and substr throws when it starts past the end.
  ASSERT_EQ(bytes.size(), 2u * 76);
  for (std::size_t line = 0; line < 2; ++line) {
    // Just the 74 columns are searched, as the CR and LF after them are control characters too.
    std::string text = bytes.substr(line * 76, 74);
    EXPECT_EQ(bytes.substr(line * 76 + 74, 2), "\r\n");
    // The cast matters where char is signed: a letter above 0x7F would be negative and so count as
    // less than 0x20.
    EXPECT_TRUE(std::none_of(text.begin(), text.end(), [](char c) {
      return static_cast<unsigned char>(c) < 0x20 || c == 0x7F;
    })) << text;
  }
  // The line break became a blank and was not dropped, which would have given "AcmeLabs".
  EXPECT_NE(bytes.find("Acme Labs"), std::string::npos) << bytes;
}

TEST(ConvertFaults, ADirectoryWithOverlongLinesIsExportedAsZamnWouldLoadIt) {
  test_support::TempDir dir;
  // The first line is 74 + 5 = 79 characters long. The export must give the number as 555-0100,
  // without the "EXTRA" behind it, and the line after it must be read from its proper start.
  dir.writeFile("PHONE.DIR", record("AB", "Long, Line", "", "555-0100") + "EXTRA\r\n" +
                                 record("CD", "Fine, Line", "", "555-0101") + "\r\n");
  auto result = runConvert({dir.file("PHONE.DIR"), dir.file("out.csv")});
  // Status 1: the CSV is written, but something was cut on the way.
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(joined(result.messages),
            dir.file("PHONE.DIR") + ": some lines are longer than 74 characters, past the 800th, "
                                    "or after an end-of-file mark: cut as zamn cuts them\n");
  EXPECT_EQ(dir.readFile("out.csv"), "Initials,Name,Remark,Number\r\nAB,\"Long, Line\",,555-0100\r\n"
                                     "CD,\"Fine, Line\",,555-0101\r\n");
  // Merging into it would lose the cut text: refused, the file untouched.
  dir.writeFile("in.csv", "Name,Number\r\nNew,555 0102\r\n");
  std::string before = dir.readFile("PHONE.DIR");
  // The same overlong line that an export merely reports makes a merge fail with 2, since a merge
  // writes its result back over the file that holds the text.
  auto merge = runConvert({"--merge", dir.file("in.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(merge.status, 2);
  EXPECT_EQ(dir.readFile("PHONE.DIR"), before);
}

TEST(ConvertFaults, FailuresOfTheCommandLineAndOfTheFilesExitWith2) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", OLD_DIRECTORY);
  dir.writeFile("in.csv", "Name,Number\r\nNew,555 0102\r\n");
  // Each row is a whole command line and the one message it must give. The message is compared
  // with all messages joined, so a second one fails the test as well.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{dir.file("missing.vcf"), dir.file("PHONE.DIR")},
       dir.file("missing.vcf") + ": cannot be read: No such file or directory"},
      {{dir.file("PHONE.DIR"), dir.file("nowhere/out.vcf")},
       dir.file("nowhere/out.vcf") + ": cannot be written: No such file or directory"},
      {{dir.file("PHONE.DIR"), dir.file("out.txt")},
       dir.file("out.txt") + ": cannot tell the format from the name: give --to vcard, csv, dir or vdir"},
      {{dir.file("PHONE.DIR"), dir.file("COPY.DIR")},
       dir.file("COPY.DIR") + ": one side must be a .DIR file and the other vCard, CSV or a vdir"},
      {{dir.file("PHONE.DIR"), dir.file("PHONE.DIR"), dir.file("out.vcf")},
       dir.file("out.vcf") + ": several inputs are read into a .DIR only"},
      {{"--prune", dir.file("PHONE.DIR"), dir.file("out.vcf")},
       dir.file("out.vcf") + ": --prune is for --to vdir only"},
      {{"--to", "vdir", dir.file("PHONE.DIR"), "-"},
       "standard output: a vdir is a folder: name it instead of '-'"},
      {{"--merge", dir.file("PHONE.DIR"), dir.file("out.vcf")},
       dir.file("out.vcf") + ": --merge and --split write .DIR files only"},
      {{"--from", "dir", "-", dir.file("out.vcf")},
       "standard input: a directory is read from its file: name it instead of '-'"},
      // Its numbered files would be PHONE22.DIR ... PHONE212.DIR.
      {{"--split", dir.file("in.csv"), dir.file("PHONE2.DIR")},
       dir.file("PHONE2.DIR") + ": --split numbers its files after the name (" +
           dir.file("PHONE22.DIR") + ", " + dir.file("PHONE23.DIR") +
           ", ...), and this one ends in a digit already; give a name that does not end in a "
           "digit"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.message);
    auto result = runConvert(c.args);
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(joined(result.messages), c.message + "\n");
  }
  // Checked once after all the rows: several of them name PHONE.DIR as input or output, and none
  // may have changed it.
  EXPECT_EQ(dir.readFile("PHONE.DIR"), OLD_DIRECTORY);
  // Rows that are refused for their options name out.vcf as the output, so a file left here would
  // mean that it was opened before the options were checked.
  EXPECT_FALSE(std::filesystem::exists(dir.file("out.vcf")));
  EXPECT_FALSE(std::filesystem::exists(dir.file("PHONE2.DIR")));

  // From here on the built program is run through a shell, because the "zam-convert: " prefix and
  // the usage text belong to its standard error. Just the beginning is compared, which leaves the
  // usage text free to change.
  auto unknown = runProgram(dir, "--sideways PHONE.DIR out.vcf");
  EXPECT_EQ(unknown.status, 2);
  EXPECT_TRUE(unknown.errors.starts_with("zam-convert: unknown option --sideways\nusage: "));
  // The type of the list is deduced from the first entry, which is why that one alone spells out
  // std::pair. Both halves are C strings, so the message is made a std::string before it is joined
  // to the prefix.
  for (const auto &[arguments, message] :
       {std::pair{"--vcard-version 2.1 PHONE.DIR out.vcf", "unknown vCard version \"2.1\" (3.0 or 4.0)"},
        {"--csv-layout outlook PHONE.DIR out.csv", "unknown CSV layout \"outlook\" (zam or google)"},
        {"PHONE.DIR out.vcf --to", "--to needs a value"}}) {
    auto bad = runProgram(dir, arguments);
    EXPECT_EQ(bad.status, 2) << arguments;
    EXPECT_TRUE(bad.errors.starts_with("zam-convert: " + std::string(message) + "\nusage: "))
        << bad.errors;
  }
  auto one = runProgram(dir, "PHONE.DIR");
  EXPECT_EQ(one.status, 2);
  EXPECT_TRUE(one.errors.starts_with("zam-convert: name an input and an output\n"));
  // Help that cannot be written is not a success.
  EXPECT_EQ(runProgram(dir, "--help >/dev/null").status, 0);
  // /dev/full can be opened but fails every write with "No space left on device", so the program
  // has to notice that its output was lost.
  EXPECT_EQ(runProgram(dir, "--help >/dev/full").status, 2);
}

// A character device of the test's own with the numbers of /dev/null (1, 3)
// or /dev/full (1, 7), so that a fault never touches the system's; the
// system's own where nodes cannot be made (not root: its /dev is safe then).
std::string deviceNode(const test_support::TempDir &dir, const std::string &name, unsigned minor) {
  // Making a device node needs privileges, so a failure here is expected for ordinary users and
  // leads to the fallback below.
  if (::mknod(dir.file(name).c_str(), S_IFCHR | 0666, makedev(1, minor)) == 0)
    return dir.file(name);
  // Any minor number but 3 falls back to /dev/full, so callers should pass 3 or 7.
  return minor == 3 ? "/dev/null" : "/dev/full";
}

// A device that was renamed over would be a regular file and one that was removed would not be
// found; both give false.
bool isCharacterDevice(const std::string &path) {
  return std::filesystem::is_character_file(path);
}

// A device or FIFO named as an output is written into, never renamed over.
TEST(ConvertFaults, ADeviceOrFifoNamedAsTheOutputIsWrittenIntoNeverReplaced) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", OLD_DIRECTORY);
  std::string null = deviceNode(dir, "null.csv", 3);
  std::string full = deviceNode(dir, "full.csv", 7);
  // Every row gives --to, because the fallback names /dev/null and /dev/full have no extension
  // that would tell the format.
  struct Case {
    std::vector<std::string> args;
    std::string device;
    int status;
    std::string messages;
  } cases[] = {
      {{"--to", "csv", dir.file("PHONE.DIR"), null}, null, 0, ""},
      {{"--to", "vcard", dir.file("PHONE.DIR"), null}, null, 0, ""},
      {{"--to", "csv", dir.file("PHONE.DIR"), full}, full, 2,
       full + ": cannot be written: No space left on device\n"},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.args.back());
    auto result = runConvert(c.args);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(joined(result.messages), c.messages);
    // Asked after a failed write too: the clean-up after an error must not remove the device.
    EXPECT_TRUE(isCharacterDevice(c.device));
  }
  // The numbered files of --split: PHONE2.DIR a device, written into.
  std::string csv = "Name,Number\r\n";
  // A directory holds 800 records, so 801 contacts leave exactly one for PHONE2.DIR. Starting at
  // 1000 keeps all names and numbers the same length and different from each other.
  for (int i = 0; i < 801; ++i)
    csv += "P" + std::to_string(1000 + i) + ",555 " + std::to_string(1000 + i) + "\r\n";
  dir.writeFile("big.csv", csv);
  std::string second = deviceNode(dir, "PHONE2.DIR", 3);
  // Skipped where no node could be made: the fallback returns /dev/null, and then there is no
  // device by the name that --split will write to.
  if (second == dir.file("PHONE2.DIR")) {
    auto split = runConvert({"--split", dir.file("big.csv"), dir.file("PHONE.DIR")});
    EXPECT_EQ(split.status, 0) << joined(split.messages);
    EXPECT_EQ(directoryLines(dir.readFile("PHONE.DIR")).size(), 800u);
    EXPECT_TRUE(isCharacterDevice(dir.file("PHONE2.DIR")));
  }
  // A FIFO: its reader gets the whole file, and it stays a FIFO.
  ASSERT_EQ(::mkfifo(dir.file("pipe.csv").c_str(), 0600), 0);
  // The split above may have written 800 records here, so the single old record is put back for
  // the FIFO.
  dir.writeFile("PHONE.DIR", OLD_DIRECTORY);
  // Opening a FIFO for writing waits until somebody opens it for reading, so the converter runs in
  // the background while cat reads. The timeout ends cat if nothing ever comes, and "wait $!"
  // makes the status of the converter, not that of cat, the one that is checked.
  auto run = runProgram(dir, "--to csv PHONE.DIR pipe.csv & timeout 10 cat '" +
                                 dir.file("pipe.csv") + "' >'" + dir.file("got.csv") + "'; wait $!");
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(dir.readFile("got.csv"), "Initials,Name,Remark,Number\r\nOL,\"Old, Record\",,555-0100\r\n");
  EXPECT_TRUE(std::filesystem::is_fifo(dir.file("pipe.csv")));
  // A card file of a vdir that is a FIFO is no card: left as it is.
  std::filesystem::create_directory(dir.file("vdir"));
  // personUid gives the file name that the run will choose for this person, so the FIFO stands
  // exactly where the card would go. If the two names differed, the card would be written beside
  // it and the test would show nothing.
  std::string card = dir.file("vdir/" + converter::personUid("Old, Record", 0) + ".vcf");
  ASSERT_EQ(::mkfifo(card.c_str(), 0600), 0);
  auto vdir = runConvert({dir.file("PHONE.DIR"), "--to", "vdir", dir.file("vdir")});
  EXPECT_EQ(vdir.status, 1);
  // at(0) throws when there is no message, where [0] would be undefined behaviour.
  EXPECT_EQ(vdir.messages.at(0), card + ": not a file: left as it is, \"Old, Record\" not written");
  EXPECT_TRUE(std::filesystem::is_fifo(card));
}

// Names from the input reach the terminal only through messages: escape
// sequences (OSC 52 sets the clipboard), C1 controls and bidi overrides in
// them are shown escaped.
TEST(ConvertFaults, ControlCharactersOfTheInputAreShownEscapedInEveryMessage) {
  test_support::TempDir dir;
  // The literal is split after "\x9b" and "\xae" because the 2 and the e that follow are hex
  // digits and would be taken into the escape. The bytes c2 9b are U+009B, e2 80 ae are U+202E and
  // e2 81 a6 are U+2066.
  const std::string hostile = "Evil\x1b]52;c;aGk=\x07 \xc2\x9b" "2J \xe2\x80\xae" "eman\xe2\x81\xa6";
  const std::string shown = "Evil\\x1b]52;c;aGk=\\x07 \\u009b2J \\u202eeman\\u2066";
  // Two cards for two different messages: the first has no telephone number and is left out, the
  // second has one but a name too long for its column, so it is written and the cut is reported.
  dir.writeFile("in.vcf", card("FN:" + hostile + "\r\nEMAIL:x@example.com\r\n") +
                              card("FN:" + hostile + std::string(30, 'x') + "\r\nTEL:555 0101\r\n"));
  auto result = runConvert({dir.file("in.vcf"), dir.file("PHONE.DIR")});
  EXPECT_EQ(result.status, 1);
  ASSERT_EQ(result.messages.size(), 2u) << joined(result.messages);
  EXPECT_EQ(result.messages[0], "\"" + shown + "\": no telephone number: left out");
  EXPECT_TRUE(result.messages[1].starts_with("\"" + shown + "xxx")) << result.messages[1];
  // The program's standard error, its arguments' messages too.
  auto program = runProgram(dir, "in.vcf PHONE.DIR");
  // The shell's printf turns \033 into a real escape character, which reaches the program inside
  // the value of --to.
  auto arguments = runProgram(dir, "--to \"$(printf 'x\\033[2Jy')\" PHONE.DIR out.csv");
  EXPECT_EQ(arguments.status, 2);
  EXPECT_NE(program.errors.find(shown), std::string::npos) << program.errors;
  std::string errors = program.errors + arguments.errors;
  // Newline is the one control character allowed, as it ends each message. Bytes from 0x80 up pass
  // this loop, so the C1 control and the bidi override are searched for separately below.
  for (char c : errors)
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << errors;
  EXPECT_EQ(errors.find("\xc2\x9b"), std::string::npos);
  EXPECT_EQ(errors.find("\xe2\x80\xae"), std::string::npos);
  EXPECT_NE(errors.find("x\\x1b[2Jy"), std::string::npos) << errors;
  // The record written is clean.
  for (char c : dir.readFile("PHONE.DIR"))
    EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\r' || c == '\n');
}

// Millions of contacts without a number must not be kept as lines either:
// the first 1000 are named, the rest counted.
TEST(ConvertFaults, ContactsLeftOutPastTheFirstThousandAreCountedInOneLine) {
  test_support::TempDir dir;
  std::string csv = "Name,Number\r\nKept,555 0100\r\n";
  // A row with an empty number is a contact without one. "Kept" has a number, so the run still has
  // a record to write and ends with 1 and not 2.
  for (int i = 0; i < 1500; ++i)
    csv += "Nobody " + std::to_string(i) + ",\r\n";
  dir.writeFile("in.csv", csv);
  auto result = runConvert({dir.file("in.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(result.status, 1);
  // 1000 named contacts and one line for the remaining 1500 - 1000 = 500. Counting starts at
  // "Nobody 0", so index 999 holds "Nobody 999".
  ASSERT_EQ(result.messages.size(), 1001u);
  EXPECT_EQ(result.messages[999], "\"Nobody 999\": no telephone number: left out");
  EXPECT_EQ(result.messages[1000], "500 more contacts or records cut or left out, not named one by one");
  EXPECT_EQ(directoryLines(dir.readFile("PHONE.DIR")).size(), 1u);
}

// A pipe that hands over the first bytes in two writes, the second later:
// judged on both, the first piece not lost.
TEST(ConvertFaults, StandardInputIsJudgedOnMoreThanItsFirstPiece) {
  test_support::TempDir dir;
  // Both parts are printf formats inside single quotes: \\r\\n reaches the shell as text and is
  // expanded there, and a part can hold neither a quote nor a percent sign. The cuts fall inside
  // "BEGIN:VCARD" and "Number", so the first part alone does not show the format.
  struct Case {
    const char *first;
    const char *rest;
    std::string record;
  } cases[] = {
      {"BEGIN:", "VCARD\\r\\nFN:Late Piece\\r\\nTEL:555 0101\\r\\nEND:VCARD\\r\\n",
       record("LP", "Late Piece", "", "5550101")},
      {"Name,Nu", "mber\\r\\nA,5\\r\\n", record("A", "A", "", "5")},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.first);
    // The pause keeps the two writes from arriving as one. No --from is given with "-", so the
    // format has to be found from the bytes themselves.
    std::string command = "cd '" + dir.path.string() + "' && (printf '" + c.first +
                          "'; sleep 0.3; printf '" + c.rest + "') | ZAM_HOME=. '" + ZAM_CONVERT_PATH +
                          "' - PHONE.DIR 2>/dev/null";
    // std::system returns a wait status, not an exit status, so it has to be taken apart. The
    // shell reports the last command of the pipe, which is the converter.
    int raw = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 0) << raw;
    EXPECT_EQ(joined(directoryLines(dir.readFile("PHONE.DIR"))), joined({c.record}));
  }
}

// 50 MB of cards, each with a photo folded over many lines: read in pieces,
// the photos never kept.
TEST(ConvertFaults, AFiftyMegabyteVcardOfPhotosIsReadInBoundedMemory) {
  test_support::TempDir dir;
  {
    // The inner block closes the stream, so the whole file is on disk before its size is asked and
    // the converter reads it.
    std::ofstream out(dir.file("big.vcf"), std::ios::binary);
    // The leading blank marks a folded continuation line. It makes 1 + 74 + 2 = 77 bytes, 1400 of
    // them 107,800 bytes, and 480 such photos about 51.7 MB, just over the 50 MB asserted below.
    std::string photoLine = " " + std::string(74, 'A') + "\r\n";
    std::string photo;
    for (int i = 0; i < 1400; ++i) // about 108 KB a photo
      photo += photoLine;
    for (int n = 0; n < 480; ++n) {
      out << "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person" << 1000 + n << ";Pat;;;\r\n"
          << "PHOTO;ENCODING=b;TYPE=JPEG:/9j/\r\n" << photo
          << "TEL;TYPE=CELL:555 " << 1000 + n << "\r\nEND:VCARD\r\n";
    }
  }
  ASSERT_GT(std::filesystem::file_size(dir.file("big.vcf")), 50u * 1000 * 1000);
  // RUSAGE_SELF covers this process and not its children, so the measure holds as long as
  // runConvert does its work in here; through runProgram it would show nothing.
  struct rusage before {};
  getrusage(RUSAGE_SELF, &before);
  auto result = runConvert({dir.file("big.vcf"), dir.file("PHONE.DIR")});
  struct rusage after {};
  getrusage(RUSAGE_SELF, &after);
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  auto lines = directoryLines(dir.readFile("PHONE.DIR"));
  ASSERT_EQ(lines.size(), 480u);
  EXPECT_EQ(lines[0], record("PP", "Person1000, Pat", "", "5551000"));
  EXPECT_EQ(lines[479], record("PP", "Person1479, Pat", "", "5551479"));
  // The peak resident size grows by far less than the file.
  EXPECT_LT(after.ru_maxrss - before.ru_maxrss, 20L * 1024); // kilobytes
}

} // namespace

namespace {

TEST(ConvertFaults, NoLineOnStandardErrorIsLongerThanFourKilobytes) {
  test_support::TempDir dir;
  // Two contacts whose own text would overflow a line: a name of 100 KB, which is cut and still
  // gives a record, and a number of 70 KB, which is left out.
  std::string csv = "Name,Number\r\n" + std::string(100 * 1024, 'N') + ",555 0100\r\n" +
                    "Long Number," + std::string(70 * 1024, '5') + "\r\n";
  // With the cut name these make 3301 records: four full files of 800 and a fifth with 101.
  for (int i = 0; i < 3300; ++i)
    csv += "Person " + std::to_string(10000 + i) + ",555 " + std::to_string(10000 + i) + "\r\n";
  dir.writeFile("in.csv", csv);
  auto run = runProgram(dir, "--split in.csv ./PHONE.DIR");
  EXPECT_EQ(run.status, 1) << run.errors.substr(0, 2000);
  std::size_t start = 0, lines = 0;
  while (start < run.errors.size()) {
    std::size_t end = run.errors.find('\n', start);
    // An ASSERT, because npos + 1 is 0 and the loop would start again from the beginning without
    // end. It also demands that the last line is finished.
    ASSERT_NE(end, std::string::npos);
    EXPECT_LE(end - start + 1, 4096u) << run.errors.substr(start, 200);
    start = end + 1;
    ++lines;
  }
  // At least the cut name, the number left out and the closing count.
  EXPECT_GE(lines, 3u);
  // Five files: the last line counts them instead of naming every one.
  EXPECT_NE(run.errors.find("zam-convert: wrote 3301 records to 5 files: ./PHONE.DIR, "
                            "./PHONE2.DIR, ..., ./PHONE5.DIR; open it with: zamn ./PHONE.DIR\n"),
            std::string::npos)
      << run.errors.substr(run.errors.size() - std::min<std::size_t>(run.errors.size(), 400));
}

} // namespace
