// Cards edited line by line in a vdir: ours and another program's, what cannot be paired, files
// of several cards, renamed persons, symbolic links, persons never merged on the way out.
#include "converter/persons.h"
#include "tests/converter/converter_fixture.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// The lines of a card that are not TEL lines: what an edit must keep.
std::string withoutTelephones(const std::string &card) {
  // Cuts the card after each CR LF and keeps the ending with its line, so the kept lines join byte
  // for byte. A folded line's continuation starts with a blank and counts as a line of its own, so
  // it stays; so do X-ZAM-REMARK lines.
  std::string out;
  std::size_t start = 0;
  while (start < card.size()) {
    std::size_t end = card.find("\r\n", start);
    end = end == std::string::npos ? card.size() : end + 2;
    std::string line = card.substr(start, end - start);
    if (!line.starts_with("TEL"))
      out += line;
    start = end;
  }
  return out;
}

// What a server or a phone adds to a card: lines of every kind, folded ones,
// a group, an unknown X- line, in their own order.
const std::string FOREIGN_LINES =
    "EMAIL;TYPE=WORK:anna@example.com\r\n"
    "ADR;TYPE=WORK:;;ul. Prosta 1;Warszawa;;00-850;PL\r\n"
    "BDAY:1980-04-01\r\n"
    "PHOTO;ENCODING=b;TYPE=JPEG:/9j/4AAQSkZJRgABAQAAAQABAAD/2wBDAAgGBgcGBQgHBwcJCQgKDBQNDAsLDBkSEw8U\r\n"
    " HRofHh0aHBwgJC4nICIsIxwcKDcpLDAxNDQ0Hyc5PTgyPC4zNDL/2wBDAQkJCQwLDBgNDRgy\r\n"
    "item1.URL:https://example.com/anna\r\n"
    "item1.X-ABLabel:Blog\r\n"
    "X-SOMETHING-ELSE;X-PARAM=1:kept\r\n"
    "REV:20200101T000000Z\r\n";

// One directory and the vdir it is exported to, in a temporary folder of their own. The vdir stays
// between calls of exportTo, so a second call edits the cards the first one wrote or a test put
// there.
struct Book {
  test_support::TempDir dir;
  std::string folder() const { return dir.file("book"); }
  std::string card(const std::string &file) const { return dir.readFile("book/" + file); }
  converter::ConvertResult exportTo(const std::string &records,
                                    std::vector<std::string> flags = {}) {
    // PHONE.DIR is replaced each time: records is the whole directory, and a person missing from
    // it counts as gone.
    dir.writeFile("PHONE.DIR", records);
    std::vector<std::string> args = std::move(flags);
    for (const std::string &a : {dir.file("PHONE.DIR"), std::string("--to"), std::string("vdir"),
                                 folder()})
      args.push_back(a);
    return runConvert(args);
  }
};

// Two records of one person: the mobile number is fixed and the work number is the caller's, so
// two exports differ in one number.
std::string kowalska(const std::string &work) {
  return record("AK", "Kowalska, Anna", "mobile", "+48601234567") + "\r\n" +
         record("AK", "Kowalska, Anna", "work", work) + "\r\n";
}

TEST(CardEdit, OurCardWithAnotherProgramsLinesChangesOnlyItsTelephoneAndRevision) {
  Book b;
  ASSERT_EQ(b.exportTo(kowalska("+48225550102")).status, 0);
  std::string file = converter::personUid("Kowalska, Anna", 0) + ".vcf";
  // The server gives every other line to the card.
  std::string card = b.card(file);
  // The foreign lines go in just before the first telephone line, so the edit has to step over
  // folded, grouped and unknown lines to reach it.
  std::size_t at = card.find("TEL;");
  card.insert(at, FOREIGN_LINES);
  b.dir.writeFile("book/" + file, card);

  auto result = b.exportTo(kowalska("+48225550199"));
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(joined(result.messages),
            b.folder() + ": 0 cards added, 1 changed, 0 as before\n" + b.folder() +
                ": \"Kowalska, Anna\": number +48225550102 changed to +48225550199\n");
  std::string edited = b.card(file);
  EXPECT_NE(edited.find("TEL;TYPE=WORK:+48225550199\r\nX-ZAM-REMARK:work\r\n"), std::string::npos)
      << edited;
  EXPECT_EQ(edited.find("+48225550102"), std::string::npos) << edited;
  // Every other line as it was, in its place; REV now.
  std::string rev = edited.substr(edited.find("REV:"), 22);
  // The 22 characters are "REV:", a time of 16 characters and CR LF.
  EXPECT_NE(rev, "REV:20200101T000000Z\r\n");
  std::string expected = withoutTelephones(card);
  // The new time cannot be known beforehand, so it is copied from the edited card into the
  // expected one.
  expected.replace(expected.find("REV:"), 22, rev);
  EXPECT_EQ(withoutTelephones(edited), expected);
  // And back: the records as they are now, nothing doubled.
  auto back = runConvert({b.folder(), b.dir.file("BACK.DIR")});
  EXPECT_EQ(b.dir.readFile("BACK.DIR"), kowalska("+48225550199"));
}

