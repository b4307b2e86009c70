// The F2 directory file picker and switching the open directory, on the in-memory host.
#include "base/text.h"
#include "dialer/browse_loop.h"
#include "dialer/directory_picker.h"
#include "dialer/directory_switch.h"
#include "dialer/save_prompt.h"
#include "dialer/screen.h"
#include "dialer/window.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace dialer;
namespace fs = std::filesystem;

namespace {

// Each test file starts with one of these records, so the first record in memory tells which file
// was loaded.
const std::string ADAMS = entry("AD", "Adams", "555-0101");
const std::string BAKER = entry("BA", "Baker", "555-0102");
const std::string CARTER = entry("CA", "Carter", "555-0103");

// Records end in CR LF and keep their order, so the text can also be compared byte for byte with a
// file that was saved.
std::string fileOf(const std::vector<std::string> &records) {
  std::string text;
  for (const auto &r : records)
    text += r + "\r\n";
  return text;
}

// The temporary folder must be declared before the dialer, because members are initialized in
// order and makeDialer is given its path.
struct PickerTest : ::testing::Test {
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());

  // The in-memory host is shared by all tests, so it is reset before anything is drawn. The window
  // and key line are then drawn as they stand while browsing, which is the state the picker starts
  // from and has to restore.
  void SetUp() override {
    memhost::reset();
    // The five colors all differ, so an attribute read back from the screen tells which of them a
    // cell was drawn in.
    d.config.generalColor = 0x17;
    d.config.highlightColor = 0x1F;
    d.config.barColor = 0x70;
    d.config.editColor = 0x4E;
    d.config.keysColor = 0x1E;
    tmp.writeFile("ZAM.DIR", fileOf({ADAMS}));
    loadDirectory(d.dir, d.directoryPath);
    d.dir.windowNext = drawWindow(d, topWindowFirst());
    showKeyLine(d);
  }

  // Going through unsigned char keeps bytes above 0x7F from becoming negative key codes.
  static void type(std::string_view text) {
    for (char c : text)
      memhost::pushKeys({static_cast<KeyCode>(static_cast<unsigned char>(c))});
  }

  // Runs the picker on the keys pushed until it waits for one more: the
  // screen as it is then.
  void runUntilItWaits() { EXPECT_THROW(pickDirectoryFile(d), memhost::ScriptExhausted); }

  std::string firstRecord() const { return std::string(recordText(d.dir, firstRecordSlot())); }
};

TEST_F(PickerTest, TheNamePromptShowsItsWordsAndLeavesOnlyRtnAndEscHighlighted) {
  runUntilItWaits();
  EXPECT_EQ(screenText(15, 74, 4), "Dir ");
  // The text up to the second 0xFA mark is 43 characters, and blanks fill the row to 76. The row
  // is read from column 3, so the first mark is at column 32 and the 12-character field starts at
  // 33, where the next check reads its color.
  EXPECT_EQ(screenText(20, 3, 76),
            "       Load Directory File   \xFA            \xFA" + std::string(76 - 43, ' '));
  EXPECT_EQ(screenAttr(20, 33), 0x4E) << "the name field";
  EXPECT_EQ(screenText(25, 61, 8), "Rtn:List");
  EXPECT_EQ(screenAttr(25, 3), 0x17);
  EXPECT_EQ(screenAttr(25, 53), 0x17);
  EXPECT_EQ(screenAttr(25, 61), 0x1E);
  EXPECT_EQ(screenAttr(25, 71), 0x1E);
}

