// Load, sort and save together: what the record editor's F5 and F2 make of a
// file, and the order zam-convert writes.
#include "directory/directory_file.h"
#include "directory/sort.h"
#include "tests/support/directory_record.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <string>
#include <vector>

using namespace directory;
using test_support::TempDir;

namespace {

constexpr auto record = test_support::directoryRecord;

const std::string ADA = record("AL", "Lovelace, Ada", "555-0101");
const std::string ALAN = record("AT", "Turing, Alan", "555-0102");
const std::string GRACE = record("GH", "Hopper, Grace", "555-0103");
const std::string LOWER = record("ab", "abbott, anne", "555-0104"); // after the capitals

std::string crlf(const std::vector<std::string> &records) {
  std::string text;
  for (const std::string &r : records)
    text += r + "\r\n";
  return text;
}

} // namespace

TEST(DirectoryRoundTrip, LoadSortSaveGivesTheFileInNameOrder) {
  struct Case {
    const char *what;
    std::string bytes;
    std::string saved;
  } cases[] = {
      {"sorted already: byte for byte", crlf({GRACE, ADA, ALAN}), crlf({GRACE, ADA, ALAN})},
      {"out of order", crlf({ALAN, GRACE, ADA}), crlf({GRACE, ADA, ALAN})},
      {"unsigned bytes: lower case after capitals", crlf({LOWER, ADA}), crlf({ADA, LOWER})},
      {"line feeds alone come back as CR LF", ALAN + "\n" + ADA + "\n", crlf({ADA, ALAN})},
      {"the end-of-file mark goes", crlf({ALAN, ADA}) + "\x1A", crlf({ADA, ALAN})},
      {"blank records are left out", crlf({ALAN, "", ADA}) + "\r\n", crlf({ADA, ALAN})},
      {"short lines are padded", "x\r\n", crlf({std::string("x") + std::string(73, ' ')})},
      {"nothing in, nothing out", "", ""},
  };
  for (const auto &c : cases) {
    TempDir tmp;
    tmp.writeFile("T.DIR", c.bytes);
    Directory dir;
    EXPECT_FALSE(loadDirectory(dir, tmp.file("T.DIR")).cut) << c.what;
    sortByName(dir);
    EXPECT_EQ(directoryFileText(dir), c.saved) << c.what;

    // What was saved loads back to the same file.
    ASSERT_EQ(saveDirectoryFile(dir, tmp.file("T.DIR"), false), SaveResult::Saved) << c.what;
    EXPECT_EQ(tmp.readFile("T.DIR"), c.saved) << c.what;
    Directory again;
    EXPECT_FALSE(loadDirectory(again, tmp.file("T.DIR")).cut) << c.what;
    EXPECT_EQ(directoryFileText(again), c.saved) << c.what;
  }
}

// Only the first 20 characters of the name count: records alike in them keep
// the order they came in, so an exported directory comes back the same.
TEST(DirectoryRoundTrip, KeepingOrderSortsByTheSameKeyAndKeepsTies) {
  const std::string first = record("A", "Smith, Jonathan Alexander", "1");
  const std::string second = record("B", "Smith, Jonathan Alexandra", "2"); // same 20 characters
  std::vector<std::string> records{ALAN, first, ADA, second};
  sortByNameKeepingOrder(records);
  EXPECT_EQ(records, (std::vector<std::string>{ADA, first, second, ALAN}));

  std::vector<std::string> swapped{second, first};
  sortByNameKeepingOrder(swapped);
  EXPECT_EQ(swapped, (std::vector<std::string>{second, first}));
}

TEST(DirectoryRoundTrip, ASaveAfterACutKeepsTheOldFileAsTheBackup) {
  TempDir tmp;
  const std::string cutOff = std::string(80, 'x') + "\r\n";
  tmp.writeFile("T.DIR", cutOff);
  Directory dir;
  ASSERT_TRUE(loadDirectory(dir, tmp.file("T.DIR")).cut);
  ASSERT_EQ(saveDirectoryFile(dir, tmp.file("T.DIR"), true), SaveResult::Saved);
  EXPECT_EQ(tmp.readFile("T.BAK"), cutOff);
  EXPECT_EQ(tmp.readFile("T.DIR"), crlf({std::string(74, 'x')}));
}

// Root may write anything: the mode bits are what say the user made it read-only.
TEST(DirectoryRoundTrip, AReadOnlyFileIsNotSaved) {
  TempDir tmp;
  const std::string old = crlf({ADA});
  tmp.writeFile("T.DIR", old);
  std::filesystem::permissions(tmp.file("T.DIR"), std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::group_read |
                                                      std::filesystem::perms::others_read);
  Directory dir;
  loadDirectory(dir, tmp.file("T.DIR"));
  storeRecord(dir, 0, ALAN);
  EXPECT_EQ(saveDirectoryFile(dir, tmp.file("T.DIR"), true), SaveResult::ReadOnly);
  EXPECT_EQ(tmp.readFile("T.DIR"), old);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("T.BAK")));
}

// A directory file that is not a file (a FIFO or a device given by path) is
// never renamed over: the save fails and the node stays what it was.
TEST(DirectoryRoundTrip, ANodeThatIsNotAFileIsNotReplaced) {
  TempDir tmp;
  ASSERT_EQ(::mkfifo(tmp.file("F.DIR").c_str(), 0644), 0);
  Directory dir;
  storeRecord(dir, 0, ALAN);
  EXPECT_EQ(saveDirectoryFile(dir, tmp.file("F.DIR"), false), SaveResult::Failed);
  EXPECT_TRUE(std::filesystem::is_fifo(tmp.file("F.DIR")));
  std::filesystem::create_directory(tmp.file("D.DIR"));
  EXPECT_EQ(saveDirectoryFile(dir, tmp.file("D.DIR"), false), SaveResult::Failed);
  EXPECT_TRUE(std::filesystem::is_directory(tmp.file("D.DIR")));
}
