// The dialer's window on the directory: the records from slot 4 with blank
// margins, and the moves of the editor.
#include "dialer/window.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dialer;
using test_support::paddedRecord;

namespace {

// Binary mode keeps each "\r\n" as the two bytes given, and the stream closes on return, so the
// loader finds the whole file.
void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Three margin slots follow the last record: an end slot of 10 gives slots 4 to 7, four strings.
std::vector<std::string> records(const DirectoryBuffer &dir) {
  std::vector<std::string> out;
  for (int slot = firstRecordSlot(); slot <= lastRecordSlot(endSlotOf(dir)); ++slot)
    out.emplace_back(recordText(dir, slot));
  return out;
}

// The buffer stays a member so that a test can also look at slots past the returned records.
struct WindowLoadTest : ::testing::Test {
  TempDir tmp;
  DirectoryBuffer dir;
  std::vector<std::string> load(const std::string &bytes) {
    writeFile(tmp.file("T.DIR"), bytes);
    loadDirectory(dir, tmp.file("T.DIR"));
    return records(dir);
  }
};

} // namespace

// The window's loader: the records from slot 4, the margins after them NULs.
TEST_F(WindowLoadTest, AFullDirectoryKeepsItsMarginsBlank) {
  std::string bytes;
  for (int i = 0; i < 900; ++i)
    bytes += "line " + std::to_string(i) + "\r\n";
  auto got = load(bytes);
  // An ASSERT, since back() on an empty vector would be undefined.
  ASSERT_EQ(got.size(), 800u);
  EXPECT_EQ(endSlotOf(dir), MAX_END_SLOT);
  EXPECT_EQ(got.back(), paddedRecord("line 799"));
  // 800 records from slot 4 end at 803, which makes 804 the first margin slot.
  EXPECT_TRUE(std::string(recordText(dir, 804)).find_first_not_of('\0') == std::string::npos);
}

TEST(DirectoryBuffer, InsertAndDeleteMoveTheRecordsAround) {
  DirectoryBuffer dir;
  clearDirectory(dir);
  dir.records.count = recordCountFor(9);
  storeRecord(dir, 4, "a");
  storeRecord(dir, 5, "b");
  storeRecord(dir, 6, "c");

  dir.currentSlot = 5;
  // The blank takes slot 5 itself, pushing "b" to 6 and "c" to 7.
  insertBlankRecord(dir);
  EXPECT_EQ(endSlotOf(dir), 10);
  EXPECT_EQ(records(dir),
            (std::vector<std::string>{paddedRecord("a"), paddedRecord(""), paddedRecord("b"), paddedRecord("c")}));

  deleteCurrentRecord(dir); // not the last: the highlight shows the next one
  EXPECT_EQ(dir.currentSlot, 5);
  EXPECT_TRUE(dir.modified);
  EXPECT_EQ(records(dir), (std::vector<std::string>{paddedRecord("a"), paddedRecord("b"), paddedRecord("c")}));

  dir.currentSlot = 6; // the last record
  // Nothing follows to move up into slot 6, so the highlight steps back to 5.
  deleteCurrentRecord(dir);
  EXPECT_EQ(dir.currentSlot, 5);
  EXPECT_EQ(records(dir), (std::vector<std::string>{paddedRecord("a"), paddedRecord("b")}));
  // The end slot is now 8, so this checks 6 to 8, including the slot "c" left. Blanks and NULs
  // both pass; the length 2 keeps the NUL in the set.
  for (int slot = endSlotOf(dir) - 2; slot <= endSlotOf(dir); ++slot)
    EXPECT_TRUE(std::string(recordText(dir, slot)).find_first_not_of(std::string(" \0", 2)) ==
                std::string::npos)
        << slot;
}

TEST(DirectoryBuffer, StoreCutsAndPads) {
  DirectoryBuffer dir;
  storeRecord(dir, 4, std::string(80, 'z'));
  EXPECT_EQ(recordText(dir, 4), std::string(74, 'z'));
  // Stored over the 74 z's, so none of them may show behind the shorter text.
  storeRecord(dir, 4, "ab");
  EXPECT_EQ(recordText(dir, 4), paddedRecord("ab"));
}