// The name on disk is matched without regard to case, but directoryName keeps the typed spelling:
// "phone" opens PHONE.DIR and is remembered as "phone.DIR". Blanks around the name are dropped,
// ".DIR" is added only when there is no extension, and relative paths start from programDir.
TEST_F(PickerTest, ATypedNameOpensThatFileAsTypedAndGoesBackToBrowsing) {
  fs::create_directories(tmp.dir() + "bin/sub");
  tmp.writeFile("bin/PHONE.DIR", fileOf({BAKER}));
  tmp.writeFile("bin/notes.txt", fileOf({CARTER}));
  tmp.writeFile("bin/sub/X.DIR", fileOf({CARTER, BAKER}));
  tmp.writeFile("up.dir", fileOf({ADAMS, CARTER}));
  d.programDir = tmp.dir() + "bin/";
  struct Case {
    std::string typed, name, first;
  };
  const Case cases[] = {
      {"phone", "phone.DIR", BAKER},      {"  PhOnE.dIr ", "PhOnE.dIr", BAKER},
      {"notes.txt", "notes.txt", CARTER}, {"sub/x", "sub/x.DIR", CARTER},
      {"../up.dir", "../up.dir", ADAMS},
  };
  for (const Case &c : cases) {
    // Slot 9 is a leftover position that opening a file has to replace with the first record's
    // slot.
    d.dir.currentSlot = 9;
    type(c.typed);
    memhost::pushKeys({key::ENTER});
    pickDirectoryFile(d);
    EXPECT_EQ(d.directoryName, c.name) << c.typed;
    EXPECT_EQ(d.directoryPath, d.programDir + c.name) << c.typed;
    EXPECT_EQ(firstRecord(), c.first) << c.typed;
    EXPECT_EQ(d.dir.currentSlot, firstRecordSlot()) << c.typed;
    EXPECT_FALSE(d.dir.modified) << c.typed;
    EXPECT_EQ(screenText(15, 74, 4), "View") << c.typed;
    // No key may be left over: the picker must return on the ENTER that loads the file.
    EXPECT_EQ(memhost::keysLeft(), 0u) << c.typed;
  }
  EXPECT_FALSE(fs::exists(tmp.dir() + "bin/ZAM.DIR")) << "nothing is written where a file opens";
}

// A pipe has to be refused before it is opened, since opening one to read would normally block
// until something writes to it. The link points to a file that doesn't exist. "*" and "zam?" are
// taken literally, so "zam?" must not find ZAM.DIR.
TEST_F(PickerTest, ANameThatIsNoRegularFileIsNotFoundAndStaysInTheField) {
  fs::create_directory(tmp.dir() + "FOLDER.DIR");
  ASSERT_EQ(::mkfifo((tmp.dir() + "pipe.dir").c_str(), 0600), 0);
  fs::create_symlink(tmp.dir() + "gone.dir", tmp.dir() + "link.dir");
  for (std::string typed : {"nosuch", "folder", "pipe", "link", "*", "zam?"}) {
    memhost::reset();
    type(typed);
    memhost::pushKeys({key::ENTER});
    runUntilItWaits();
    EXPECT_EQ(screenText(20, 10, 32), "File Not Found  \xFE  Press Any Key") << typed;
    EXPECT_EQ(d.directoryName, "ZAM.DIR") << typed;

    memhost::reset();
    type(typed);
    // The extra key only dismisses the message. It must not reach the field, which still holds the
    // typed name and nothing more.
    memhost::pushKeys({key::ENTER, 'x'});
    runUntilItWaits();
    EXPECT_EQ(screenText(20, 10, 22), "Load Directory File   ") << typed;
    EXPECT_EQ(screenText(20, 33, 12), console::fitWidth(typed, 12)) << typed;
  }
}

TEST_F(PickerTest, ABlankNameListsTheFilesInLowerCaseAndNameOrder) {
  for (const char *name : {"Delta.dir", "ALPHA.DIR", "charlie.Dir", "bravo.dir"})
    tmp.writeFile(name, fileOf({BAKER}));
  memhost::pushKeys({key::ENTER});
  runUntilItWaits();
  // The row is 74 wide and read from column 4, so the offsets 6, 20 and 34 are columns 10, 24 and
  // 38. Names run down before they run across: alpha and bravo share the first column, charlie and
  // delta the second, and zam starts the third.
  std::string listRow = "Dir :" + std::string(69, ' ');
  listRow.replace(6, 12, "alpha.dir   ")
      .replace(20, 12, "charlie.dir ")
      .replace(34, 12, "zam.dir     ");
  EXPECT_EQ(screenText(22, 4, 74), listRow);
  EXPECT_EQ(screenText(23, 10, 26), "bravo.dir     delta.dir   ");
  EXPECT_EQ(screenAttr(22, 4), 0x1F) << "the title";
  EXPECT_EQ(screenAttr(22, 10), 0x70) << "item 1 highlighted";
  EXPECT_EQ(screenAttr(23, 10), 0x17);
  EXPECT_EQ(screenText(25, 61, 8), "Rtn:Load");

  memhost::reset();
  // The first ENTER opens the list on alpha, RIGHT moves to charlie and DOWN to delta. The list
  // shows lower case, but the file opens under its spelling on disk, "Delta.dir".
  memhost::pushKeys({key::ENTER, key::RIGHT, key::DOWN, key::ENTER});
  pickDirectoryFile(d);
  EXPECT_EQ(d.directoryName, "Delta.dir");
  EXPECT_EQ(firstRecord(), BAKER);
  EXPECT_EQ(screenText(15, 74, 4), "View");
}

