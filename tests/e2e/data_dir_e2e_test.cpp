// Where the real dialer keeps its files: an installed copy uses the user's
// data directory, a bad ZAM_HOME stops it with one line before the terminal
// is touched.
#include "tests/e2e/dialer_fixture.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// PREFIX/bin/zamn with the default configuration in PREFIX/share/zam/, as
// `cmake --install` lays it out, and an empty home beside it.
struct InstalledCopy : test_support::TempDir {
  // The base class makes the temporary directory first, so path and file() can be used in this
  // body.
  InstalledCopy() : TempDir("zaminst") {
    fs::create_directories(path / "prefix/bin");
    fs::create_directories(path / "prefix/share/zam");
    fs::create_directories(path / "home");
    fs::copy_file(ZAMN_PATH, path / "prefix/bin/zamn");
    // The fatal ASSERT macros cannot be used in a constructor, so a failure here is recorded and
    // the test runs on.
    EXPECT_TRUE(config::writeConfigFile(file("prefix/share/zam/ZAM.CNF"), quietConfig()));
  }
  std::string exe() const { return file("prefix/bin/zamn"); }
};

// The environment entries are NAME=value strings, each test choosing which of HOME, XDG_DATA_HOME
// and ZAM_HOME to pass.
DialerSession start(const std::string &exe, std::vector<std::string> environment) {
  ProgramOptions options;
  options.path = exe;
  options.environment = std::move(environment);
  options.preload = shellScreen({"$ zamn"}, 1, 0);
  return DialerSession{startProgram(options), 25};
}

// Call it while the opening screen waits for a key: the space leaves that screen, then the dialer
// is ended. A failed ASSERT returns from this helper only, and the calling test goes on.
void quit(DialerSession &s) {
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  auto status = exitDialer(s);
  ASSERT_TRUE(status && status->exited) << s.dump();
  EXPECT_EQ(status->code, 0);
}

} // namespace

TEST(DataDirectoryE2E, InstalledCopyStartsAtOnceAndMakesItsFilesInTheHomeDirectory) {
  InstalledCopy inst;
  DialerSession s = start(inst.exe(), {"HOME=" + inst.file("home")});
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  // The home was empty, so this file can only come from the start. It is compared while the
  // opening screen still waits, which shows that the copy is made before any key.
  EXPECT_EQ(inst.readFile("home/.local/share/zam/ZAM.CNF"),
            inst.readFile("prefix/share/zam/ZAM.CNF"));
  quit(s);
  // Checked after the exit, so a file written on the way out would be noticed as well.
  EXPECT_FALSE(fs::exists(inst.path / "prefix/bin/ZAM.CNF")) << "nothing is written beside it";
}

// Both variables are set, and XDG_DATA_HOME has to win. The name on the screen shows that the
// directory file was read there, and the missing home/.local that nothing was made under HOME.
TEST(DataDirectoryE2E, InstalledCopyUsesXdgDataHomeAndItsDirectoryFilesThere) {
  InstalledCopy inst;
  fs::create_directories(inst.path / "data/zam");
  inst.writeFile("data/zam/ZAM.CNF", inst.readFile("prefix/share/zam/ZAM.CNF"));
  inst.writeFile("data/zam/ZAM.DIR", directoryRecord("ANN", "Annabel Lee") + "\r\n");
  DialerSession s =
      start(inst.exe(), {"HOME=" + inst.file("home"), "XDG_DATA_HOME=" + inst.file("data")});
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  sendKeys(s.program, " ");
  ASSERT_TRUE(waitForTextAnywhere(s.program, "Annabel Lee")) << s.dump();
  EXPECT_FALSE(fs::exists(inst.path / "home/.local")) << "HOME is not used";
  // Asks only that the dialer ended; its exit code is not looked at.
  ASSERT_TRUE(exitDialer(s));
}

