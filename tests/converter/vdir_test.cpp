// Several inputs and folders of .vcf files in, a vdir (one UID.vcf per person) out.
#include "converter/persons.h"
#include "tests/converter/converter_fixture.h"

#include <filesystem>

namespace {

// The iterator gives entries in no set order, so the names are sorted before they are compared.
// Whatever lies in the folder is listed, not just .vcf files, so a stray or temporary file left
// behind makes the comparison fail.
std::vector<std::string> filesIn(const std::string &folder) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(folder))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// The last path is the output and the ones before it are inputs. The CSV number "555 0100" comes
// out as 5550100, and Adam Apple stands first in the result although his file was named last.
TEST(Vdir, AFolderGivesEveryVcfInNameOrderAndMoreFilesFollow) {
  test_support::TempDir dir;
  dir.writeFile("more.csv", "Name,Number\r\nAdam Apple,555 0100\r\n");
  auto result = runConvert({fixturePath("vdir"), dir.file("more.csv"), dir.file("PHONE.DIR")});
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  // a.vcf before b.vcf (the same name: their order stays), b.vcf's missing last
  // line break loses nothing, README.txt is not read.
  EXPECT_EQ(joined(directoryLines(dir.readFile("PHONE.DIR"))),
            joined({record("AA", "Adam Apple", "", "5550100"),
                    record("EN", "Nowak, Ewa", "", "+48225550102"),
                    record("EN", "Nowak, Ewa", "", "600100200")}));
  // A folder without cards ends the run with status 1 and this one message, even though more.csv
  // beside it is good input.
  std::filesystem::create_directory(dir.file("empty"));
  auto empty = runConvert({dir.file("empty"), dir.file("more.csv"), dir.file("E.DIR")});
  EXPECT_EQ(empty.status, 1);
  EXPECT_EQ(joined(empty.messages), dir.file("empty") + ": holds no .vcf file\n");
}

// Four persons: Kowalska with two numbers.
std::string office() {
  // The text is compared byte for byte with BACK.DIR at the end of the round trip, so the records
  // have to stay in name order, each with its CR LF. The \xA2 byte shows that a character outside
  // ASCII survives the trip. Its escape stops at the j, which is no hex digit; a letter from a to
  // f there would be taken into it.
  return record("AK", "Kowalska, Anna", "mobile", "+48601234567") + "\r\n" +
         record("AK", "Kowalska, Anna", "work", "+48225550102") + "\r\n" +
         record("BS", "Smith, Bob", "Plumber", "5550100") + "\r\n" +
         record("CW", "Wolf, Carl", "", "5550111") + "\r\n" +
         record("ZW", "W\xA2jcik, Zofia", "home", "221112233") + "\r\n";
}

// The five records give four cards, because the two Kowalska records share a name and become one
// person with two numbers.
TEST(Vdir, OneCardPerPersonNamedByItsUidAndTheSameDirectoryAgainChangesNothing) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", office());
  auto result = runConvert({dir.file("PHONE.DIR"), "--to", "vdir", dir.file("book")});
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(joined(result.messages), dir.file("book") + ": 4 cards added, 0 changed, 0 as before\n");
  // The UID is worked out here again from the name and 0, so the test depends on personUid giving
  // the same result on each call. File names and UID lines are both checked against it.
  std::string uid = converter::personUid("Kowalska, Anna", 0);
  std::vector<std::string> expected;
  for (const char *name : {"Kowalska, Anna", "Smith, Bob", "Wolf, Carl", "W\xA2jcik, Zofia"})
    expected.push_back(converter::personUid(name, 0) + ".vcf");
  // The UIDs need not sort the way the names do, so the expected list is sorted as filesIn sorts
  // the real one.
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(filesIn(dir.file("book")), expected);
  std::string card = dir.readFile("book/" + uid + ".vcf");
  EXPECT_NE(card.find("UID:" + uid + "\r\n"), std::string::npos) << card;
  EXPECT_NE(card.find("TEL;TYPE=WORK:+48225550102\r\n"), std::string::npos) << card;

  // The second run finds its own cards: 4 as before, and the card's text is the same to the byte.
  // A UID or a field that varied from run to run would show up here.
  auto again = runConvert({dir.file("PHONE.DIR"), "--to", "vdir", dir.file("book")});
  EXPECT_EQ(joined(again.messages), dir.file("book") + ": 0 cards added, 0 changed, 4 as before\n");
  EXPECT_EQ(dir.readFile("book/" + uid + ".vcf"), card);
  // And back: the vdir gives the directory it came from.
  auto back = runConvert({dir.file("book"), dir.file("BACK.DIR")});
  EXPECT_EQ(back.status, 0) << joined(back.messages);
  // The labels and the name byte must come back as well as the numbers, since the whole file is
  // compared.
  EXPECT_EQ(dir.readFile("BACK.DIR"), office());
}