std::string theirCard() {
  return "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Other//EN\r\nUID:their-meier\r\n"
         "N:Meier;Peter;;;\r\nFN:Peter Meier\r\nORG:Siemens AG\r\n" + FOREIGN_LINES +
         "TEL;TYPE=CELL:0171 1111111\r\nTEL;TYPE=WORK,VOICE:089 636 00\r\nEND:VCARD\r\n";
}

TEST(CardEdit, AnotherProgramsCardIsSaidWithoutTheFlagAndEditedLineByLineWithIt) {
  Book b;
  fs::create_directories(b.folder());
  b.dir.writeFile("book/their-meier.vcf", theirCard());
  auto read = runConvert({b.folder(), b.dir.file("PHONE.DIR")});
  ASSERT_EQ(read.status, 0) << joined(read.messages);
  // The directory is made from the card itself, so its records already match the card and the one
  // replacement below is the whole change.
  std::string records = b.dir.readFile("PHONE.DIR");
  std::string changed = records;
  changed.replace(changed.find("08963600"), 8, "08963699");

  auto said = b.exportTo(changed);
  // Status 1 goes with a change that was not carried out; the card is counted neither as changed
  // nor as before.
  EXPECT_EQ(said.status, 1);
  EXPECT_EQ(joined(said.messages),
            "\"Meier, Peter\": the number changed here is not written: the card is another "
            "program's; --update-others writes it\n" +
                b.folder() + ": 0 cards added, 0 changed, 0 as before\n");
  EXPECT_EQ(b.card("their-meier.vcf"), theirCard());

  auto written = b.exportTo(changed, {"--update-others"});
  EXPECT_EQ(written.status, 0) << joined(written.messages);
  EXPECT_EQ(joined(written.messages),
            b.folder() + ": 0 cards added, 1 changed, 0 as before\n" + b.folder() +
                ": \"Meier, Peter\" (another program's card): number 08963600 changed to "
                "08963699\n");
  std::string edited = b.card("their-meier.vcf");
  std::string expected = theirCard();
  // The changed number is written as the record has it, without the blanks; the mobile line, whose
  // number did not change, keeps its "0171 1111111".
  expected.replace(expected.find("089 636 00"), 10, "08963699");
  expected.replace(expected.find("REV:"), 22, edited.substr(edited.find("REV:"), 22));
  EXPECT_EQ(edited, expected) << "its PRODID, UID and every other line stay";
  auto back = runConvert({b.folder(), b.dir.file("BACK.DIR")});
  EXPECT_EQ(b.dir.readFile("BACK.DIR"), changed);
  // Nothing changed since: nothing to say, nothing written.
  auto again = b.exportTo(changed, {"--update-others"});
  EXPECT_EQ(joined(again.messages), b.folder() + ": 0 cards added, 0 changed, 1 as before\n");
}