// This needs a file system that tells case apart; otherwise the second write would replace the
// first file. Both names look the same in the list, so only their order separates them: capitals
// come first, and DOWN reaches "phone.dir".
TEST_F(PickerTest, NamesThatDifferOnlyInCaseAreEachListedOnceAndEachOpensItself) {
  tmp.writeFile("phone.dir", fileOf({BAKER}));
  tmp.writeFile("PHONE.DIR", fileOf({CARTER}));
  auto files = listDirectoryFiles(d.programDir);
  ASSERT_EQ(files.size(), 3u);
  EXPECT_EQ(files[0].name, "PHONE.DIR");
  EXPECT_EQ(files[1].name, "phone.dir");
  EXPECT_EQ(files[0].shown, "phone.dir   ");
  EXPECT_EQ(files[1].shown, "phone.dir   ");

  memhost::pushKeys({key::ENTER, key::DOWN, key::ENTER});
  pickDirectoryFile(d);
  EXPECT_EQ(d.directoryPath, tmp.dir() + "phone.dir");
  EXPECT_EQ(firstRecord(), BAKER);

  // Typed, neither spelling exact: the first in name order.
  type("Phone");
  memhost::pushKeys({key::ENTER});
  pickDirectoryFile(d);
  EXPECT_EQ(firstRecord(), CARTER);
}

// A name may take up to 12 characters: "toolongname.dir" has 15 and is left out, "my book.dir" has
// 11 and stays. A link to a regular file is listed under its own name, while a dangling one is
// not. The accented name sorts last because its first byte lies above ASCII.
TEST_F(PickerTest, TheListLeavesOutWhatIsNoRegularFileOrDoesNotFit) {
  tmp.writeFile("my book.dir", "");
  tmp.writeFile("toolongname.dir", "");
  tmp.writeFile("\xC3\xA9t\xC3\xA9.dir", "");
  fs::create_directory(tmp.dir() + "FOLDER.DIR");
  ASSERT_EQ(::mkfifo((tmp.dir() + "pipe.dir").c_str(), 0600), 0);
  fs::create_symlink(tmp.dir() + "gone.dir", tmp.dir() + "link.dir");
  fs::create_symlink(tmp.dir() + "ZAM.DIR", tmp.dir() + "alias.dir");
  std::vector<std::string> names;
  for (const auto &f : listDirectoryFiles(d.programDir))
    names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"alias.dir", "my book.dir", "ZAM.DIR",
                                             "\xC3\xA9t\xC3\xA9.dir"}));
}

// The list holds other.dir at column 10 and zam.dir at column 24. RIGHT highlights the second, and
// ESC must put it back to the general color while leaving the names on screen.
TEST_F(PickerTest, EscInTheListGoesBackToTheNameAndEscThereBackToTheSameFile) {
  tmp.writeFile("other.dir", fileOf({BAKER}));
  memhost::pushKeys({key::ENTER, key::RIGHT, key::ESC});
  runUntilItWaits();
  EXPECT_EQ(screenText(25, 61, 8), "Rtn:List");
  EXPECT_EQ(screenText(20, 10, 22), "Load Directory File   ");
  EXPECT_EQ(screenAttr(22, 24), 0x17) << "the names stay, without the highlight";
  EXPECT_EQ(screenText(22, 10, 9), "other.dir");

  // The first run ended by an exception inside the picker, so the keys are given again from the
  // start, with one more ESC to leave the prompt.
  memhost::reset();
  memhost::pushKeys({key::ENTER, key::RIGHT, key::ESC, key::ESC});
  pickDirectoryFile(d);
  EXPECT_EQ(d.directoryName, "ZAM.DIR");
  EXPECT_EQ(firstRecord(), ADAMS);
  EXPECT_EQ(screenText(15, 74, 4), "View");
  EXPECT_EQ(screenText(25, 3, 6), "F1:Hlp");
  EXPECT_EQ(screenAttr(25, 3), 0x1E);
}

