// The command lines as a Linux user types them: --help and --version in every
// program, and zamn's paths beside its DOS options.
#include "tests/e2e/dialer_fixture.h"
#include "tests/support/temp_dir.h"

#include <cstdio>
#include <filesystem>

using namespace e2e;
namespace fs = std::filesystem;

namespace {

// The status stays empty if no exit was seen, which endedWith() counts as a failure.
struct Finished {
  std::optional<ExitStatus> status;
  std::string screen; // every row, one line each
};

// Runs the program to its end in a terminal and reads what it printed.
Finished runToExit(const std::string &path, const std::vector<std::string> &args) {
  ProgramOptions options;
  options.path = path;
  options.args = args;
  PtyProgram p = startProgram(options);
  Finished f;
  // The screen is read after the program has ended, so its output is complete. Rows count from 0
  // here, while the session's text() calls in these tests count from 1.
  f.status = waitForExit(p);
  for (int row = 0; row < e2e::rows(p); ++row)
    f.screen += rowText(p, row) + "\n";
  return f;
}

bool endedWith(const Finished &f, int code) {
  // The order matters: the optional is tested before it is read, and a code counts only after a
  // normal exit, not after a signal.
  return f.status && f.status->exited && f.status->code == code;
}

TEST(CommandLineE2E, EveryProgramAnswersHelpAndVersionAndEnds) {
  struct Program {
    const char *path;
    const char *name;
  } programs[] = {
      {ZAMN_PATH, "zamn"},
      {ZAMC_PATH, "zamc"},
      {ZAM_MODEM_PATH, "zam-modem"},
      {ZAM_CONVERT_PATH, "zam-convert"},
  };
  for (const auto &program : programs) {
    for (const char *help : {"--help", "-h"}) {
      Finished f = runToExit(program.path, {help});
      EXPECT_TRUE(endedWith(f, 0)) << program.name << " " << help << "\n" << f.screen;
      EXPECT_NE(f.screen.find(std::string("usage: ") + program.name), std::string::npos)
          << program.name << " " << help << "\n"
          << f.screen;
    }
    Finished v = runToExit(program.path, {"--version"});
    EXPECT_TRUE(endedWith(v, 0)) << program.name << "\n" << v.screen;
    // The whole first row has to match, such as "zamn 1.14", so words before or after the version
    // would fail.
    EXPECT_EQ(v.screen.substr(0, v.screen.find('\n')), std::string(program.name) + " 1.14")
        << v.screen;
  }
}

// The programs need 80 columns, so their usage fits there unwrapped.
TEST(CommandLineE2E, EveryUsageLineFitsEightyColumns) {
  for (const char *path : {ZAMN_PATH, ZAMC_PATH, ZAM_MODEM_PATH, ZAM_CONVERT_PATH}) {
    // Read through a pipe, not the terminal used above: there a line of 90 characters would wrap
    // into two rows and its length would be lost.
    FILE *out = ::popen((std::string(path) + " --help").c_str(), "r");
    ASSERT_NE(out, nullptr) << path;
    char line[512];
    int lines = 0;
    // A line over 511 characters arrives in pieces, but its first piece is already longer than 80
    // and fails.
    while (std::fgets(line, sizeof line, out)) {
      ++lines;
      std::string text(line);
      // The line end is not a column: a line of exactly 80 characters passes.
      if (!text.empty() && text.back() == '\n')
        text.pop_back();
      EXPECT_LE(text.size(), 80u) << path << ": " << text;
    }
    ::pclose(out);
    // With no output at all the loop checks nothing, so an empty usage has to be caught here.
    EXPECT_GT(lines, 0) << path;
  }
}

TEST(CommandLineE2E, ZamnsDosOptionsStay) {
  DialerInstall install;
  // The DOS switch has its own help text, beginning "Syntax :" where --help prints "usage:", and
  // also ends with status 0.
  Finished f = runToExit(install.exe(), {"/H"});
  EXPECT_TRUE(endedWith(f, 0)) << f.screen;
  EXPECT_NE(f.screen.find("Syntax : ZAMN filename /option/option ..."), std::string::npos)
      << f.screen;
}

// FRIENDS.DIR exists both in the install and in the other folder, with a different person in each,
// so the name on the bar tells which file was opened.
struct PathE2E : ::testing::Test {
  DialerInstall install;
  // A folder elsewhere whose path holds "/h" and "/t", as /home and /tmp do.
  test_support::TempDir elsewhere{"zampath"};
  std::string folder;

