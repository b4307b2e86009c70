#include "console/keyboard.h"
#include "dialer/directory_buffer.h"
#include "dialer/directory_file.h"
#include "dialer/save_prompt.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dialer;

namespace {

void writeFile(const std::string &path, const std::string &bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

std::string readBack(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

std::string padded(const std::string &text) {
  std::string s = text.substr(0, 74);
  s.resize(74, ' ');
  return s;
}

std::vector<std::string> records(const DirectoryBuffer &dir) {
  std::vector<std::string> out;
  for (int slot = firstRecordSlot(); slot <= lastRecordSlot(dir.endSlot); ++slot)
    out.emplace_back(recordText(dir, slot));
  return out;
}

// The loader reads 4096 bytes at a time: lines of 60 characters up to a last
// one whose ending starts at the chunk's last byte, then one more line.
constexpr int FULL_LINES_BEFORE_SPLIT = 66; // 66 * 62 bytes, then "abc" to byte 4094
std::string splitAtChunk(const std::string &ending) {
  std::string bytes;
  for (int i = 0; i < FULL_LINES_BEFORE_SPLIT; ++i)
    bytes += std::string(60, 'x') + "\r\n";
  bytes += "abc" + ending + "last\r\n";
  return bytes;
}
std::vector<std::string> splitAtChunkRecords() {
  std::vector<std::string> out(FULL_LINES_BEFORE_SPLIT, padded(std::string(60, 'x')));
  out.push_back(padded("abc"));
  out.push_back(padded("last"));
  return out;
}

struct DirectoryFileTest : ::testing::Test {
  TempDir tmp;
  DirectoryBuffer dir;
  std::vector<std::string> load(const std::string &bytes) {
    writeFile(tmp.file("T.DIR"), bytes);
    loadDirectory(dir, tmp.file("T.DIR"));
    return records(dir);
  }
};

} // namespace

TEST_F(DirectoryFileTest, LinesBecomeRecordsByTheLineRules) {
  using V = std::vector<std::string>;
  const std::string nul("a\0b", 3);
  struct Case {
    const char *what;
    std::string bytes;
    V expected;
  } cases[] = {
      {"empty", "", V{}},
      {"CR only", "\r", V{padded("")}},
      {"CR LF ends the last line", "one\r\ntwo\r\n", V{padded("one"), padded("two")}},
      {"last line without ending", "one\r\ntwo", V{padded("one"), padded("two")}},
      {"blank line in the middle", "one\r\n\r\nthree\r\n",
       V{padded("one"), padded(""), padded("three")}},
      {"LF line ends", "one\ntwo\n", V{padded("one"), padded("two")}},
      {"LF, last line without ending", "one\ntwo", V{padded("one"), padded("two")}},
      {"CR without LF", "one\rtwo\r", V{padded("one"), padded("two")}},
      {"mixed line ends", "one\r\ntwo\nthree\rfour",
       V{padded("one"), padded("two"), padded("three"), padded("four")}},
      {"LF LF at the end is a blank last line", "one\n\n", V{padded("one"), padded("")}},
      {"LF then CR are two line ends", "one\n\rtwo", V{padded("one"), padded(""), padded("two")}},
      {"a lone LF is a blank line", "\n", V{padded("")}},
      {"CR LF split between read chunks", splitAtChunk("\r\n"), splitAtChunkRecords()},
      {"LF after a line at the chunk's end", splitAtChunk("\n"), splitAtChunkRecords()},
      {"long line is cut", std::string(10000, 'x') + "\r\nnext\r\n",
       V{std::string(74, 'x'), padded("next")}},
      {"Ctrl-Z ends the data", "one\r\ntw\x1Ao\r\nthree\r\n",
       V{padded("one"), padded("tw"), padded("")}},
      {"NUL and high bytes kept", nul + "\xB3\xFF\r\n", V{padded(nul + "\xB3\xFF")}},
  };
  for (const auto &c : cases) {
    EXPECT_EQ(load(c.bytes), c.expected) << c.what;
    EXPECT_EQ(dir.endSlot, static_cast<int>(c.expected.size()) + 6) << c.what;
  }
}

TEST_F(DirectoryFileTest, AtMost800RecordsAreLoaded) {
  std::string bytes;
  for (int i = 0; i < 900; ++i)
    bytes += "line " + std::to_string(i) + "\r\n";
  auto got = load(bytes);
  ASSERT_EQ(got.size(), 800u);
  EXPECT_EQ(dir.endSlot, MAX_END_SLOT);
  EXPECT_EQ(got.back(), padded("line 799"));
  EXPECT_TRUE(std::string(recordText(dir, 804)).find_first_not_of('\0') == std::string::npos);
}

TEST_F(DirectoryFileTest, UnreadableNamesGiveAnEmptyDirectory) {
  std::filesystem::create_directory(tmp.path / "D.DIR");
  loadDirectory(dir, tmp.file("D.DIR"));
  EXPECT_EQ(dir.endSlot, 6);
  loadDirectory(dir, tmp.file("MISSING.DIR"));
  EXPECT_EQ(dir.endSlot, 6);
}

TEST_F(DirectoryFileTest, FileTextLeavesBlankRecordsOutAndKeepsTrailingBlanks) {
  load(std::string("one\r\n\r\n  \0\r\nfour  \r\n", 20));
  std::string text = directoryFileText(dir);
  EXPECT_EQ(text, padded("one") + "\r\n" + padded("four") + "\r\n");
  EXPECT_EQ(dir.endSlot, 10); // the blank records stay in the buffer
}

TEST(DirectoryBuffer, InsertAndDeleteMoveTheRecordsAround) {
  DirectoryBuffer dir;
  clearDirectory(dir);
  dir.endSlot = 9;
  storeRecord(dir, 4, "a");
  storeRecord(dir, 5, "b");
  storeRecord(dir, 6, "c");

  dir.currentSlot = 5;
  insertBlankRecord(dir);
  EXPECT_EQ(dir.endSlot, 10);
  EXPECT_EQ(records(dir),
            (std::vector<std::string>{padded("a"), padded(""), padded("b"), padded("c")}));

  deleteCurrentRecord(dir); // not the last: the highlight shows the next one
  EXPECT_EQ(dir.currentSlot, 5);
  EXPECT_TRUE(dir.modified);
  EXPECT_EQ(records(dir), (std::vector<std::string>{padded("a"), padded("b"), padded("c")}));

  dir.currentSlot = 6; // the last record
  deleteCurrentRecord(dir);
  EXPECT_EQ(dir.currentSlot, 5);
  EXPECT_EQ(records(dir), (std::vector<std::string>{padded("a"), padded("b")}));
  for (int slot = dir.endSlot - 2; slot <= dir.endSlot; ++slot)
    EXPECT_TRUE(std::string(recordText(dir, slot)).find_first_not_of(std::string(" \0", 2)) ==
                std::string::npos)
        << slot;
}

TEST(DirectoryBuffer, StoreCutsAndPads) {
  DirectoryBuffer dir;
  storeRecord(dir, 4, std::string(80, 'z'));
  EXPECT_EQ(recordText(dir, 4), std::string(74, 'z'));
  storeRecord(dir, 4, "ab");
  EXPECT_EQ(recordText(dir, 4), padded("ab"));
}

struct SaveTest : ::testing::Test {
  // Must stay declared before d, whose initializer uses its path.
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());
  void SetUp() override {
    memhost::reset();
    useSampleEntry(d.dir);
    d.dir.modified = true;
  }
};

TEST_F(SaveTest, SaveWritesTheRecordsAndClearsModified) {
  ASSERT_TRUE(saveDirectory(d));
  EXPECT_FALSE(d.dir.modified);
  EXPECT_EQ(readBack(d.directoryPath), std::string(SAMPLE_ENTRY) + "\r\n");
  EXPECT_EQ(d.modeWord, "Save");
}

TEST_F(SaveTest, FailedSaveBeepsAndKeepsTheChangesMarked) {
  std::filesystem::create_directory(d.directoryPath); // nothing can replace a directory
  EXPECT_FALSE(saveDirectory(d));
  EXPECT_TRUE(d.dir.modified);
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, 200);
}

