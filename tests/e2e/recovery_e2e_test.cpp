// End-to-end: the real zamn killed or cut off in the middle of an edit keeps
// every typed record in a ".save" file beside the directory, and the first
// save of a file the load had to cut keeps the old file as ".BAK".
#include "tests/e2e/dialer_fixture.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace e2e;

namespace {

const std::string ADAMS = directoryRecord("AD", "Adams", "555-0102");
const std::string BAKER = directoryRecord("BA", "Baker", "555-0103");
const std::string ORIGINAL = ADAMS + "\r\n" + BAKER + "\r\n";

enum class Ending { Sigterm, Sighup, TerminalGone };

struct RecoveryE2E : ::testing::Test {
  DialerInstall install;
  void SetUp() override { writeConfig(install, quietConfig()); }

  DialerSession browse() { return browseDialer(install); }
  // The dialer started by the shell after `shell` ("ulimit -f 1" limits the
  // files it writes to 512 bytes), on the browse screen.
  DialerSession browseAfter(const std::string &shell) {
    ProgramOptions options;
    options.path = "/bin/sh";
    options.args = {"-c", shell + "; exec \"$0\"", install.exe()};
    options.preload = shellScreen({"$ zamn"}, 1, 0);
    DialerSession s{startProgram(options), 25};
    dismissTitle(s);
    return s;
  }
  void type(DialerSession &s, std::string_view text) { typeText(s, text); }
  void key(DialerSession &s, std::string_view bytes) { pressKey(s, bytes); }
  void enterEditor(DialerSession &s) {
    sendKeys(s.program, keys::xterm(keys::Key::F7));
    ASSERT_TRUE(s.waitFor(15, "Edit")) << s.dump();
    settle(s.program);
  }
  // Adds a record above the current one and types it over the blank line.
  void addRecord(DialerSession &s, std::string_view text) {
    key(s, keys::xterm(keys::Key::F3));
    type(s, text);
  }
  static void end(DialerSession &s, Ending how) {
    switch (how) {
    case Ending::Sigterm:
      ::kill(childPid(s.program), SIGTERM);
      break;
    case Ending::Sighup:
      ::kill(childPid(s.program), SIGHUP);
      break;
    case Ending::TerminalGone:
      hangUp(s.program);
      break;
    }
  }
  bool exists(const std::string &name) const {
    return std::filesystem::exists(install.path / name);
  }
  // The save is done once the file holds `text` (the mode word is back to
  // "Edit" either way, so the screen cannot tell).
  bool fileComesToHold(DialerSession &s, const std::string &name, std::string_view text) {
    return waitUntil(s.program, [&](const PtyProgram &) {
      return install.readFile(name).find(text) != std::string::npos;
    });
  }
};

} // namespace