  void SetUp() override {
    auto config = quietConfig();
    writeConfig(install, config);
    install.writeFile("ZAM.DIR", directoryRecord("IN", "In The Data Directory") + "\r\n");
    install.writeFile("FRIENDS.DIR", directoryRecord("DD", "Data Directory Friend") + "\r\n");
    fs::create_directories(elsewhere.path / "home/tom");
    folder = elsewhere.file("home/tom");
    elsewhere.writeFile("home/tom/FRIENDS.DIR",
                        directoryRecord("AF", "A Friend Of Tom", "555-0101") + "\r\n");
  }
};

TEST_F(PathE2E, AnAbsolutePathOpensThatFileAndTurnsNoOptionOn) {
  auto s = browseDialer(install, {folder + "/FRIENDS.DIR"});
  EXPECT_NE(s.text(20).find("A Friend Of Tom"), std::string::npos) << s.dump();
  EXPECT_NE(s.text(15).find("friends.dir"), std::string::npos) << s.dump();
  // Columns 55 to 67 of the status row must be blank. Had the /h in the path been taken as an
  // option, the dialer would not have reached the browse window.
  EXPECT_EQ(s.textAt(15, 55, 13), std::string(13, ' ')) << "no clock: /t was not read\n"
                                                        << s.dump();
  auto status = exitDialer(s);
  ASSERT_TRUE(status && status->exited) << s.dump();
}

TEST_F(PathE2E, ARelativePathIsTakenFromTheWorkingDirectoryAndSavedThere) {
  ProgramOptions options;
  options.path = install.exe();
  options.args = {"./FRIENDS.DIR", "/b"};
  // The program lies in the install but runs from the other folder, so ./ can lead to the right
  // file only if it is not resolved against the program's own directory.
  options.workingDirectory = folder;
  options.preload = shellScreen({"$ zamn ./FRIENDS.DIR /b"}, 1, 0);
  DialerSession s{startProgram(options), 25};
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  EXPECT_NE(s.text(20).find("A Friend Of Tom"), std::string::npos) << s.dump();

  // A second record, saved with F2: into the file where it is.
  pressKey(s, keys::xterm(keys::Key::F7));
  // The F2 hint shows that the editor is up; keys sent earlier could still go to the browse
  // window.
  ASSERT_TRUE(s.waitFor(25, "F2:Save")) << s.dump();
  pressKey(s, keys::xterm(keys::Key::F3));
  // Four blanks after the two initials bring the name to the seventh column, where a record keeps
  // it, so the same text can be looked for in the file.
  typeText(s, "BF    Bob");
  pressKey(s, keys::xterm(keys::Key::F2));
  pressKey(s, keys::escape);
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  auto status = exitDialer(s);
  ASSERT_TRUE(status && status->exited) << s.dump();
  EXPECT_NE(elsewhere.readFile("home/tom/FRIENDS.DIR").find("BF    Bob"), std::string::npos);
  // The file of the same name beside the program must keep its exact contents, which rules out a
  // save to both places.
  EXPECT_EQ(install.readFile("FRIENDS.DIR"),
            directoryRecord("DD", "Data Directory Friend") + "\r\n");
}

TEST_F(PathE2E, ABareNameStaysInTheDataDirectory) {
  // With neither a slash nor an extension, "friends" becomes FRIENDS.DIR in the install.
  auto s = browseDialer(install, {"friends"});
  EXPECT_NE(s.text(20).find("Data Directory Friend"), std::string::npos) << s.dump();
  auto status = exitDialer(s);
  ASSERT_TRUE(status && status->exited) << s.dump();
}

TEST_F(PathE2E, APathToAFileNotYetThereShowsTheSampleAndTheFirstSaveWritesIt) {
  auto s = browseDialer(install, {folder + "/work.dir"});
  EXPECT_NE(s.text(20).find("Veltrix Corporation"), std::string::npos) << s.dump();
  pressKey(s, keys::xterm(keys::Key::F7));
  ASSERT_TRUE(s.waitFor(25, "F2:Save")) << s.dump();
  // Nothing was edited: F2 alone is enough to create the file.
  pressKey(s, keys::xterm(keys::Key::F2));
  pressKey(s, keys::escape);
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  auto status = exitDialer(s);
  ASSERT_TRUE(status && status->exited) << s.dump();
  // The name typed as work.dir is written in capitals, while the folder part keeps its lower case.
  EXPECT_TRUE(fs::exists(elsewhere.path / "home/tom/WORK.DIR"));
  EXPECT_FALSE(fs::exists(install.path / "WORK.DIR"));
}

} // namespace