// Only the file on disk is removed; the directory loaded from it is still open in memory. With
// nothing to list, ENTER leaves the prompt as it was.
TEST_F(PickerTest, ABlankNameWithNoFilesToListKeepsThePrompt) {
  fs::remove(tmp.dir() + "ZAM.DIR");
  memhost::pushKeys({key::ENTER});
  runUntilItWaits();
  EXPECT_EQ(screenText(25, 61, 8), "Rtn:List");
  EXPECT_EQ(screenText(22, 4, 5), std::string(5, ' ')) << "no list title";
}

TEST_F(PickerTest, AChangedDirectoryIsAskedAboutBeforeSwitchingYSavesAndNDiscards) {
  tmp.writeFile("phone.dir", fileOf({BAKER}));
  for (KeyCode answer : {KeyCode{'n'}, KeyCode{'Y'}}) {
    // The round before ended with phone.dir open, so the file, name, path and records of ZAM.DIR
    // are all set up again.
    tmp.writeFile("ZAM.DIR", fileOf({ADAMS}));
    d.directoryName = "ZAM.DIR";
    d.directoryPath = tmp.dir() + "ZAM.DIR";
    loadDirectory(d.dir, d.directoryPath);
    // This changes only the copy in memory. The file still holds Adams, so reading it back later
    // shows whether the answer caused a save.
    storeRecord(d.dir, firstRecordSlot(), CARTER);
    d.dir.modified = true;

    type("phone");
    memhost::pushKeys({key::ENTER});
    // Stopping at the question switches nothing, so the changed record is still there for the
    // second run, which repeats the keys and adds the answer.
    runUntilItWaits();
    EXPECT_EQ(screenText(20, 10, 22), "Save Directory (y/n) ?") << answer;

    memhost::reset();
    type("phone");
    memhost::pushKeys({key::ENTER, answer});
    pickDirectoryFile(d);
    EXPECT_EQ(tmp.readFile("ZAM.DIR"), fileOf({answer == 'Y' ? CARTER : ADAMS})) << answer;
    EXPECT_EQ(firstRecord(), BAKER) << answer;
    EXPECT_FALSE(d.dir.modified) << answer;
  }
}

// Picking the file already open must not be skipped as a change to nothing. The disk now holds two
// records and memory holds Carter; after "n" the two from disk are loaded and the file itself is
// unchanged.
TEST_F(PickerTest, ChoosingTheOpenFileAgainReloadsItFromDisk) {
  storeRecord(d.dir, firstRecordSlot(), CARTER);
  d.dir.modified = true;
  tmp.writeFile("ZAM.DIR", fileOf({ADAMS, BAKER}));
  type("zam");
  memhost::pushKeys({key::ENTER, 'n'});
  pickDirectoryFile(d);
  EXPECT_EQ(firstRecord(), ADAMS);
  EXPECT_EQ(recordCount(d.dir), 2);
  EXPECT_EQ(tmp.readFile("ZAM.DIR"), fileOf({ADAMS, BAKER}));
}

TEST_F(PickerTest, AHangUpAnywhereLeavesAtOnceAndTheBrowseLoopEndsToo) {
  tmp.writeFile("phone.dir", fileOf({BAKER}));
  // The hang-up comes in the name field, in the list, and at the message that x.DIR was not found.
  // Were another key asked for afterwards, the host would throw ScriptExhausted and the test would
  // fail.
  const std::vector<std::vector<KeyCode>> scripts = {
      {key::F2, key::HANGUP},
      {key::F2, key::ENTER, key::RIGHT, key::HANGUP},
      {key::F2, 'x', key::ENTER, key::HANGUP},
  };
  for (const auto &script : scripts) {
    memhost::reset();
    for (KeyCode k : script)
      memhost::pushKeys({k});
    browseLoop(d); // returns: no key is waited for after the hang-up
    EXPECT_EQ(d.directoryName, "ZAM.DIR");
  }
}

