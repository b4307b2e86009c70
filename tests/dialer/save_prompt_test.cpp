// The save at the exit question: what it writes, and what a failed save or
// a hang-up keeps.
#include "console/keyboard.h"
#include "dialer/save_prompt.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace dialer;

namespace {

// Runs the save and its exit question against a real temporary directory, with keys, tones and
// screen in memhost. Each test starts from one sample record marked as modified. The file is read
// back in binary, so that its line end is compared byte for byte.
std::string readBack(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace

struct SaveTest : ::testing::Test {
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
  EXPECT_EQ(readBack(d.directoryPath), std::string(directory::SAMPLE_ENTRY) + "\r\n");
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
  EXPECT_EQ(readBack(d.directoryPath), std::string(directory::SAMPLE_ENTRY) + "\r\n");

  // With the first save's file gone, its absence below shows that 'x' wrote nothing. Discarding
  // clears modified too, which is why the third call asks nothing.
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
  // Both Y answers fail on the directory, beep and bring the question back; the n discards the
  // changes and ends it.
  memhost::pushKeys({'Y', 'Y', 'n'});
  askSaveDirectory(d);
  EXPECT_EQ(memhost::keysLeft(), 0u);
  EXPECT_EQ(memhost::tones().size(), 2u);
  EXPECT_EQ(screenText(20, 10, 22), "Save Directory (y/n) ?");
}

TEST_F(SaveTest, AHangUpAtThePromptSavesNothingAndKeepsTheChangesMarked) {
  memhost::pushKeys({console::key::HANGUP});
  askSaveDirectory(d); // returns, although the changes are still there
  // Unlike an answer of no, a hang-up is not taken as a decision to discard.
  EXPECT_TRUE(d.dir.modified);
  EXPECT_FALSE(std::filesystem::exists(d.directoryPath));
}
