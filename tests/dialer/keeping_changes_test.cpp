// What keeps a directory file's contents from being lost in the dialer: the
// ".BAK" before the first save after a cut, the ".save" file when the program
// ends with nobody to ask, and saves on a full disk.
#include "console/session.h"
#include "dialer/browse_loop.h"
#include "dialer/save_prompt.h"
#include "dialer/window.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace dialer;

namespace {

constexpr auto line = test_support::recordLine;
constexpr auto lines = test_support::numberedRecordLines;

struct KeepingTest : ::testing::Test {
  TempDir tmp;
  Dialer d = makeDialer(tmp.dir());
  // The middle line is 80 characters long and a record holds 74, so loading this text cuts it.
  // What a save writes then differs from the original, which lets the tests tell the two files
  // apart.
  std::string original = line("one") + std::string(80, 'x') + "\r\n" + line("three");

  void SetUp() override { memhost::reset(); }
  // Loads ZAM.DIR as the start does, then marks a change.
  void loadChanged(const std::string &bytes) {
    tmp.writeFile("ZAM.DIR", bytes);
    // The loader's cut result becomes the mark that makes the next save keep the old file first.
    d.backupBeforeSave = loadDirectory(d.dir, d.directoryPath).cut;
    d.dir.modified = true;
  }
  // Built from the records as they are at the moment of the call, so it must be called after the
  // last storeRecord whose result is expected in the file.
  std::string saved() const { return directory::directoryFileText(d.dir.records); }
};

TEST_F(KeepingTest, TheFirstSaveAfterACutKeepsTheOldFileAsBakAndTheNextDoesNot) {
  // A backup from earlier must give way to the new one and not block it.
  tmp.writeFile("ZAM.BAK", "an older backup");
  loadChanged(original);
  ASSERT_TRUE(d.backupBeforeSave);
  ASSERT_TRUE(saveDirectory(d));
  EXPECT_EQ(tmp.readFile("ZAM.BAK"), original);
  EXPECT_EQ(tmp.readFile("ZAM.DIR"), saved());
  EXPECT_FALSE(d.dir.modified);
  EXPECT_FALSE(d.backupBeforeSave);

  storeRecord(d.dir, 4, "changed");
  d.dir.modified = true;
  ASSERT_TRUE(saveDirectory(d));
  EXPECT_EQ(tmp.readFile("ZAM.BAK"), original); // not the file the first save wrote
  EXPECT_EQ(tmp.readFile("ZAM.DIR"), saved());
}

TEST_F(KeepingTest, ACleanLoadMakesNoBackup) {
  loadChanged(line("one"));
  ASSERT_TRUE(saveDirectory(d));
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "ZAM.BAK"));
}

TEST_F(KeepingTest, ABackupThatCannotBeMadeFailsTheSaveAndTouchesNothing) {
  loadChanged(original);
  std::filesystem::create_directory(tmp.path / "ZAM.BAK"); // nothing can replace a directory
  EXPECT_FALSE(saveDirectory(d));
  EXPECT_TRUE(d.dir.modified);
  // Both marks have to outlive the failure. With this one cleared, the next save would write the
  // cut records over ZAM.DIR and the full lines would be gone.
  EXPECT_TRUE(d.backupBeforeSave);
  EXPECT_EQ(tmp.readFile("ZAM.DIR"), original);
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, 200);

  // So the question comes again, and a save once the way is clear keeps it.
  std::filesystem::remove(tmp.path / "ZAM.BAK");
  memhost::pushKeys({'y'});
  askSaveDirectory(d);
  EXPECT_EQ(tmp.readFile("ZAM.BAK"), original);
  EXPECT_EQ(tmp.readFile("ZAM.DIR"), saved());
}

TEST_F(KeepingTest, AFileGoneSinceTheLoadLeavesNothingToBackUp) {
  loadChanged(original);
  // The backup mark is still set, but a missing old file must not count as a failed backup, or the
  // work could not be saved at all.
  std::filesystem::remove(tmp.path / "ZAM.DIR");
  ASSERT_TRUE(saveDirectory(d));
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "ZAM.BAK"));
  EXPECT_EQ(tmp.readFile("ZAM.DIR"), saved());
}

