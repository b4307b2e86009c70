/*
 * Checks the console file helpers against real files: finding, counting, reading, copying and
 * writing, mostly by names whose case differs from the one on disk. The fixture gives a test its
 * own directory, and the checks read the helpers' results together with console::lastError(),
 * since finding nothing and failing are different outcomes. The two tests that need more from the
 * system set it up themselves: one puts a pipe in place of standard input and restores it, the
 * other makes the process ID of a finished process. Several tests keep names apart by case alone,
 * so they need a case-sensitive file system.
 */
#include "base/file_helpers.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

// A fresh directory per test, removed afterwards.
class FileHelpersTest : public ::testing::Test {
protected:
  // Joins by plain concatenation, so dir has to end in a slash.
  std::string path(const std::string &name) const { return dir + name; }
  void write(const std::string &name, const std::string &bytes) const {
    tmp.writeFile(name, bytes);
  }
  std::string read(const std::string &name) const { return tmp.readFile(name); }

  test_support::TempDir tmp{"console_files"};
  // Declared after tmp because members are initialized in declaration order and this one reads
  // tmp.
  std::string dir = tmp.dir();
};

TEST_F(FileHelpersTest, FileExistsMatchesRegularFilesOnly) {
  write("zam.cnf", "x");
  write(".hidden", "x");
  fs::create_directory(path("SUB.DIR"));
  struct Case {
    std::string name;
    bool exists;
  };
  // Name lookup ignores case and takes * and ? as wildcards, also across the dot: Z?M.* finds
  // zam.cnf. SUB.DIR exists, but as a directory it counts neither by its name nor through *.DIR.
  const Case cases[] = {
      {"zam.cnf", true}, {"ZAM.CNF", true},      {".hidden", true},
      {"*.CNF", true},   {"Z?M.*", true},        {"SUB.DIR", false},
      {"*.DIR", false},  {"missing.cnf", false}, {"nodir/zam.cnf", false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(console::fileExists(path(c.name)), c.exists) << c.name;
    EXPECT_EQ(console::lastError(), 0) << c.name; // not finding is no error
  }
  EXPECT_FALSE(console::fileExists(""));
}

TEST_F(FileHelpersTest, RegularFileExistsTakesTheNameLiterallyButIgnoresCase) {
  write("zam.cnf", "x");
  fs::create_directory(path("SUB.DIR"));
  EXPECT_TRUE(console::regularFileExists(path("ZAM.CNF")));
  EXPECT_FALSE(console::regularFileExists(path("*.CNF"))); // a name, not a pattern
  EXPECT_FALSE(console::regularFileExists(path("SUB.DIR")));
  EXPECT_FALSE(console::regularFileExists(path("missing.cnf")));
  // Written only now, because the *.CNF check above needs a directory where no file really has an
  // asterisk in its name.
  write("Z*.CNF", "x");
  EXPECT_TRUE(console::regularFileExists(path("z*.cnf")));
}

TEST_F(FileHelpersTest, NamesAreLimitedByTheHostNotBy64Characters) {
  std::string longName(100, 'n');
  // One byte without a line end, which still counts as one line below.
  write(longName, "x");
  EXPECT_TRUE(console::fileExists(path(longName)));
  EXPECT_EQ(console::countLines(path(longName)), 1);
  // 5000 characters are beyond what common file systems take for one name. The existence check
  // then just says no, while counting lines reports the failure through -1 and the error code.
  std::string tooLong = path(std::string(5000, 'n'));
  EXPECT_FALSE(console::fileExists(tooLong));
  EXPECT_EQ(console::countLines(tooLong), -1);
  EXPECT_NE(console::lastError(), 0);
}

TEST_F(FileHelpersTest, CountAndListMatchingFiles) {
  EXPECT_EQ(console::countFiles(path("*.DIR")), 0);
  EXPECT_TRUE(console::listFiles(path("*.DIR")).empty());

  write("ZAM.DIR", "");
  write("home.dir", "");
  write("notes.txt", "");
  write("muchtoolong.dir", ""); // does not fit a 12-character list element
  fs::create_directory(path("FOLDER.DIR"));
  // Of the four names ending in .dir, the overlong one and the folder drop out, which leaves
  // ZAM.DIR and home.dir.
  EXPECT_EQ(console::countFiles(path("*.DIR")), 2);
  // The list is in byte order, where capitals come before small letters; an order that ignored
  // case would put home.dir first.
  EXPECT_EQ(console::listFiles(path("*.dir")), (std::vector<std::string>{"ZAM.DIR", "home.dir"}));
  // A missing folder is an empty result, not an error.
  EXPECT_EQ(console::countFiles(path("nowhere/*.DIR")), 0);
  EXPECT_EQ(console::lastError(), 0);
}

TEST_F(FileHelpersTest, ANameSpelledSeveralWaysOpensTheExactSpellingElseTheFirstInNameOrder) {
  // The directory's own order must not decide which file a name opens.
  for (const char *name : {"pHONE.dir", "Phone.Dir", "phone.DIR", "PHONE.DIR", "phonE.dir"})
    write(name, name);
  // Each file holds its own name, so the bytes read back tell which spelling was opened.
  auto contents = [&](const std::string &name) {
    auto bytes = console::readFile(path(name));
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("(none)");
  };
  // No file has exactly this spelling, so the first in byte order wins: H sorts before h, which
  // puts PHONE.DIR ahead of Phone.Dir.
  EXPECT_EQ(contents("phone.dir"), "PHONE.DIR");
  EXPECT_EQ(contents("Phone.Dir"), "Phone.Dir");
  EXPECT_EQ(contents("phonE.dir"), "phonE.dir");
}

TEST_F(FileHelpersTest, CountLines) {
  struct Case {
    const char *what;
    std::string bytes;
    std::int32_t lines;
  };
  // With 65535 letters in front, a CR is byte 65536 and its LF falls just past the 64 KiB border.
  // The pair must still count as one line end: letters, CR LF, then b and LF make 2. In the case
  // with 70000 line feeds, the first belongs to the CR and the other 69999 are blank lines, 70000
  // in all.
  const std::string chunkOfA(65535, 'a');
  const Case cases[] = {
      {"empty", "", 0},
      {"one line CR LF", "Smith\r\n", 1},
      {"last line without ending", "Smith\r\nJones", 2},
      {"line feeds only", "a\nb\nc\n", 3},
      {"no ending at all", "abc", 1},
      {"only a line feed", "\n", 1},
      {"line feeds after CR LF are blank lines", "a\r\n\n\n", 3},
      {"CR alone", "a\rb\r", 2},
      {"blank lines", "\r\n\r\n\r\n", 3},
      {"LF LF at the end is a blank last line", "a\n\n", 2},
      {"LF then CR are two line ends", "a\n\rb", 3},
      {"mixed line ends", "a\r\nb\nc\rd", 4},
      {"last LF line without ending", "a\nb", 2},
      {"CR LF split between read pieces", chunkOfA + "\r\nb\n", 2},
      {"CR then line feeds past a read piece", chunkOfA + "\r" + std::string(70000, '\n'), 70000},
      {"no CR, line feeds past a read piece", chunkOfA + "a" + std::string(70000, '\n'), 70000},
  };
  for (const Case &c : cases) {
    write("count.dir", c.bytes);
    EXPECT_EQ(console::countLines(path("count.dir")), c.lines) << c.what;
  }

  std::string many;
  for (int k = 0; k < 100000; ++k)
    many += "line\r\n";
  write("many.dir", many);
  // A 4096-byte buffer holds 682 six-byte lines and 4 bytes more, so a full piece ends inside a
  // line. A count that lost or repeated a line at such a border would miss 100000.
  EXPECT_EQ(console::countLines(path("MANY.DIR"), 4096), 100000);
  std::string manyLf;
  for (int k = 0; k < 100000; ++k)
    manyLf += "line\n";
  write("many.dir", manyLf);
  EXPECT_EQ(console::countLines(path("MANY.DIR"), 4096), 100000);
}

TEST_F(FileHelpersTest, CountLinesFailsWithASmallBufferOrAnUnreadableFile) {
  write("a.dir", "x\r\n");
  // 256 bytes is the smallest buffer accepted; one less fails even though the file has only three
  // bytes.
  EXPECT_EQ(console::countLines(path("a.dir"), 255), -1);
  EXPECT_EQ(console::countLines(path("a.dir"), 256), 1);
  EXPECT_EQ(console::countLines(path("missing.dir")), -1);
  EXPECT_EQ(console::lastError(), ENOENT);
  fs::create_directory(path("sub"));
  EXPECT_EQ(console::countLines(path("sub")), -1);
  EXPECT_NE(console::lastError(), 0);
  EXPECT_EQ(console::countLines(""), -1);
}

TEST_F(FileHelpersTest, ProgramPathNamesThisExecutable) {
  std::string self = console::programPath();
  ASSERT_FALSE(self.empty());
  EXPECT_EQ(self.front(), '/');
  // The name of the test binary, so renaming that build target means changing this too.
  EXPECT_EQ(fs::path(self).filename(), "base_tests");
}

TEST_F(FileHelpersTest, ProgramDirIsThePathUpToItsLastSlash) {
  std::string self = console::programPath();
  // The + 1 keeps the slash, so a file name can be appended directly: /a/b gives /a/.
  EXPECT_EQ(console::programDir(), self.substr(0, self.rfind('/') + 1));
}

TEST_F(FileHelpersTest, CopyReplacesTheTargetOrLeavesItWhenTheSourceIsMissing) {
  // Byte 0x1A is the old DOS end-of-file mark. The copy has to carry the five bytes after it as
  // well, 11 in total.
  write("a.dir", std::string("one\r\n\x1A tail", 11));
  write("A.BAK", "old backup");
  ASSERT_TRUE(console::copyFileAtomic(path("A.DIR"), path("A.BAK")));
  EXPECT_EQ(read("A.BAK"), std::string("one\r\n\x1A tail", 11));

  // A.BAK now holds the first copy, so a failed copy that emptied or removed its target would show
  // below.
  EXPECT_FALSE(console::copyFileAtomic(path("MISSING.DIR"), path("A.BAK")));
  EXPECT_EQ(console::lastError(), ENOENT);
  EXPECT_EQ(read("A.BAK"), std::string("one\r\n\x1A tail", 11));
}

TEST_F(FileHelpersTest, NewFileBesideTakesTheFirstFreeNameAndStopsOnOtherErrors) {
  const std::vector<std::uint8_t> bytes{'x', 'y'};
  write("W.save", "taken");
  write("w.SAVE.1", "taken in another case");
  // W.save is taken, and w.SAVE.1 blocks the suffix .1 although its case differs, so .2 is the
  // first free name.
  EXPECT_EQ(console::writeNewFileBeside(path("W.save"), bytes), path("W.save.2"));
  EXPECT_EQ(read("W.save.2"), "xy");
  EXPECT_EQ(read("W.save"), "taken");

  EXPECT_EQ(console::writeNewFileBeside(path("nodir/W.save"), bytes), std::nullopt);
  EXPECT_EQ(console::lastError(), ENOENT);
}

} // namespace