TEST(CardEdit, ARemarkTheRulesCannotGiveBackIsKeptInOurLinesOnAnotherProgramsCard) {
  Book b;
  fs::create_directories(b.folder());
  b.dir.writeFile("book/their-meier.vcf", theirCard());
  ASSERT_EQ(runConvert({b.folder(), b.dir.file("PHONE.DIR")}).status, 0);
  std::string changed = b.dir.readFile("PHONE.DIR");
  // "Zentrale" is as long as the text it replaces, so the columns stay in place. TYPE=WORK reads
  // back as "work", so the new remark needs a line of its own to survive.
  changed.replace(changed.find("work    "), 8, "Zentrale");
  auto written = b.exportTo(changed, {"--update-others"});
  EXPECT_EQ(written.status, 0) << joined(written.messages);
  std::string edited = b.card("their-meier.vcf");
  // The number did not change, so the TEL line keeps its blanks and its types, and the remark line
  // follows directly below it.
  EXPECT_NE(edited.find("TEL;TYPE=WORK,VOICE:089 636 00\r\nX-ZAM-REMARK:Zentrale\r\n"),
            std::string::npos)
      << edited;
  auto back = runConvert({b.folder(), b.dir.file("BACK.DIR")});
  EXPECT_EQ(b.dir.readFile("BACK.DIR"), changed);
}

TEST(CardEdit, ACardWhoseTelephoneLinesCannotBePairedIsLeftAsItIsAndSaid) {
  Book b;
  fs::create_directories(b.folder());
  // The same number twice: which line is the record's cannot be told.
  std::string twice = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:twice\r\nN:Lang;Ute;;;\r\n"
                      "TEL;TYPE=CELL:0171 2222222\r\nTEL;TYPE=HOME:0171-2222222\r\nEND:VCARD\r\n";
  b.dir.writeFile("book/twice.vcf", twice);
  // The record's 01712222299 equals neither line, and both lines read as 01712222222, so either
  // could be the changed one. The flag is given, so the refusal comes from the pairing and not
  // from whose card it is.
  auto result = b.exportTo(record("UL", "Lang, Ute", "", "01712222299") + "\r\n", {"--update-others"});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(joined(result.messages),
            b.folder() + "/twice.vcf: the telephone lines of \"Lang, Ute\"'s card cannot be paired "
                         "with the records: left as it is\n" +
                b.folder() + ": 0 cards added, 0 changed, 0 as before\n");
  EXPECT_EQ(b.card("twice.vcf"), twice);
}

TEST(CardEdit, AFileOfSeveralCardsKeepsTheOtherCardWhenOursChangesOrGoes) {
  Book b;
  ASSERT_EQ(b.exportTo(kowalska("+48225550102")).status, 0);
  std::string ours = converter::personUid("Kowalska, Anna", 0) + ".vcf";
  // One file holds both cards, ours first. Our own file is then removed, so the card in both.vcf
  // is the only one for this person.
  std::string both = b.card(ours) + theirCard();
  fs::remove(b.folder() + "/" + ours);
  b.dir.writeFile("book/both.vcf", both);
  // These records equal what the other card is read as, so that card needs no change and no flag.
  std::string meier = record("PM", "Meier, Peter", "mobile", "01711111111") + "\r\n" +
                      record("PM", "Meier, Peter", "work", "08963600") + "\r\n";

  auto changed = b.exportTo(kowalska("+48225550199") + meier);
  EXPECT_EQ(changed.status, 0) << joined(changed.messages);
  std::string edited = b.card("both.vcf");
  EXPECT_TRUE(edited.ends_with(theirCard())) << edited;
  EXPECT_NE(edited.find("+48225550199"), std::string::npos) << edited;
  // Writing the change to a new file under the UID's name would leave the person with two cards.
  EXPECT_EQ(b.dir.readFile("book/" + ours), "") << "no second card of Kowalska";

  auto pruned = b.exportTo(meier, {"--prune"});
  EXPECT_EQ(pruned.status, 0) << joined(pruned.messages);
  // Pruning takes out one card, not the file: what is left must be the other card exactly, with no
  // remnant of ours.
  EXPECT_EQ(b.card("both.vcf"), theirCard());
  EXPECT_NE(joined(pruned.messages).find("removed the card of a person no longer in the directory: "
                                         "\"Kowalska, Anna\""),
            std::string::npos)
      << joined(pruned.messages);
}

