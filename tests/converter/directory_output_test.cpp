// Writing .DIR files: the 800-record limit, --split, --merge.
#include "converter/directory_output.h"
#include "tests/converter/converter_fixture.h"

#include <filesystem>

namespace {

// A CSV of n contacts named Person0000 ... in reverse order.
std::string manyContacts(int n) {
  std::string csv = "Name,Number\r\n";
  for (int i = n - 1; i >= 0; --i) {
    // Adding 10000 and dropping the first digit pads to four: 7 gives 10007, then "0007". n may be
    // at most 10000, or numbers would repeat. The contacts run from the highest down, so the
    // output has to be sorted to pass.
    std::string digits = std::to_string(10000 + i).substr(1);
    csv += "Person" + digits + ",555 " + digits + "\r\n";
  }
  return csv;
}

TEST(DirectoryOutput, PastEightHundredTheFirstInNameOrderAreWrittenAndTheRestReported) {
  test_support::TempDir dir;
  dir.writeFile("in.csv", manyContacts(803));
  auto result = runConvert({dir.file("in.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(result.status, 1);
  auto lines = directoryLines(dir.readFile("PHONE.DIR"));
  ASSERT_EQ(lines.size(), 800u);
  EXPECT_EQ(lines.front(), record("P", "Person0000", "", "5550000"));
  EXPECT_EQ(lines.back(), record("P", "Person0799", "", "5550799"));
  // 803 contacts less 800 leaves three, each with a message of its own.
  ASSERT_EQ(result.messages.size(), 3u);
  EXPECT_EQ(result.messages[0], "\"Person0800\" (5550800): past the 800 records a directory holds: "
                                "left out (--split writes more files)");
}

// Without --split only the records that can be written are kept as they are
// read: the file is the same as the first of a split, ties of the sort key
// (its first 20 characters) in the order they came.
TEST(DirectoryOutput, TheFirstEightHundredAreTheSameAsTheFirstFileOfASplit) {
  test_support::TempDir dir;
  std::string csv = "Name,Number\r\n";
  unsigned seed = 7;
  for (int i = 0; i < 3000; ++i) {
    // The unsigned product wraps round, which is defined, and the same seed gives the same names
    // on each run. The letter comes from the bits above the low 16, as the low bits of such a
    // generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    // Twelve names, all alike in their first 20 characters but the last.
    std::string name = "Samename Samename S" + std::string(1, static_cast<char>('a' + (seed >> 16) % 12)) +
                       " " + std::to_string(i);
    // "Samename Samename S" is 19 characters, so the letter is the 20th and last of the sort key.
    // The running number after it is outside the key: records with the same letter tie and must
    // stay in input order.
    csv += name + ",555 " + std::to_string(10000 + i) + "\r\n";
  }
  dir.writeFile("in.csv", csv);
  auto kept = runConvert({dir.file("in.csv"), dir.file("PHONE.DIR")});
  auto split = runConvert({"--split", dir.file("in.csv"), dir.file("SPLIT.DIR")});
  EXPECT_EQ(split.status, 0);
  EXPECT_EQ(kept.status, 1);
  // Two ways of choosing the first 800 must agree to the byte, ties included.
  EXPECT_EQ(dir.readFile("PHONE.DIR"), dir.readFile("SPLIT.DIR"));
  // The next 1000 in that order are named, the rest counted.
  ASSERT_EQ(kept.messages.size(), converter::NAMED_LEFT_OUT + 1);
  auto second = directoryLines(dir.readFile("SPLIT2.DIR"));
  {
    // recordFields is given CP437 bytes, while directoryLines returned UTF-8, so the line is
    // converted back first.
    auto f = directory::recordFields(converter::toCp437(second[0]).text);
    EXPECT_EQ(kept.messages[0], "\"" + f.name + "\" (" + f.number +
                                    "): past the 800 records a directory holds: left out (--split "
                                    "writes more files)");
  }
  // 3000 less 800 are 2200 left out: 1000 are named and 1200 counted in one last line.
  EXPECT_EQ(kept.messages.back(), "1200 more records past the 800 a directory holds: left out "
                                  "(--split writes more files)");
}

TEST(DirectoryOutput, SplitWritesNumberedFilesWithEightThreeNames) {
  test_support::TempDir dir;
  dir.writeFile("in.csv", manyContacts(1601));
  auto result = runConvert({"--split", dir.file("in.csv"), dir.file("PHONEBOOK.DIR")});
  EXPECT_EQ(result.status, 0);
  // The first file keeps the name given, which zamn cannot open: said.
  EXPECT_EQ(joined(result.messages), dir.file("PHONEBOOK.DIR") +
                                         ": zamn opens only 8.3 names (PHONE.DIR); rename it to "
                                         "open it there\n");
  // The number has to fit within eight characters, so PHONEBOOK is cut to PHONEBO before the 2.
  auto first = directoryLines(dir.readFile("PHONEBOOK.DIR"));
  auto second = directoryLines(dir.readFile("PHONEBO2.DIR"));
  auto third = directoryLines(dir.readFile("PHONEBO3.DIR"));
  ASSERT_EQ(first.size(), 800u);
  ASSERT_EQ(second.size(), 800u);
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(second.front(), record("P", "Person0800", "", "5550800"));
  EXPECT_EQ(third.front(), record("P", "Person1600", "", "5551600"));
  // A short name just gets the number added; ABCDEFGH with 12 loses two letters, since two digits
  // need the room.
  EXPECT_EQ(converter::splitName("dir/PHONE.DIR", 2), "dir/PHONE2.DIR");
  EXPECT_EQ(converter::splitName("ABCDEFGH.DIR", 12), "ABCDEF12.DIR");
}

TEST(DirectoryOutput, MergeAddsWhatIsNewSortedWithWhatIsThere) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", record("ZZ", "Zeta", "kept", "555 0100") + "\r\n" +
                                 record("AK", "Kowalska, Anna", "mine", "+48601234567") + "\r\n");
  // One number in the CSV is in the file already; the record there wins and keeps its remark
  // "mine".
  auto result = runConvert({"--merge", fixturePath("google.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(joined(result.messages),
            dir.file("PHONE.DIR") + ": 1 record was there already and not added again\n");
  EXPECT_EQ(joined(directoryLines(dir.readFile("PHONE.DIR"))),
            joined({record("AK", "Kowalska, Anna", "mine", "+48601234567"),
                    record("AK", "Kowalska, Anna", "work", "+48225550102"),
                    record("BS", "Smith, Bob", "home", "+15550100"),
                    record("BS", "Smith, Bob", "home", "+15550101"),
                    record("ZZ", "Zeta", "kept", "555 0100")}));
  // Again, the numbers written otherwise: the same dial characters, nothing new.
  dir.writeFile("again.csv", "Name,Given Name,Family Name,Phone 1 - Value\r\n"
                             "Anna Kowalska,Anna,Kowalska,+48 (601) 234-567\r\n"
                             "Zeta,,,555-0100\r\n");
  std::string merged = dir.readFile("PHONE.DIR");
  // The compare is on dial characters: "+48 (601) 234-567" reduces to +48601234567, and 555-0100
  // to the same as 555 0100, so both count as there.
  auto punctuated = runConvert({"--merge", dir.file("again.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(joined(punctuated.messages),
            dir.file("PHONE.DIR") + ": 2 records were there already and not added again\n");
  EXPECT_EQ(dir.readFile("PHONE.DIR"), merged);
  // Again: nothing new, the file as it was.
  std::string before = dir.readFile("PHONE.DIR");
  auto again = runConvert({"--merge", fixturePath("google.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(dir.readFile("PHONE.DIR"), before);
}

TEST(DirectoryOutput, WithoutMergeTheFileIsReplacedAndAMissingOneMergesAsEmpty) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", record("ZZ", "Zeta", "", "555-0100") + "\r\n");
  // Without --merge the old record does not survive: the two lines counted next come from the CSV.
  EXPECT_EQ(runConvert({fixturePath("outlook.csv"), dir.file("PHONE.DIR")}).status, 0);
  EXPECT_EQ(directoryLines(dir.readFile("PHONE.DIR")).size(), 2u);
  // NEW.DIR does not exist yet; merging into nothing must give the same bytes as a plain write.
  EXPECT_EQ(runConvert({"--merge", fixturePath("outlook.csv"), dir.file("NEW.DIR")}).status, 0);
  EXPECT_EQ(dir.readFile("NEW.DIR"), dir.readFile("PHONE.DIR"));
}

TEST(DirectoryOutput, MergeWithSplitReadsTheNumberedFilesOfTheEarlierSplitToo) {
  test_support::TempDir dir;
  dir.writeFile("in.csv", manyContacts(1000));
  ASSERT_EQ(runConvert({"--split", dir.file("in.csv"), dir.file("PHONE.DIR")}).status, 0);
  dir.writeFile("new.csv", "Name,Number\r\nNewcomer,555 9999\r\nPerson0999,555 0999\r\n");
  // The first split put 800 records in PHONE.DIR and 200 in PHONE2.DIR. Person0999 is in the
  // second, so it is found as a repeat only if that file is read too; 1000 and the newcomer make
  // 1001.
  auto result = runConvert({"--merge", "--split", dir.file("new.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(joined(result.messages),
            dir.file("PHONE.DIR") + ": 1 record was there already and not added again\n");
  auto first = directoryLines(dir.readFile("PHONE.DIR"));
  auto second = directoryLines(dir.readFile("PHONE2.DIR"));
  EXPECT_EQ(first.size() + second.size(), 1001u);
  // Newcomer sorts before every Person, so one record moves over from the first file to the second
  // and Person0999 stays last.
  EXPECT_EQ(second.back(), record("P", "Person0999", "", "5550999"));
  EXPECT_FALSE(std::filesystem::exists(dir.file("PHONE3.DIR")));

  // A numbered file zamn would cut is named, and nothing is written.
  dir.writeFile("PHONE2.DIR", record("AB", "Long, Line", "", "555-0100") + "EXTRA\r\n");
  std::string before = dir.readFile("PHONE.DIR");
  // The record fills all 74 columns, so EXTRA lies past them. The run must stop with status 2
  // before it touches the first file, although that one is in order.
  auto cut = runConvert({"--merge", "--split", dir.file("new.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(cut.status, 2);
  EXPECT_EQ(joined(cut.messages),
            dir.file("PHONE.DIR") + ": " + dir.file("PHONE2.DIR") +
                " holds lines zamn would cut (past the 74th character or the 800th line) or could "
                "not be read whole: not merged\n");
  EXPECT_EQ(dir.readFile("PHONE.DIR"), before);
}

TEST(DirectoryOutput, SplitRefusesANameThatItsNumberedFilesWouldWriteAgain) {
  test_support::TempDir dir;
  dir.writeFile("in.csv", manyContacts(900));
  // The name is cut to seven letters to make room for the 2, which gives ABCDEFG2 again, the first
  // file's own name.
  auto result = runConvert({"--split", dir.file("in.csv"), dir.file("ABCDEFG2.DIR")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(joined(result.messages),
            dir.file("ABCDEFG2.DIR") + ": --split would write " + dir.file("ABCDEFG2.DIR") +
                " twice: as file 1 and as file 2; give a name that does not end in a digit\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("ABCDEFG2.DIR")));
  // Two numbered files of the same name (2 and 12) are refused as well.
  auto twelve = runConvert({"--split", dir.file("in.csv"), dir.file("ABCDEF1.DIR")});
  EXPECT_EQ(twelve.status, 2);
  EXPECT_TRUE(joined(twelve.messages).find("--split would write " + dir.file("ABCDEF12.DIR") +
                                           " twice: as file 2 and as file 12") != std::string::npos)
      << joined(twelve.messages);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ABCDEF1.DIR")));
}

} // namespace