// Two runs over one prepared folder: the first without --prune keeps Smith's card and says so, the
// second with it removes that card. The three foreign cards must be the same after both.
TEST(Vdir, AnotherProgramsCardsAreNeverTouchedAndGonePersonsGoOnlyWithPrune) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", office());
  // An ASSERT, because the rest of the test edits the folder this run makes.
  ASSERT_EQ(runConvert({dir.file("PHONE.DIR"), "--to", "vdir", dir.file("book")}).status, 0);
  // Another program's cards: one of a person the directory has too, one of
  // someone else, one at the file name our next person would get.
  std::string theirs = "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Other//EN\r\nUID:their-wolf\r\n"
                       "N:Wolf;Carl;;;\r\nTEL:555 0111\r\nEND:VCARD\r\n";
  // This card carries no PRODID line, unlike the Wolf card, and is still treated as another
  // program's.
  std::string stranger = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:stranger\r\nFN:Some Stranger\r\n"
                         "TEL:555 0999\r\nEND:VCARD\r\n";
  // The name is worked out before Nina is in the directory, so that a foreign card can already
  // occupy it when her turn comes.
  std::string newcomer = converter::personUid("Newcomer, Nina", 0) + ".vcf";
  std::string squatter = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:squatter\r\nFN:Squatter\r\nEND:VCARD\r\n";
  std::string wolf = converter::personUid("Wolf, Carl", 0) + ".vcf";
  // With our own Wolf card gone, the foreign one is the only card for him. He is then counted
  // under "as before" and no second card is added.
  std::filesystem::remove(dir.file("book/" + wolf));
  dir.writeFile("book/their-wolf.vcf", theirs);
  dir.writeFile("book/stranger.vcf", stranger);
  dir.writeFile("book/" + newcomer, squatter);

  // Smith gone, Kowalska's work number changed, Newcomer new.
  dir.writeFile("PHONE.DIR", record("AK", "Kowalska, Anna", "mobile", "+48601234567") + "\r\n" +
                                 record("AK", "Kowalska, Anna", "work", "+48225550199") + "\r\n" +
                                 record("NN", "Newcomer, Nina", "", "5550123") + "\r\n" +
                                 record("CW", "Wolf, Carl", "", "5550111") + "\r\n" +
                                 record("ZW", "W\xA2jcik, Zofia", "home", "221112233") + "\r\n");
  // The counts are Kowalska changed, Wolf and Wójcik as before. Nina is in none of them, as her
  // file name is taken, and the run ends with status 1.
  auto kept = runConvert({dir.file("PHONE.DIR"), "--to", "vdir", dir.file("book")});
  EXPECT_EQ(kept.status, 1);
  EXPECT_EQ(joined(kept.messages),
            dir.file("book/" + newcomer) +
                ": written by another program: left as it is, \"Newcomer, Nina\" not written\n" +
                dir.file("book") + ": 0 cards added, 1 changed, 2 as before\n" + dir.file("book") +
                ": \"Kowalska, Anna\": number +48225550102 changed to +48225550199\n" +
                dir.file("book") +
                ": kept the card of a person no longer in the directory (--prune removes it): "
                "\"Smith, Bob\"\n");
  std::string smith = converter::personUid("Smith, Bob", 0) + ".vcf";
  EXPECT_TRUE(std::filesystem::exists(dir.file("book/" + smith)));
  EXPECT_NE(dir.readFile("book/" + converter::personUid("Kowalska, Anna", 0) + ".vcf")
                .find("TEL;TYPE=WORK:+48225550199\r\n"),
            std::string::npos);

  // Kowalska's new number was written by the run before, so she now counts as unchanged: 3 as
  // before with Wolf and Wójcik. --prune takes Smith's card but not the stranger's, which is
  // reported with the option that would remove it.
  auto pruned = runConvert({"--prune", dir.file("PHONE.DIR"), "--to", "vdir", dir.file("book")});
  EXPECT_EQ(joined(pruned.messages),
            dir.file("book/" + newcomer) +
                ": written by another program: left as it is, \"Newcomer, Nina\" not written\n"
                "\"Some Stranger\": removed here is not removed: the card is another program's; "
                "--update-others removes it\n" +
                dir.file("book") + ": 0 cards added, 0 changed, 3 as before\n" + dir.file("book") +
                ": removed the card of a person no longer in the directory: \"Smith, Bob\"\n");
  EXPECT_FALSE(std::filesystem::exists(dir.file("book/" + smith)));
  // The foreign cards are compared whole, so even a rewrite with the same meaning would fail.
  EXPECT_EQ(dir.readFile("book/their-wolf.vcf"), theirs);
  EXPECT_EQ(dir.readFile("book/stranger.vcf"), stranger);
  EXPECT_EQ(dir.readFile("book/" + newcomer), squatter);
}

// A plain file stands where the folder should go, so the system's own reason ends the message. The
// status is 2, against 1 in the runs above that were refused in part or found no cards.
TEST(Vdir, AFolderThatCannotBeMadeWritesNothing) {
  test_support::TempDir dir;
  dir.writeFile("PHONE.DIR", office());
  dir.writeFile("file", "x");
  auto result = runConvert({dir.file("PHONE.DIR"), "--to", "vdir", dir.file("file")});
  EXPECT_EQ(result.status, 2);
  EXPECT_EQ(joined(result.messages), dir.file("file") + ": cannot be made a folder: Not a directory\n");
}

} // namespace
