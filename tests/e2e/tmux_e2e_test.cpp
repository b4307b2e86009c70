// End-to-end in a real tmux: growing and shrinking the window leaves one
// panel at the bottom and the prompt right under the shell's text at exit.
// Skips itself when tmux is not installed.
#include "tests/e2e/dialer_fixture.h"

#include <array>
#include <chrono>
#include <cstdio>
#include <sstream>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Runs a shell command; its standard output, or nullopt when it failed.
std::optional<std::string> run(const std::string &command) {
  FILE *pipe = ::popen((command + " 2>/dev/null").c_str(), "r");
  if (pipe == nullptr)
    return std::nullopt;
  std::string out;
  std::array<char, 4096> buf{};
  while (std::size_t n = std::fread(buf.data(), 1, buf.size(), pipe))
    out.append(buf.data(), n);
  int status = ::pclose(pipe);
  if (status != 0)
    return std::nullopt;
  return out;
}

std::string shellQuoted(const std::string &text) {
  std::string out = "'";
  for (char c : text)
    out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

class TmuxE2E : public ::testing::Test {
protected:
  DialerInstall install;
  test_support::TempDir sockets{"zamtmux"};
  std::string tmux;

  void SetUp() override {
    if (!run("tmux -V"))
      GTEST_SKIP() << "tmux is not installed";
    tmux = "tmux -f /dev/null -S " + shellQuoted(sockets.file("socket"));
    writeConfig(install, quietConfig());
    install.writeFile("ZAM.DIR", directoryRecord("AB", "Able", "555-0101") + "\r\n");
  }

  void TearDown() override {
    if (!tmux.empty())
      run(tmux + " kill-server");
  }

  // The pane's lines, 1-based (index 0 unused), trailing blanks cut.
  std::vector<std::string> pane() {
    std::vector<std::string> lines{""};
    std::istringstream in(run(tmux + " capture-pane -p -t zam").value_or(""));
    for (std::string line; std::getline(in, line);) {
      while (!line.empty() && line.back() == ' ')
        line.pop_back();
      lines.push_back(line);
    }
    return lines;
  }

  std::string paneText() {
    std::string text;
    std::vector<std::string> lines = pane();
    for (std::size_t n = 1; n < lines.size(); ++n)
      text += std::to_string(n) + ": " + lines[n] + "\n";
    return text;
  }

  bool waitFor(const std::function<bool(const std::vector<std::string> &)> &done) {
    auto deadline = std::chrono::steady_clock::now() + 10s;
    while (std::chrono::steady_clock::now() < deadline) {
      if (done(pane()))
        return true;
      std::this_thread::sleep_for(30ms);
    }
    return false;
  }

  static int count(const std::vector<std::string> &lines, const std::string &text) {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }

  static std::string at(const std::vector<std::string> &lines, std::size_t n) {
    return n < lines.size() ? lines[n] : std::string();
  }

  // Starts the dialer in a new 80x25 tmux window after `textLines` lines of
  // shell text, and waits until it browses.
  void startDialerAfter(int textLines) {
    std::string script = "n=1; while [ $n -le " + std::to_string(textLines) +
                         " ]; do echo text $n; n=$((n+1)); done; " + shellQuoted(install.exe()) +
                         "; echo DONE; sleep 60";
    ASSERT_TRUE(run(tmux + " new-session -d -s zam -x 80 -y 25 " +
                    shellQuoted("LANG=C.UTF-8 exec sh -c " + shellQuoted(script))));
    ASSERT_TRUE(waitFor([](const auto &l) {
      return at(l, 25).find("Press Any Key") != std::string::npos;
    })) << paneText();
    ASSERT_TRUE(run(tmux + " send-keys -t zam Space"));
    ASSERT_TRUE(waitFor([](const auto &l) { return at(l, 15).find("View") != std::string::npos; }))
        << paneText();
  }

  // The line of the shell's last text, checking that the lines above it hold
  // the text before it in order; 0 when it is not on the pane.
  static int lastTextLine(const std::vector<std::string> &lines, int textLines) {
    auto it = std::find(lines.begin(), lines.end(), "text " + std::to_string(textLines));
    if (it == lines.end())
      return 0;
    int line = static_cast<int>(it - lines.begin());
    for (int n = line - 1, text = textLines - 1; n >= 1 && text >= 1; --n, --text)
      EXPECT_EQ(lines[static_cast<std::size_t>(n)], "text " + std::to_string(text)) << "line " << n;
    return line;
  }
};

// Little text (nothing in tmux's history) and more than the window holds.
class TmuxResizes : public TmuxE2E, public ::testing::WithParamInterface<int> {};

TEST_P(TmuxResizes, LeaveOnePanelAndThePromptUnderTheText) {
  const int textLines = GetParam();
  startDialerAfter(textLines);
  if (HasFatalFailure())
    return;
  std::vector<std::string> before = pane();
  const std::string top = before[15], bottom = before[25];

  struct Step {
    int lines;
  };
  for (Step step : {Step{30}, Step{21}, Step{27}}) {
    ASSERT_TRUE(run(tmux + " resize-window -t zam -x 80 -y " + std::to_string(step.lines)));
    int first = step.lines - 10;
    ASSERT_TRUE(waitFor([&](const auto &l) {
      return at(l, first) == top && at(l, step.lines) == bottom;
    })) << step.lines
        << " lines\n"
        << paneText();
    // tmux tells the program of the new size a moment after it has moved the
    // pane's lines (pulling lines from its history as it grows), and the
    // program can only follow a resize it was told of.
    std::this_thread::sleep_for(300ms);
    std::vector<std::string> now = pane();
    EXPECT_EQ(count(now, top), 1) << paneText();
    EXPECT_EQ(count(now, bottom), 1) << paneText();
    int last = lastTextLine(now, textLines);
    ASSERT_GT(last, 0) << paneText();
    for (int n = last + 1; n < first; ++n)
      EXPECT_EQ(at(now, static_cast<std::size_t>(n)), "") << "line " << n << "\n" << paneText();
  }

  int last = lastTextLine(pane(), textLines);
  ASSERT_TRUE(run(tmux + " send-keys -t zam F10"));
  ASSERT_TRUE(waitFor([&](const auto &l) {
    return at(l, static_cast<std::size_t>(last + 1)) == "DONE";
  })) << paneText();
  std::vector<std::string> after = pane();
  EXPECT_EQ(lastTextLine(after, textLines), last);
  for (std::size_t n = static_cast<std::size_t>(last) + 2; n < after.size(); ++n)
    EXPECT_EQ(after[n], "") << "line " << n << "\n" << paneText();
}

// tmux reflows a pane that gets narrower: in the editor, where the cursor
// stands on the field below the panel's top, the rows of ours above it take
// two lines each and push the shell's text up. Back at 80 columns one panel
// is left and nothing of the old one stays above it.
TEST_F(TmuxE2E, ANarrowerWindowInTheEditorLeavesNoPanelLinesAbove) {
  startDialerAfter(30);
  if (HasFatalFailure())
    return;
  ASSERT_TRUE(run(tmux + " send-keys -t zam F7"));
  ASSERT_TRUE(waitFor([](const auto &l) { return at(l, 15).find("Edit") != std::string::npos; }))
      << paneText();
  for (auto [cols, lines] :
       {std::pair{60, 20}, std::pair{120, 40}, std::pair{60, 20}, std::pair{80, 25}}) {
    ASSERT_TRUE(run(tmux + " resize-window -t zam -x " + std::to_string(cols) + " -y " +
                    std::to_string(lines)));
    std::this_thread::sleep_for(400ms); // tmux tells the program a moment later
  }
  ASSERT_TRUE(waitFor([](const auto &l) {
    return at(l, 15).find("Edit") != std::string::npos &&
           at(l, 25).find("F2:Save") != std::string::npos;
  })) << paneText();
  std::vector<std::string> now = pane();
  for (std::size_t n = 1; n < 15; ++n) {
    EXPECT_EQ(now[n].find("ZAMn"), std::string::npos) << "line " << n << "\n" << paneText();
    EXPECT_EQ(now[n].find("\u2500"), std::string::npos) << "line " << n << "\n" << paneText();
  }
  EXPECT_GT(lastTextLine(now, 30), 0) << paneText();
}

INSTANTIATE_TEST_SUITE_P(ShellText, TmuxResizes, ::testing::Values(5, 40),
                         [](const auto &info) { return std::to_string(info.param) + "Lines"; });

} // namespace