// A parent may hand standard input over in non-blocking mode: reading it
// waits for the data instead of failing with EAGAIN.
TEST(StandardInput, ANonBlockingPipeIsWaitedForNotTakenAsAnError) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0);
  // The flag belongs to the open pipe end, not to the descriptor number, so it still applies once
  // dup2 makes this end descriptor 0.
  ASSERT_EQ(::fcntl(fds[0], F_SETFL, ::fcntl(fds[0], F_GETFL) | O_NONBLOCK), 0);
  int savedStdin = ::dup(0);
  ASSERT_GE(savedStdin, 0);
  ASSERT_EQ(::dup2(fds[0], 0), 0);
  ::close(fds[0]);
  // The delay lets the read start on an empty pipe, where a plain non-blocking read would fail at
  // once with EAGAIN.
  std::thread writer([w = fds[1]] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(::write(w, "late", 4), 4);
    ::close(w);
  });
  console::InputFile in = console::standardInput();
  std::array<std::uint8_t, 16> buf{};
  long n = in.read(buf);
  writer.join();
  ::dup2(savedStdin, 0);
  ::close(savedStdin);
  // Checked only after standard input is back in place, because a failing ASSERT leaves the test
  // at once.
  ASSERT_EQ(n, 4) << std::strerror(errno);
  EXPECT_EQ(std::string(buf.begin(), buf.begin() + 4), "late");
}

