// End-to-end: the real zamn under yasr, a screen reader that keeps its own
// copy of the screen and reads the line the cursor is on. yasr runs in the
// harness's pseudo-terminal with zamn as its program; its synthesizer port
// is a small program that appends what yasr would speak to a log (yasr's
// "Emacspeak server" speech lines: "q {text}" to queue, "d" to speak).
#include "tests/e2e/dialer_fixture.h"
#include "tests/pty_harness/remote_link.h"

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>

using namespace e2e;

namespace {

struct ScreenReaderE2E : ::testing::Test {
  DialerInstall install;
  std::filesystem::path home;
  std::filesystem::path spoken;

  void SetUp() override {
    if (installedProgram("yasr").empty())
      GTEST_SKIP() << "yasr is not installed (scripts/install-deps --tests installs it)";
    writeConfig(install, quietConfig());
    std::string file;
    for (auto [initials, name, number] : {std::tuple{"AB", "Adams", "555-0101"},
                                          {"BA", "Baker", "555-0102"},
                                          {"CA", "Carter", "555-0103"}})
      file += directoryRecord(initials, name, number) + "\r\n";
    install.writeFile("ZAM.DIR", file);
    // yasr reads ~/.yasr.conf: HOME is a folder of the test's own.
    home = install.path / "reader";
    std::filesystem::create_directory(home);
    spoken = home / "spoken.log";
    std::filesystem::path speaker = home / "speak";
    std::ofstream(speaker) << "#!/bin/sh\nexec cat >> '" << spoken.string() << "'\n";
    std::filesystem::permissions(speaker, std::filesystem::perms::owner_all);
    std::ofstream(home / ".yasr.conf") << "[normalkeys]\n"
                                          "0xc:say line\n"
                                          "[options]\n"
                                          "synthesizer=emacspeak server\n"
                                          "synthesizer port=|"
                                       << speaker.string()
                                       << "\n"
                                          "cursor tracking=full\n"
                                          "key echo=off\n"
                                          "shell=/bin/sh\n";
  }

  // What yasr has handed its synthesizer so far.
  std::string log() const {
    std::ifstream in(spoken);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The text of the speech lines after `from` bytes of the log.
  std::string spokenSince(std::size_t from) const {
    std::string all = log();
    std::string text;
    std::istringstream lines(all.size() > from ? all.substr(from) : "");
    for (std::string line; std::getline(lines, line);)
      if (line.starts_with("q {") && line.ends_with("}"))
        text += line.substr(3, line.size() - 4) + "\n";
    return text;
  }

  // Waits until the speech after `from` holds `what`.
  bool waitForSpeech(PtyProgram &p, std::size_t from, std::string_view what) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < deadline) {
      if (spokenSince(from).find(what) != std::string::npos)
        return true;
      pumpFor(p, Milliseconds(50));
    }
    return false;
  }
};

} // namespace

// Down, then yasr's "say line" (Ctrl+L): it speaks the line the cursor is on,
// the record the bar now holds, whole, and not the panel's header.
TEST_F(ScreenReaderE2E, SayLineAfterAMoveSpeaksTheHighlightedRecord) {
  ProgramOptions options;
  options.path = installedProgram("yasr");
  options.args = {install.exe()};
  options.environment = {"HOME=" + home.string()};
  options.preload = shellScreen({"$ yasr zamn"}, 1, 0);
  DialerSession s{startProgram(options), 25};
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(20, "AB    Adams")) << s.dump();
  settle(s.program, Milliseconds(300));

  pressKey(s, keys::xterm(keys::Key::Down));
  ASSERT_TRUE(s.waitFor(20, "BA    Baker")) << s.dump();
  settle(s.program, Milliseconds(300));
  std::size_t before = log().size();
  sendKeys(s.program, "\x0c");
  ASSERT_TRUE(waitForSpeech(s.program, before, "Baker")) << "spoken:\n" << spokenSince(before);
  std::string line = spokenSince(before);
  EXPECT_NE(line.find("BA"), std::string::npos) << line;
  EXPECT_NE(line.find("555-0102"), std::string::npos) << line;
  EXPECT_EQ(line.find("View"), std::string::npos) << line;

  // The exit question: said where the answer goes.
  sendKeys(s.program, keys::escape);
  ASSERT_TRUE(s.waitFor(20, "Exit to DOS (y/n) ?")) << s.dump();
  settle(s.program, Milliseconds(300));
  before = log().size();
  sendKeys(s.program, "\x0c");
  EXPECT_TRUE(waitForSpeech(s.program, before, "Exit to DOS")) << spokenSince(before);
  sendKeys(s.program, "y");
  pumpFor(s.program, Milliseconds(300));
}

// yasr does not parse DCS strings or CSI sequences with a private '>'
// (DECRQSS, XTVERSION, modifyOtherKeys) and speaks what follows their
// introducers. With TERM=linux, as zamn(1) tells a reader's user to set,
// the dialer sends none of them and nothing of its start-up is spoken but
// the panel.
TEST_F(ScreenReaderE2E, UnderTermLinuxTheStartUpQueriesAreNotSpoken) {
  ProgramOptions options;
  options.path = installedProgram("yasr");
  options.args = {install.exe()};
  options.environment = {"HOME=" + home.string(), "TERM=linux"};
  options.preload = shellScreen({"$ yasr zamn"}, 1, 0);
  DialerSession s{startProgram(options), 25};
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  ASSERT_TRUE(waitForSpeech(s.program, 0, "Press Any Key")) << spokenSince(0);
  std::string said = spokenSince(0);
  for (std::string_view leftover : {"$q", "4;1m", "0q", "?u", "[c"})
    EXPECT_EQ(said.find(leftover), std::string::npos) << leftover << " in:\n" << said;
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(20, "AB    Adams")) << s.dump();
  sendKeys(s.program, keys::escape);
  ASSERT_TRUE(s.waitFor(20, "Exit to DOS (y/n) ?")) << s.dump();
  sendKeys(s.program, "y");
  pumpFor(s.program, Milliseconds(300));
}
