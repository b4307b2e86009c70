// The load's note of what it cut, and the backup's name.
#include "directory/directory_file.h"
#include "tests/support/directory_record.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace directory;
using test_support::TempDir;
constexpr auto line = test_support::recordLine;
constexpr auto lines = test_support::numberedRecordLines;

namespace {

// Same numbered lines with a bare LF, to show that the 800-line limit counts lines whichever way
// they end.
std::string lfLines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += "line " + std::to_string(i) + "\n";
  return bytes;
}

} // namespace

// Cut means that the file held something the records don't. An 801st line counts even when empty,
// and so does a 75th character. One Ctrl-Z as the very last byte is only an end mark, but a single
// byte after it, even a line feed or another Ctrl-Z, is data left behind.
TEST(DirectoryLoad, SaysWhetherAnythingWasCut) {
  struct Case {
    const char *what;
    std::string bytes;
    bool cut;
  } cases[] = {
      {"a clean file", lines(3), false},
      {"an empty file", "", false},
      {"800 lines", lines(800), false},
      {"801 lines", lines(801), true},
      {"801 lines, the last one empty", lines(800) + "\r\n", true},
      {"800 lines and the end-of-file mark", lines(800) + "\x1A", false},
      {"a 74-character line", std::string(74, 'x') + "\r\n", false},
      {"a 75-character line", std::string(75, 'x') + "\r\n", true},
      {"a 75-character last line without ending", std::string(75, 'x'), true},
      {"bytes after a Ctrl-Z", line("one") + "\x1A" + line("two"), true},
      {"a line feed after a Ctrl-Z", line("one") + "\x1A\n", true},
      {"a Ctrl-Z inside a line", "tw\x1Ao\r\n", true},
      {"two Ctrl-Z at the end", line("one") + "\x1A\x1A", true},
      {"a lone Ctrl-Z as the last byte", line("one") + "\x1A", false},
      {"a Ctrl-Z alone", "\x1A", false},
      {"a last line without ending", line("one") + "two", false},
      {"a line feed alone ends a line", "one\ntwo\r\n", false},
      {"800 lines ended by line feeds", lfLines(800), false},
      {"801 lines ended by line feeds", lfLines(801), true},
      {"800 lines ended by line feeds, then one more", lfLines(800) + "\n", true},
      {"a 75-character line ended by a line feed", std::string(75, 'x') + "\n", true},
      {"a CR LF file ending in LF LF", line("one") + "\n", false},
  };
  // Each case gets its own folder and directory, so the result can't depend on the case before.
  for (const auto &c : cases) {
    TempDir tmp;
    tmp.writeFile("T.DIR", c.bytes);
    Directory dir;
    EXPECT_EQ(loadDirectory(dir, tmp.file("T.DIR")).cut, c.cut) << c.what;
  }
}

// A missing file has no content to lose. A folder under that name exists but can't be read as a
// file, so the load reports a possible loss instead of passing it off as an empty directory.
TEST(DirectoryLoad, AMissingFileCutsNothingAndAnUnreadableOneMayHaveBeenCut) {
  TempDir tmp;
  Directory dir;
  EXPECT_FALSE(loadDirectory(dir, tmp.file("MISSING.DIR")).cut);
  std::filesystem::create_directory(tmp.path / "D.DIR");
  EXPECT_TRUE(loadDirectory(dir, tmp.file("D.DIR")).cut);
}

// Only a dot in the last path component starts an extension, so the one in "/p.d" is left alone. A
// name already ending in "bak", in either case, gets a second extension: replacing it would give
// OLD.BAK, the same file wherever names ignore case.
TEST(BackupName, TheExtensionBecomesBak) {
  EXPECT_EQ(backupPathFor("/p/PHONE.DIR"), "/p/PHONE.BAK");
  EXPECT_EQ(backupPathFor("/p/phone.dir"), "/p/phone.BAK");
  EXPECT_EQ(backupPathFor("/p.d/PHONE"), "/p.d/PHONE.BAK");
  EXPECT_EQ(backupPathFor("/p/OLD.bak"), "/p/OLD.bak.BAK"); // never the file itself
}