TEST(CardEdit, ARenamedPersonKeepsItsCardAndACardWithOthersLinesIsNeverPrunedAway) {
  Book b;
  ASSERT_EQ(b.exportTo(kowalska("+48225550102")).status, 0);
  std::string file = converter::personUid("Kowalska, Anna", 0) + ".vcf";
  std::string card = b.card(file);
  card.insert(card.find("TEL;"), "EMAIL:anna@example.com\r\n");
  b.dir.writeFile("book/" + file, card);

  // Renamed in the dialer, the numbers as they were: the same card, renamed.
  std::string renamed = record("AK", "Nowak, Anna", "mobile", "+48601234567") + "\r\n" +
                        record("AK", "Nowak, Anna", "work", "+48225550102") + "\r\n";
  // Only the name differs, and the unchanged numbers tie the records to the card. Without that
  // match the person would get a new card, and the old one, holding an EMAIL, would stay beside
  // it.
  auto result = b.exportTo(renamed, {"--prune"});
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(joined(result.messages),
            b.folder() + ": 0 cards added, 1 changed, 0 as before\n" + b.folder() +
                ": \"Nowak, Anna\": name changed from \"Kowalska, Anna\"\n");
  std::string edited = b.card(file);
  EXPECT_NE(edited.find("N:Nowak;Anna;;;\r\nFN:Anna Nowak\r\n"), std::string::npos) << edited;
  // The UID and the file name stay those of the old name, so the card remains the same one to
  // whoever goes by the UID.
  EXPECT_NE(edited.find("UID:" + converter::personUid("Kowalska, Anna", 0)), std::string::npos);
  EXPECT_NE(edited.find("EMAIL:anna@example.com\r\n"), std::string::npos);

  // Renamed and a number changed: a new card; the old one holds an EMAIL and stays.
  std::string other = record("AN", "Nowicka, Anna", "mobile", "+48601234500") + "\r\n";
  auto pruned = b.exportTo(other, {"--prune"});
  EXPECT_EQ(pruned.status, 1);
  EXPECT_NE(joined(pruned.messages).find(b.folder() + "/" + file +
                                         ": kept the card of \"Nowak, Anna\", no longer in the "
                                         "directory: it holds lines another program added "
                                         "(EMAIL)"),
            std::string::npos)
      << joined(pruned.messages);
  EXPECT_EQ(b.card(file), edited);
}