TEST_F(SaveTest, PromptSavesOnYAndDiscardsOnAnythingElse) {
  memhost::pushKeys({'y'});
  askSaveDirectory(d);
  EXPECT_FALSE(d.dir.modified);
  EXPECT_EQ(readBack(d.directoryPath), std::string(SAMPLE_ENTRY) + "\r\n");

  std::filesystem::remove(d.directoryPath);
  d.dir.modified = true;
  memhost::pushKeys({'x'});
  askSaveDirectory(d);
  EXPECT_FALSE(d.dir.modified);
  EXPECT_FALSE(std::filesystem::exists(d.directoryPath));

  askSaveDirectory(d); // not modified: no question, no key read
  EXPECT_EQ(memhost::keysLeft(), 0u);
}

TEST_F(SaveTest, PromptAsksAgainWhileTheSaveFails) {
  std::filesystem::create_directory(d.directoryPath);
  // Each Y fails and beeps, which brings the question back; the 'n' gives the changes up and ends
  // it.
  memhost::pushKeys({'Y', 'Y', 'n'});
  askSaveDirectory(d);
  EXPECT_EQ(memhost::keysLeft(), 0u);
  EXPECT_EQ(memhost::tones().size(), 2u);
  EXPECT_EQ(screenText(20, 10, 22), "Save Directory (y/n) ?");
}

TEST_F(SaveTest, AHangUpAtThePromptSavesNothingAndKeepsTheChangesMarked) {
  // Unlike the 'x' above, a hang-up is no answer, so the mark has to survive for later handling.
  memhost::pushKeys({console::key::HANGUP});
  askSaveDirectory(d); // returns, although the changes are still there
  EXPECT_TRUE(d.dir.modified);
  EXPECT_FALSE(std::filesystem::exists(d.directoryPath));
}