TEST_F(KeepingTest, UnsavedWorkGoesToANewSaveFileBesideTheDirectory) {
  loadChanged(line("one"));
  storeRecord(d.dir, 4, "changed");
  const std::string base = d.directoryPath + ".save";

  // The plain name is free for the first call. The second finds it and ".1" taken and goes on to
  // ".2", the third to ".3". The modified mark stays set through these calls, which is why each of
  // them writes a file.
  EXPECT_EQ(keepUnsavedWork(d), base);
  tmp.writeFile("ZAM.DIR.save.1", "someone else's");
  EXPECT_EQ(keepUnsavedWork(d), base + ".2");
  EXPECT_EQ(keepUnsavedWork(d), base + ".3");
  EXPECT_EQ(tmp.readFile("ZAM.DIR.save"), saved());
  EXPECT_EQ(tmp.readFile("ZAM.DIR.save.1"), "someone else's");
  EXPECT_EQ(tmp.readFile("ZAM.DIR.save.2"), saved());
  EXPECT_EQ(tmp.readFile("ZAM.DIR"), line("one")); // the open file is not touched
  EXPECT_TRUE(d.dir.modified);

  // Without changes there is no file and no name; ".save.4" would have been the next one in the
  // row.
  d.dir.modified = false;
  EXPECT_EQ(keepUnsavedWork(d), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "ZAM.DIR.save.4"));
}

TEST_F(KeepingTest, ANameTakenInAnotherCaseIsNotWrittenOver) {
  loadChanged(line("one"));
  // Differs from ZAM.DIR.save in case alone. A case-sensitive file system would let both exist, so
  // the search for a free name has to compare without regard to case.
  tmp.writeFile("zam.dir.SAVE", "older");
  EXPECT_EQ(keepUnsavedWork(d), d.directoryPath + ".save.1");
  EXPECT_EQ(tmp.readFile("zam.dir.SAVE"), "older");
}

TEST_F(KeepingTest, BackupAndSaveFileAreNoMoreOpenThanTheDirectoryFile) {
  namespace fs = std::filesystem;
  loadChanged(original);
  // Narrowed to mode 0600 before either copy is made, so that a copy created with default
  // permissions would show up as wider.
  fs::permissions(d.directoryPath, fs::perms::owner_read | fs::perms::owner_write);
  // Has to come before the save, which clears the modified mark and would leave keepUnsavedWork
  // with nothing to do.
  ASSERT_EQ(keepUnsavedWork(d), d.directoryPath + ".save");
  ASSERT_TRUE(saveDirectory(d));
  const auto ownerOnly = fs::perms::owner_read | fs::perms::owner_write;
  EXPECT_EQ(fs::status(tmp.path / "ZAM.BAK").permissions(), ownerOnly);
  EXPECT_EQ(fs::status(tmp.path / "ZAM.DIR.save").permissions(), ownerOnly);
  EXPECT_EQ(fs::status(tmp.path / "ZAM.DIR").permissions(), ownerOnly);
}

TEST_F(KeepingTest, AHangUpWhileBrowsingKeepsTheChangesInASaveFile) {
  loadChanged(line("one"));
  storeRecord(d.dir, 4, "changed");
  // The hang-up ends the loop with the mark still set. No key is left in the script for a
  // question, so settleChangesAtStop has to write the save file without asking.
  memhost::pushKeys({key::DOWN, console::key::HANGUP});
  browseLoop(d);
  settleChangesAtStop(d);
  EXPECT_EQ(tmp.readFile("ZAM.DIR.save"), saved());
  EXPECT_EQ(tmp.readFile("ZAM.DIR"), line("one"));
}

TEST_F(KeepingTest, AHangUpAtTheSaveQuestionKeepsTheChangesInASaveFile) {
  loadChanged(line("one"));
  // Here the line is still up when settleChangesAtStop starts, and the hang-up arrives as the
  // answer to its question.
  memhost::pushKeys({console::key::HANGUP});
  settleChangesAtStop(d);
  EXPECT_EQ(tmp.readFile("ZAM.DIR.save"), saved());
}

TEST_F(KeepingTest, WithoutChangesAHangUpWritesNothing) {
  loadChanged(line("one"));
  d.dir.modified = false;
  memhost::pushKeys({console::key::HANGUP});
  browseLoop(d);
  settleChangesAtStop(d);
  EXPECT_FALSE(std::filesystem::exists(tmp.path / "ZAM.DIR.save"));
}

TEST_F(KeepingTest, ASignalWithUnsavedWorkEndsTheLoopKeepsTheWorkThenEndsByIt) {
  loadChanged(line("one"));
  // The answer decides what an arriving signal does: true holds it back so that the work can be
  // kept, false lets it end the program at once.
  console::setUnsavedWorkCheck([this] { return d.dir.modified; });
  memhost::pushKeys({key::DOWN});
  // The signal is held, and the loop sees it as a hung-up terminal.
  memhost::signalArrives(SIGTERM);
  browseLoop(d);
  EXPECT_TRUE(platform::terminalHungUp());
  settleChangesAtStop(d);
  EXPECT_EQ(tmp.readFile("ZAM.DIR.save"), saved());
  // Called after the changes are settled, because it does not return while a signal is held. The
  // in-memory host throws EndedBySignal in place of ending the process, which lets the test see
  // the signal's number.
  try {
    console::endByHeldSignal();
    ADD_FAILURE() << "the held signal did not end the program";
  } catch (const memhost::EndedBySignal &e) {
    EXPECT_EQ(e.signal, SIGTERM);
  }
}

