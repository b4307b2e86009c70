// The directory file and its records: the line rules of loading, what a
// save writes, the backup name, and load, sort and save together.
#include "directory/directory_file.h"
#include "directory/sort.h"
#include "tests/support/directory_record.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace directory;
using test_support::paddedRecord;
using test_support::TempDir;

namespace {

// Binary mode keeps the platform from translating line ends, so CR, LF, NUL and Ctrl-Z reach the
// disk exactly as given. The stream closes on return, before the loader opens the file.
void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Blank records are listed too, so the result has exactly dir.count entries.
std::vector<std::string> records(const Directory &dir) {
  std::vector<std::string> out;
  for (int index = 0; index < dir.count; ++index)
    out.emplace_back(recordAt(dir, index));
  return out;
}

// The loader reads 4096 bytes at a time: lines of 60 characters up to a last
// one whose ending starts at the chunk's last byte, then one more line.
constexpr int FULL_LINES_BEFORE_SPLIT = 66; // 66 * 62 bytes, then "abc" to byte 4094
// The full lines take 66 * 62 = 4092 bytes and "abc" fills offsets 4092 to 4094. The ending then
// starts at offset 4095, the last byte of the first chunk: with CR LF, the LF is the first byte of
// the next chunk and must not count as a second line end.
std::string splitAtChunk(const std::string &ending) {
  std::string bytes;
  for (int i = 0; i < FULL_LINES_BEFORE_SPLIT; ++i)
    bytes += std::string(60, 'x') + "\r\n";
  bytes += "abc" + ending + "last\r\n";
  return bytes;
}
// The same list holds for either ending. A loader that forgot the CR at the chunk border would add
// a blank record between "abc" and "last".
std::vector<std::string> splitAtChunkRecords() {
  std::vector<std::string> out(FULL_LINES_BEFORE_SPLIT, paddedRecord(std::string(60, 'x')));
  out.push_back(paddedRecord("abc"));
  out.push_back(paddedRecord("last"));
  return out;
}

// The directory object is kept between loads, so each load must replace what the one before left
// in it.
struct DirectoryFileTest : ::testing::Test {
  TempDir tmp;
  Directory dir;
  std::vector<std::string> load(const std::string &bytes) {
    writeFile(tmp.file("T.DIR"), bytes);
    loadDirectory(dir, tmp.file("T.DIR"));
    return records(dir);
  }
};

} // namespace

// CR, LF and CR LF each end one line, while LF CR counts as two ends with a blank record between
// them. A line that isn't ended still gives a record, but no extra record follows a final line
// end. Ctrl-Z stops the reading inside its line: "tw" is kept and a blank record comes after it.
TEST_F(DirectoryFileTest, LinesBecomeRecordsByTheLineRules) {
  using V = std::vector<std::string>;
  // The length is passed because the string would otherwise end at the embedded NUL.
  const std::string nul("a\0b", 3);
  struct Case {
    const char *what;
    std::string bytes;
    V expected;
  } cases[] = {
      {"empty", "", V{}},
      {"CR only", "\r", V{paddedRecord("")}},
      {"CR LF ends the last line", "one\r\ntwo\r\n", V{paddedRecord("one"), paddedRecord("two")}},
      {"last line without ending", "one\r\ntwo", V{paddedRecord("one"), paddedRecord("two")}},
      {"blank line in the middle", "one\r\n\r\nthree\r\n",
       V{paddedRecord("one"), paddedRecord(""), paddedRecord("three")}},
      {"LF line ends", "one\ntwo\n", V{paddedRecord("one"), paddedRecord("two")}},
      {"LF, last line without ending", "one\ntwo", V{paddedRecord("one"), paddedRecord("two")}},
      {"CR without LF", "one\rtwo\r", V{paddedRecord("one"), paddedRecord("two")}},
      {"mixed line ends", "one\r\ntwo\nthree\rfour",
       V{paddedRecord("one"), paddedRecord("two"), paddedRecord("three"), paddedRecord("four")}},
      {"LF LF at the end is a blank last line", "one\n\n", V{paddedRecord("one"), paddedRecord("")}},
      {"LF then CR are two line ends", "one\n\rtwo", V{paddedRecord("one"), paddedRecord(""), paddedRecord("two")}},
      {"a lone LF is a blank line", "\n", V{paddedRecord("")}},
      {"CR LF split between read chunks", splitAtChunk("\r\n"), splitAtChunkRecords()},
      {"LF after a line at the chunk's end", splitAtChunk("\n"), splitAtChunkRecords()},
      {"long line is cut", std::string(10000, 'x') + "\r\nnext\r\n",
       V{std::string(74, 'x'), paddedRecord("next")}},
      {"Ctrl-Z ends the data", "one\r\ntw\x1Ao\r\nthree\r\n",
       V{paddedRecord("one"), paddedRecord("tw"), paddedRecord("")}},
      {"NUL and high bytes kept", nul + "\xB3\xFF\r\n", V{paddedRecord(nul + "\xB3\xFF")}},
  };
  // All cases load into one directory, so a record left over from a longer case would show up in a
  // shorter one.
  for (const auto &c : cases) {
    EXPECT_EQ(load(c.bytes), c.expected) << c.what;
    EXPECT_EQ(dir.count, static_cast<int>(c.expected.size())) << c.what;
  }
}

TEST_F(DirectoryFileTest, AtMost800RecordsAreLoaded) {
  std::string bytes;
  for (int i = 0; i < 900; ++i)
    bytes += "line " + std::to_string(i) + "\r\n";
  auto got = load(bytes);
  // Stops the test here on a wrong size, so back() is never called on an empty list.
  ASSERT_EQ(got.size(), 800u);
  EXPECT_EQ(dir.count, MAX_RECORDS);
  EXPECT_EQ(got.back(), paddedRecord("line 799"));
}

// A folder in place of a file and a missing file both end as zero records, and neither may throw.
TEST_F(DirectoryFileTest, UnreadableNamesGiveAnEmptyDirectory) {
  std::filesystem::create_directory(tmp.path / "D.DIR");
  loadDirectory(dir, tmp.file("D.DIR"));
  EXPECT_EQ(dir.count, 0);
  loadDirectory(dir, tmp.file("MISSING.DIR"));
  EXPECT_EQ(dir.count, 0);
}

TEST_F(DirectoryFileTest, FileTextLeavesBlankRecordsOutAndKeepsTrailingBlanks) {
  // The length of 20 carries the NUL into the file: 5 bytes for "one", 2 for the empty line, 5 for
  // two blanks and a NUL, 8 for "four".
  load(std::string("one\r\n\r\n  \0\r\nfour  \r\n", 20));
  std::string text = directoryFileText(dir);
  // The record of two blanks and a NUL is left out like the empty one. Those written have their
  // full padded width, so the blanks typed after "four" merge into the padding.
  EXPECT_EQ(text, paddedRecord("one") + "\r\n" + paddedRecord("four") + "\r\n");
  EXPECT_EQ(dir.count, 4); // the blank records stay in the directory
}