// Also a line only typed over, never left: the open field is unsaved work,
// and the ".save" holds it as it stands.
TEST_F(RecoveryE2E, EveryTypedRecordIsInTheSaveFileWhicheverWayTheProgramIsCutOff) {
  struct Case {
    const char *what;
    Ending how;
    int signal;      // the status it ends with
    bool keptBefore; // a record was stored (Down) before the open line was typed
  } cases[] = {
      {"SIGTERM", Ending::Sigterm, SIGTERM, true},
      {"SIGHUP", Ending::Sighup, SIGHUP, true},
      {"the terminal goes away", Ending::TerminalGone, SIGHUP, true},
      {"SIGTERM, only the open line typed", Ending::Sigterm, SIGTERM, false},
      {"SIGHUP, only the open line typed", Ending::Sighup, SIGHUP, false},
      {"the terminal goes away, only the open line typed", Ending::TerminalGone, SIGHUP, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(install.path / "ZAM.DIR.save");
    install.writeFile("ZAM.DIR", ORIGINAL);
    auto s = browse();
    enterEditor(s);
    if (c.keptBefore) {
      addRecord(s, "CL    Clark");
      key(s, keys::xterm(keys::Key::Down)); // stored; the bar is on Adams again
      addRecord(s, "DA    Davis");          // still in the line editor
    } else {
      type(s, "DA    Davis"); // over Adams, the line never left
    }
    end(s, c.how);
    auto status = waitForExit(s.program);
    ASSERT_TRUE(status.has_value()) << s.dump();
    if (c.how != Ending::TerminalGone) {
      EXPECT_FALSE(status->exited);
      EXPECT_EQ(status->signal, c.signal);
      EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
    }
    EXPECT_EQ(install.readFile("ZAM.DIR"), ORIGINAL) << "the open file is not touched";
    std::string saved = install.readFile("ZAM.DIR.save");
    std::vector<std::string_view> names{"Baker", "Davis"};
    if (c.keptBefore)
      names.insert(names.end(), {"Adams", "Clark"});
    else
      EXPECT_EQ(saved.find("Adams"), std::string::npos) << "the record under the typed line";
    for (std::string_view name : names)
      EXPECT_NE(saved.find(name), std::string::npos) << name << " missing from\n" << saved;
    EXPECT_EQ(saved.size() % 76, 0u) << "whole records with CR LF";
  }
}

// The last chance: the signal comes while "Save Directory (y/n) ?" waits.
TEST_F(RecoveryE2E, ASignalAtTheSaveQuestionKeepsTheChangesAndEndsByIt) {
  for (int signal : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(strsignal(signal));
    std::filesystem::remove(install.path / "ZAM.DIR.save");
    install.writeFile("ZAM.DIR", ORIGINAL);
    auto s = browse();
    enterEditor(s);
    addRecord(s, "CL    Clark");
    key(s, keys::xterm(keys::Key::Down));
    key(s, keys::escape);
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    ASSERT_TRUE(s.waitFor(20, "Save Directory (y/n) ?")) << s.dump();
    settle(s.program);
    ::kill(childPid(s.program), signal);
    auto status = waitForExit(s.program);
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_FALSE(status->exited) << "exit status " << status->code;
    EXPECT_EQ(status->signal, signal);
    EXPECT_EQ(install.readFile("ZAM.DIR"), ORIGINAL);
    EXPECT_NE(install.readFile("ZAM.DIR.save").find("Clark"), std::string::npos);
  }
}

// Hidden files beside the directory file whose names start so: the temporary
// files of a rewrite.
std::vector<std::string> hiddenFilesOf(const std::filesystem::path &dir, std::string_view start) {
  std::vector<std::string> names;
  for (const auto &e : std::filesystem::directory_iterator(dir))
    if (e.path().filename().string().starts_with(start))
      names.push_back(e.path().filename().string());
  return names;
}

// A save that cannot be written fails whole: the error beep (or the reason on
// the bar), the old file as it was, no temporary file left, and the changes
// still marked, so the save question comes at exit.
TEST_F(RecoveryE2E, ASaveThatCannotBeWrittenLeavesTheFileAndKeepsTheChanges) {
  struct Case {
    const char *what;
    const char *shell; // run before the dialer: "ulimit -f 1" limits files to 512 bytes
    mode_t mode;       // of ZAM.DIR
    const char *message; // shown on the bar instead of the beep alone
  } cases[] = {
      {"a file-size limit below the file's size", "ulimit -f 1", 0644, nullptr},
      // Root could write it, so the mode bits are what counts.
      {"a read-only file in a writable directory", "true", 0444,
       "File Is Read-Only  \u25A0  Press Any Key"},
  };
  std::string original;
  for (int i = 0; i < 10; ++i)
    original += directoryRecord("R" + std::to_string(i), "Name" + std::to_string(i), "555-0100") +
                "\r\n";
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    install.writeFile("ZAM.DIR", original);
    std::filesystem::permissions(install.path / "ZAM.DIR",
                                 static_cast<std::filesystem::perms>(c.mode));
    auto s = browseAfter(c.shell);
    enterEditor(s);
    type(s, "XY");
    key(s, keys::xterm(keys::Key::Down)); // stored: the directory is changed
    const int bells = bellCount(s.program);
    sendKeys(s.program, keys::xterm(keys::Key::F2));
    if (c.message) {
      EXPECT_TRUE(s.waitFor(20, c.message)) << s.dump();
    }
    ASSERT_TRUE(waitUntil(s.program, [&](const PtyProgram &p) { return bellCount(p) > bells; }))
        << s.dump();
    settle(s.program, Milliseconds(300)); // a key typed during the beep would be dropped
    if (c.message)
      key(s, " "); // the message stays until a key
    EXPECT_EQ(install.readFile("ZAM.DIR"), original);
    EXPECT_EQ(static_cast<mode_t>(std::filesystem::status(install.path / "ZAM.DIR").permissions()),
              c.mode);
    EXPECT_TRUE(hiddenFilesOf(install.path, ".ZAM.DIR.").empty()) << "a temporary file is left";
    key(s, keys::escape);
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    ASSERT_TRUE(s.waitFor(20, "Save Directory (y/n) ?")) << "the changes were dropped\n"
                                                         << s.dump();
    settle(s.program);
    sendKeys(s.program, "n");
    auto status = waitForExit(s.program);
    ASSERT_TRUE(status.has_value()) << s.dump();
    EXPECT_TRUE(status->exited) << "signal " << status->signal;
    EXPECT_EQ(status->code, 0);
    EXPECT_EQ(install.readFile("ZAM.DIR"), original);
  }
}