namespace {

// Returns the process ID of a child that has already ended. Waiting for the child matters: until
// it is reaped, its ID still belongs to a zombie process. The child leaves through _exit so that
// it does not run the test program's exit handlers or flush its copied buffers.
pid_t goneWriter() {
  pid_t pid = ::fork();
  if (pid == 0)
    _exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A view without a copy: the text has to outlive the span. A temporary string made in the call
// lasts until that full expression ends.
std::span<const std::uint8_t> bytesOf(const std::string &text) {
  return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// A folder read once serves many writes as a write alone would: the same
// stale temporary files go, the same spelling of a name is written, and
// what it wrote or removed meanwhile counts.
TEST_F(FileHelpersTest, ManyWritesInOneFolderActAsEachAloneWould) {
  const std::string gone = std::to_string(goneWriter());
  const std::string live = std::to_string(::getpid());
  // Temporary names carry the target's name and the writer's process ID. Those of a finished
  // writer go when their target is written; those of a running process or of another target stay.
  write(".PHONE.DIR." + gone + ".a1B2c3", "part of a save");
  write(".PHONE3.DIR." + gone + ".a1B2c3", "part of a save");
  write(".PHONE.DIR." + live + ".a1B2c3", "being written");
  write(".OTHER.DIR." + gone + ".a1B2c3", "another file's");
  write("phone2.dir", "old");
  // Taken after the files above exist, so that its one reading of the folder includes them.
  console::FolderWrites folder = console::folderWrites(dir);
  for (const char *name : {"PHONE.DIR", "PHONE2.DIR", "PHONE3.DIR"})
    ASSERT_TRUE(console::writeFileAtomic(folder, path(name), bytesOf(name)));
  EXPECT_FALSE(fs::exists(path(".PHONE.DIR." + gone + ".a1B2c3")));
  EXPECT_FALSE(fs::exists(path(".PHONE3.DIR." + gone + ".a1B2c3")));
  EXPECT_EQ(read(".PHONE.DIR." + live + ".a1B2c3"), "being written");
  EXPECT_EQ(read(".OTHER.DIR." + gone + ".a1B2c3"), "another file's");
  EXPECT_EQ(read("phone2.dir"), "PHONE2.DIR") << "the spelling there is the one written";
  EXPECT_FALSE(fs::exists(path("PHONE2.DIR")));
  // Removed meanwhile: a new spelling is a new file; written meanwhile: found.
  ASSERT_TRUE(console::removeFile(folder, path("phone2.dir")));
  // The second write must find the file that the first one just created, so the folder's record
  // has to follow its own writes and removals.
  ASSERT_TRUE(console::writeFileAtomic(folder, path("Phone2.Dir"), bytesOf("new")));
  ASSERT_TRUE(console::writeFileAtomic(folder, path("PHONE2.DIR"), bytesOf("again")));
  EXPECT_EQ(read("Phone2.Dir"), "again");
  EXPECT_FALSE(fs::exists(path("phone2.dir")));
  EXPECT_EQ(console::fileKind(folder, path("phone.dir")), console::FileKind::Regular);
  EXPECT_EQ(console::fileKind(folder, path("PHONE9.DIR")), console::FileKind::Missing);
}

} // namespace