TEST_F(KeepingTest, ASignalWithoutUnsavedWorkEndsAtOnce) {
  loadChanged(line("one"));
  d.dir.modified = false;
  console::setUnsavedWorkCheck([this] { return d.dir.modified; });
  EXPECT_THROW(memhost::signalArrives(SIGHUP), memhost::EndedBySignal);
  console::endByHeldSignal(); // nothing held: returns
}

// A save on a file system with no room left. Runs in a child so that the
// mount or the file size limit stays there. Exit 0: the save failed with
// the old file whole and the changes still marked; 77: not possible here.
int saveOnFullDisk(const std::string &dirPath, const std::string &original) {
  memhost::reset();
  Dialer d = makeDialer(dirPath);
  std::filesystem::path file = d.directoryPath;
  DirectoryBuffer &dir = d.dir;
  clearDirectory(dir);
  // 200 records of 74 characters plus CR LF make 15,200 bytes. The 16k tmpfs has four pages of
  // 4096 bytes and the old file occupies one, so the 12,288 bytes left are too few for the new
  // file. The 4096-byte limit of the other test is passed as well.
  dir.records.count = 200;
  for (int i = 0; i < 200; ++i)
    storeRecord(dir, firstRecordSlot() + i, "a record that fills the disk " + std::to_string(i));
  dir.modified = true;
  if (saveDirectory(d))
    return 1;
  if (!dir.modified)
    return 2;
  std::FILE *f = std::fopen(file.c_str(), "rb");
  if (f == nullptr)
    return 3;
  // One byte more than expected, so that a file longer than the original is read as longer and
  // fails the comparison.
  std::string back(original.size() + 1, '\0');
  std::size_t n = std::fread(back.data(), 1, back.size(), f);
  std::fclose(f);
  back.resize(n);
  if (back != original)
    return 4;
  // No temporary file is left behind.
  for (const auto &e : std::filesystem::directory_iterator(dirPath))
    if (e.path().filename() != "ZAM.DIR")
      return 5;
  return 0;
}

// Folds both ways a child can end into one number: its exit code, or 100 plus the signal that
// killed it. A child ended by SIGKILL (9) gives 109, which cannot be mistaken for success or for
// the skip code 77.
int waitChild(pid_t pid) {
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 100 + WTERMSIG(status);
}

TEST(FullDisk, ASaveThatRunsOutOfRoomLeavesTheOldFileAndTheChangesMarked) {
  const std::string original = lines(3);
  TempDir tmp;
  std::string mountDir = tmp.dir() + "small/";
  std::filesystem::create_directory(mountDir);
  pid_t pid = ::fork();
  // The child leaves through _exit on each path. That skips the destructors and the rest of the
  // test run, which belong to the parent, including the temporary directory it still uses.
  if (pid == 0) {
    // The order matters: first a mount namespace of its own, then private propagation for the
    // whole tree, then the mount. Without the middle step the tmpfs could spread to the parent's
    // namespace.
    if (::unshare(CLONE_NEWNS) != 0 ||
        ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", mountDir.c_str(), "tmpfs", 0, "size=16k") != 0)
      _exit(77);
    {
      // Written after the mount, which hides whatever the directory held before.
      std::FILE *f = std::fopen((mountDir + "ZAM.DIR").c_str(), "wb");
      if (f == nullptr || std::fwrite(original.data(), 1, original.size(), f) != original.size())
        _exit(6);
      std::fclose(f);
    }
    _exit(saveOnFullDisk(mountDir, original));
  }
  int result = waitChild(pid);
  if (result == 77)
    GTEST_SKIP() << "no private mount namespace here (needs root or CAP_SYS_ADMIN): "
                 << "the file size limit test covers the same path";
  EXPECT_EQ(result, 0);
}

TEST(FullDisk, ASaveOverTheFileSizeLimitLeavesTheOldFileAndTheChangesMarked) {
  const std::string original = lines(3);
  TempDir tmp;
  tmp.writeFile("ZAM.DIR", original);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
    // The first 53 records take 4028 bytes and still fit; the 54th would reach 4104. The write
    // therefore fails partway through the file.
    rlimit limit{4096, 4096};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
      _exit(7);
    _exit(saveOnFullDisk(tmp.dir(), original));
  }
  // There is no skip here, since lowering a limit needs no privilege.
  EXPECT_EQ(waitChild(pid), 0);
}

} // namespace