// Keeping the work past the file-size limit fails like a full disk: nothing
// half written is left, and the program still ends by the signal that came.
TEST_F(RecoveryE2E, AKeptCopyPastTheFileSizeLimitLeavesNothingAndTheSignalStillEnds) {
  std::string original;
  for (int i = 0; i < 10; ++i)
    original += directoryRecord("R" + std::to_string(i), "Name" + std::to_string(i), "555-0100") +
                "\r\n";
  install.writeFile("ZAM.DIR", original);
  auto s = browseAfter("ulimit -f 1");
  enterEditor(s);
  type(s, "XY");
  key(s, keys::xterm(keys::Key::Down));
  ::kill(childPid(s.program), SIGTERM);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_FALSE(status->exited) << "exit status " << status->code;
  EXPECT_EQ(status->signal, SIGTERM) << strsignal(status->signal);
  EXPECT_FALSE(exists("ZAM.DIR.save"));
  EXPECT_EQ(install.readFile("ZAM.DIR"), original);
}

// A process that has ended: its id names no process for now.
pid_t goneProcess() {
  pid_t pid = ::fork();
  if (pid == 0)
    _exit(0);
  ::waitpid(pid, nullptr, 0);
  return pid;
}

// A save killed part way leaves its temporary file; the next save removes
// those whose writer has gone, and nothing else.
TEST_F(RecoveryE2E, TheNextSaveRemovesTheTemporaryFilesOfWritersThatAreGone) {
  const std::string gone = std::to_string(goneProcess());
  const std::string live = std::to_string(::getpid());
  const std::vector<std::string> stale = {".ZAM.DIR." + gone + ".a1B2c3"};
  const std::vector<std::string> kept = {
      ".ZAM.DIR." + live + ".a1B2c3", // its writer still runs
      ".ZAM.DIR.a1B2c3",              // no writer named: not ours to judge
      ".ZAM.DIR." + gone + ".a1B2",   // not the pattern
      ".ZAM.DIR." + gone + ".a1B2c3.x",
      ".ZAM.CNF." + gone + ".a1B2c3", // another file's
      "ZAM.DIR." + gone + ".a1B2c3",
  };
  install.writeFile("ZAM.DIR", ORIGINAL);
  for (const auto &name : stale)
    install.writeFile(name, "part of a save");
  for (const auto &name : kept)
    install.writeFile(name, "someone else's");
  auto s = browse();
  enterEditor(s);
  addRecord(s, "CL    Clark");
  key(s, keys::xterm(keys::Key::Down));
  key(s, keys::xterm(keys::Key::F2));
  ASSERT_TRUE(fileComesToHold(s, "ZAM.DIR", "Clark")) << s.dump();
  for (const auto &name : stale)
    EXPECT_FALSE(exists(name)) << name;
  for (const auto &name : kept)
    EXPECT_EQ(install.readFile(name), "someone else's") << name;
  std::vector<std::string> left = hiddenFilesOf(install.path, ".ZAM.DIR.");
  EXPECT_EQ(left.size(), 4u) << "the save's own temporary file is gone too";
  key(s, keys::escape);
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  ASSERT_TRUE(waitForExit(s.program).has_value());
}