TEST(CardEdit, ACardThatIsASymbolicLinkIsNeverWrittenThroughNorPrunedAndTheRunGoesOn) {
  Book b;
  ASSERT_EQ(b.exportTo(kowalska("+48225550102") + record("BS", "Smith, Bob", "", "5550100") +
                       "\r\n")
                .status,
            0);
  std::string file = converter::personUid("Kowalska, Anna", 0) + ".vcf";
  std::string smith = converter::personUid("Smith, Bob", 0) + ".vcf";
  // Both cards now live outside the folder, the folder holding links to them.
  for (const std::string &f : {file, smith}) {
    fs::rename(b.folder() + "/" + f, b.dir.file(f));
    fs::create_symlink(b.dir.file(f), b.folder() + "/" + f);
  }
  std::string outside = b.dir.readFile(file);
  // One run meets three cases: a changed number behind a link, a person gone whose card is a link,
  // and a new person who needs an ordinary file.
  auto result = b.exportTo(kowalska("+48225550199") + record("CW", "Wolf, Carl", "", "5550111") +
                               "\r\n",
                           {"--prune"});
  EXPECT_EQ(result.status, 1);
  std::string said = joined(result.messages);
  EXPECT_NE(said.find(b.folder() + "/" + file + ": a symbolic link: left as it is, the changes of "
                                                "\"Kowalska, Anna\" not written"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find(b.folder() + "/" + smith + ": a symbolic link: left as it is, the card of "
                                                 "\"Smith, Bob\" not removed"),
            std::string::npos)
      << said;
  // The new card is written although two others were refused, so a link does not end the run.
  EXPECT_NE(said.find("1 card added"), std::string::npos) << said;
  // The target is compared as well: a write through the link would change the file outside the
  // folder and leave the link itself looking the same.
  EXPECT_EQ(b.dir.readFile(file), outside);
  EXPECT_TRUE(fs::is_symlink(b.folder() + "/" + smith));
}

TEST(CardEdit, PersonsOfTheSameNameStayApartOnTheWayOut) {
  Book b;
  fs::create_directories(b.folder());
  // Two people of one name on the server, each with a card.
  for (const char *who : {"1", "2"})
    b.dir.writeFile(std::string("book/smith") + who + ".vcf",
                    std::string("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:smith") + who +
                        "\r\nN:Smith;John;;;\r\nTEL:555 010" + who + "\r\nEND:VCARD\r\n");
  ASSERT_EQ(runConvert({b.folder(), b.dir.file("PHONE.DIR")}).status, 0);
  std::string changed = b.dir.readFile("PHONE.DIR");
  // The two records differ only in the number, so the number decides which card is meant: 5550102
  // belongs to smith2.
  changed.replace(changed.find("5550102"), 7, "5550199");
  auto result = b.exportTo(changed, {"--update-others"});
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  // The card is compared whole: if the two were merged into one person, both numbers could end up
  // on a single card. An untouched card gets no REV line either.
  EXPECT_EQ(b.card("smith1.vcf"),
            "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:smith1\r\nN:Smith;John;;;\r\nTEL:555 0101\r\nEND:VCARD\r\n");
  EXPECT_NE(b.card("smith2.vcf").find("TEL:5550199\r\n"), std::string::npos) << b.card("smith2.vcf");

  // A directory whose names lost their letters on an earlier import: a card each, said.
  b.dir.writeFile("OLD.DIR", record("", "?, ?", "", "5550301") + "\r\n" +
                                 record("", "?, ?", "", "5550302") + "\r\n");
  auto out = runConvert({b.dir.file("OLD.DIR"), b.dir.file("old.vcf")});
  EXPECT_EQ(out.status, 0);
  EXPECT_EQ(joined(out.messages), b.dir.file("OLD.DIR") +
                                      ": the records of \"?, ?\" are a card each: the name lost "
                                      "characters on its way in and cannot tell one person from "
                                      "another\n");
  std::string cards = b.dir.readFile("old.vcf");
  // The second argument of personUid tells persons of one name apart: 0 for the first, 1 for the
  // second, which gives the two cards different UIDs.
  EXPECT_NE(cards.find("UID:" + converter::personUid("?, ?", 0)), std::string::npos);
  EXPECT_NE(cards.find("UID:" + converter::personUid("?, ?", 1)), std::string::npos);
}

} // namespace

namespace {

TEST(CardEdit, ANewPersonOfTheNameARenamedCardOnceHadGetsACardOfItsOwn) {
  Book b;
  std::string nowak = record("AN", "Nowak, Anna", "", "5550100") + "\r\n";
  // This card gets the UID made from this name and index 0, and keeps it through the rename below.
  ASSERT_EQ(b.exportTo(nowak).status, 0);
  // Renamed in place (its UID stays Nowak's), then a new Nowak comes.
  std::string kowalska = record("AN", "Kowalska, Anna", "", "5550100") + "\r\n";
  // The number 5550100 ties the record to the card, which is renamed in place. The local kowalska
  // hides the function of that name here.
  ASSERT_EQ(b.exportTo(kowalska).status, 0);
  // Kowalska gone from the directory, a new Nowak in it.
  std::string newcomer = record("AN", "Nowak, Anna", "", "5550200") + "\r\n";
  // The number is new, so nothing ties the newcomer to the old card, but the UID its name gives at
  // index 0 is already in that card. It must get another, or the two would collide.
  auto result = b.exportTo(newcomer);
  EXPECT_EQ(result.status, 0) << joined(result.messages);
  EXPECT_EQ(joined(result.messages),
            b.folder() + ": 1 card added, 0 changed, 0 as before\n" + b.folder() +
                ": kept the card of a person no longer in the directory (--prune removes it): "
                "\"Kowalska, Anna\"\n");
  // Reading back gives both persons, which shows that the new card did not overwrite the renamed
  // one.
  auto back = runConvert({b.folder(), b.dir.file("BACK.DIR")});
  EXPECT_EQ(b.dir.readFile("BACK.DIR"), kowalska + newcomer);
}

} // namespace