// ZAM_HOME exists but is empty, and HOME is set beside it. The first start has to fill the one and
// leave the other alone; a second start then meets a configuration that is already there.
TEST(DataDirectoryE2E, AnInstalledCopyStartsAtOnceInANewEmptyZamHome) {
  InstalledCopy inst;
  fs::create_directories(inst.path / "work-phones");
  DialerSession s =
      start(inst.exe(), {"HOME=" + inst.file("home"), "ZAM_HOME=" + inst.file("work-phones")});
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  EXPECT_EQ(inst.readFile("work-phones/ZAM.CNF"), inst.readFile("prefix/share/zam/ZAM.CNF"));
  quit(s);
  EXPECT_FALSE(fs::exists(inst.path / "home/.local")) << "HOME is not used";

  // The user's own configuration there is never replaced.
  auto own = quietConfig();
  // A value of its own makes these bytes differ from the installed default, so a start that copied
  // the default over them would show in the last comparison.
  own.toneFrequency = 1234;
  ASSERT_TRUE(config::writeConfigFile(inst.file("work-phones/ZAM.CNF"), own));
  const std::string ownBytes = inst.readFile("work-phones/ZAM.CNF");
  DialerSession again = start(inst.exe(), {"ZAM_HOME=" + inst.file("work-phones")});
  ASSERT_TRUE(again.waitFor(25, "Press Any Key ...")) << again.dump();
  quit(again);
  EXPECT_EQ(inst.readFile("work-phones/ZAM.CNF"), ownBytes);
}

// This program does not run from an installed prefix. Bob Marley is written to the ZAM_HOME
// directory alone, so seeing him proves that the variable decides where the files are read.
TEST(DataDirectoryE2E, ZamHomeHoldsTheFilesOfAProgramInTheBuildTree) {
  DialerInstall install;
  test_support::TempDir home("zamhome");
  ASSERT_TRUE(config::writeConfigFile(home.file("ZAM.CNF"), quietConfig()));
  home.writeFile("ZAM.DIR", directoryRecord("BOB", "Bob Marley") + "\r\n");
  DialerSession s = start(install.exe(), {"ZAM_HOME=" + home.dir()});
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  sendKeys(s.program, " ");
  ASSERT_TRUE(waitForTextAnywhere(s.program, "Bob Marley")) << s.dump();
  ASSERT_TRUE(exitDialer(s));
}

// Each bad place: status 1, one line naming the path and why, and nothing
// else sent to the terminal, whose settings stay as they were.
TEST(DataDirectoryE2E, BadDataDirectoryStopsWithOneLineAndLeavesTheTerminalAlone) {
  InstalledCopy inst;
  // A plain file, used below where a directory is needed.
  inst.writeFile("a-file", "x");
  struct Case {
    const char *name;
    std::string exe;
    std::vector<std::string> environment;
    std::string expectedLine;
  };
  // dir() ends with a slash, so names are appended to it directly.
  const std::string root = inst.dir();
  // The bare entry HOME, without an equals sign, stands for a variable that is not set. In the
  // last case HOME is usable but XDG_DATA_HOME comes first, and its path runs through a plain
  // file, hence "Not a directory" and not "No such file or directory".
  const Case cases[] = {
      {"missing ZAM_HOME",
       inst.exe(),
       {"ZAM_HOME=" + root + "nowhere"},
       "zamn: ZAM_HOME " + root + "nowhere: No such file or directory"},
      {"ZAM_HOME is a file",
       inst.exe(),
       {"ZAM_HOME=" + root + "a-file"},
       "zamn: ZAM_HOME " + root + "a-file: Not a directory"},
      {"no HOME",
       inst.exe(),
       {"HOME"},
       "zamn: HOME is not set, so the data directory $HOME/.local/share/zam is unknown "
       "(set HOME, XDG_DATA_HOME or ZAM_HOME)"},
      {"data directory cannot be made",
       inst.exe(),
       {"HOME=" + inst.file("home"), "XDG_DATA_HOME=" + root + "a-file/data"},
       "zamn: cannot create the data directory " + root + "a-file/data/zam: Not a directory"},
  };
  for (const Case &c : cases) {
    ProgramOptions options;
    options.path = c.exe;
    options.environment = c.environment;
    // Started without a preloaded screen, so the output holds nothing but what the program sends.
    PtyProgram p = startProgram(options);
    // No key is sent: the program has to end by itself.
    auto status = waitForExit(p);
    ASSERT_TRUE(status && status->exited) << c.name;
    EXPECT_EQ(status->code, 1) << c.name;
    // The whole output is compared, so a single escape sequence would fail it. The terminal turns
    // the program's newline into "\r\n".
    EXPECT_EQ(std::string(output(p)), c.expectedLine + "\r\n") << c.name;
    EXPECT_TRUE(sameTermios(termiosNow(p), termiosAtStart(p))) << c.name;
  }
}