// A hang-up counts as neither "y" nor "n": the old file stays open, with its changed record still
// in memory and still marked as modified.
TEST_F(PickerTest, AHangUpDuringTheSaveQuestionSwitchesNothing) {
  tmp.writeFile("phone.dir", fileOf({BAKER}));
  storeRecord(d.dir, firstRecordSlot(), CARTER);
  d.dir.modified = true;
  memhost::pushKeys({key::HANGUP});
  switchDirectory(d, "phone.dir", tmp.dir() + "phone.dir");
  EXPECT_EQ(d.directoryName, "ZAM.DIR");
  EXPECT_EQ(firstRecord(), CARTER);
  EXPECT_TRUE(d.dir.modified);
}

TEST_F(PickerTest, SwitchingShowsTheNameOnTheBarAndTheFileOnTheStatusRow) {
  tmp.writeFile("PHONE.DIR", fileOf({BAKER, CARTER}));
  d.dir.currentSlot = 5;
  switchDirectory(d, "PHONE.DIR", tmp.dir() + "PHONE.DIR");
  EXPECT_EQ(screenText(20, 33, 12), "phone.dir   ");
  EXPECT_EQ(screenAttr(20, 33), 0x70);
  // switchDirectory leaves "Load" here; it is pickDirectoryFile that puts "View" back when it
  // returns to browsing.
  EXPECT_EQ(screenText(15, 74, 4), "Load");
  // The path of the temporary folder varies, so the test looks for the end of the name anywhere in
  // the 34 columns. It is shown in lower case although the file is PHONE.DIR.
  EXPECT_NE(screenText(15, 19, 34).find("/phone.dir"), std::string::npos);
  EXPECT_EQ(d.dir.currentSlot, firstRecordSlot());
  EXPECT_EQ(recordCount(d.dir), 2);
}

// The ".BAK" rule follows the file switched to, both ways.
TEST_F(PickerTest, AFileCutOnLoadingGetsItsBakAtTheFirstSaveAndACleanOneDoesNot) {
  // Loading keeps only the record's width, so the first save would lose the tail. The backup must
  // therefore hold the file's original bytes, tail included.
  const std::string cut = ADAMS + "tail past 74\r\n";
  tmp.writeFile("CUT.DIR", cut);
  switchDirectory(d, "CUT.DIR", tmp.dir() + "CUT.DIR");
  d.dir.modified = true;
  ASSERT_TRUE(saveDirectory(d));
  EXPECT_EQ(tmp.readFile("CUT.BAK"), cut);

  tmp.writeFile("PHONE.DIR", fileOf({BAKER}));
  d.backupBeforeSave = true; // what the file left behind would have asked
  switchDirectory(d, "PHONE.DIR", tmp.dir() + "PHONE.DIR");
  d.dir.modified = true;
  ASSERT_TRUE(saveDirectory(d));
  EXPECT_FALSE(fs::exists(tmp.dir() + "PHONE.BAK"));
}

// A file that can't be read still becomes the open directory: its name is taken over and the
// records of the file before it are gone.
TEST_F(PickerTest, UnreadableAndEmptyFilesOpenAsEmptyDirectories) {
  tmp.writeFile("empty.dir", "");
  switchDirectory(d, "empty.dir", tmp.dir() + "empty.dir");
  EXPECT_EQ(recordCount(d.dir), 0);
  EXPECT_NE(screenText(15, 19, 34).find("empty.dir"), std::string::npos) << "the status row";
  tmp.writeFile("locked.dir", fileOf({BAKER}));
  fs::permissions(tmp.dir() + "locked.dir", fs::perms::none);
  switchDirectory(d, "locked.dir", tmp.dir() + "locked.dir");
  // Root can read a file whatever its permission bits say, so the count is checked only for other
  // users.
  if (::geteuid() != 0) {
    EXPECT_EQ(recordCount(d.dir), 0);
  }
  EXPECT_EQ(d.directoryName, "locked.dir");
}

} // namespace