TEST_F(RecoveryE2E, AnExistingSaveFileIsNeverWrittenOver) {
  install.writeFile("ZAM.DIR", ORIGINAL);
  install.writeFile("ZAM.DIR.save", "older work\r\n");
  install.writeFile("ZAM.DIR.save.1", "older still\r\n");
  auto s = browse();
  enterEditor(s);
  addRecord(s, "NE    Newman");
  ::kill(childPid(s.program), SIGTERM);
  ASSERT_TRUE(waitForExit(s.program).has_value());
  EXPECT_EQ(install.readFile("ZAM.DIR.save"), "older work\r\n");
  EXPECT_EQ(install.readFile("ZAM.DIR.save.1"), "older still\r\n");
  EXPECT_NE(install.readFile("ZAM.DIR.save.2").find("Newman"), std::string::npos);
}

TEST_F(RecoveryE2E, WithoutChangesNothingIsWrittenBeside) {
  install.writeFile("ZAM.DIR", ORIGINAL);
  auto s = browse();
  enterEditor(s);
  key(s, keys::xterm(keys::Key::Down)); // moving changes nothing
  ::kill(childPid(s.program), SIGTERM);
  ASSERT_TRUE(waitForExit(s.program).has_value());
  EXPECT_FALSE(exists("ZAM.DIR.save"));
  EXPECT_EQ(install.readFile("ZAM.DIR"), ORIGINAL);
}

TEST_F(RecoveryE2E, TheFirstSaveOfACutOffFileKeepsTheOldFileAsBak) {
  // A line longer than 74 characters and text after a Ctrl-Z would be lost.
  const std::string cutOff =
      ADAMS + "tail past 74\r\n" + BAKER + "\r\n\x1A" + "after the end mark\r\n";
  install.writeFile("ZAM.DIR", cutOff);
  auto s = browse();
  enterEditor(s);
  addRecord(s, "CL    Clark");
  key(s, keys::xterm(keys::Key::Down));
  key(s, keys::xterm(keys::Key::F2));
  ASSERT_TRUE(fileComesToHold(s, "ZAM.DIR", "Clark")) << s.dump();
  EXPECT_EQ(install.readFile("ZAM.BAK"), cutOff);
  std::string saved = install.readFile("ZAM.DIR");
  EXPECT_NE(saved.find("Clark"), std::string::npos);
  EXPECT_EQ(saved.find("tail past 74"), std::string::npos) << "the new file holds only what was kept";

  // Later saves of the same directory make no new backup.
  std::filesystem::remove(install.path / "ZAM.BAK");
  addRecord(s, "DA    Davis");
  key(s, keys::xterm(keys::Key::Down));
  key(s, keys::xterm(keys::Key::F2));
  EXPECT_TRUE(fileComesToHold(s, "ZAM.DIR", "Davis")) << s.dump();
  EXPECT_FALSE(exists("ZAM.BAK"));
  key(s, keys::escape);
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  ASSERT_TRUE(waitForExit(s.program).has_value());
}
