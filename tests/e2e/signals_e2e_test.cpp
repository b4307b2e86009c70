// End-to-end: every signal that ends the dialer gives the terminal back first
// (modes, cursor, kitty keys, bracketed paste, the panel's lines), then ends
// it by that signal.
#include "tests/e2e/dialer_fixture.h"

#include <csignal>
#include <cstring>
#include <sys/resource.h>

using namespace e2e;

namespace {

struct SignalCase {
  const char *name;
  int signal;
};

void PrintTo(const SignalCase &c, std::ostream *os) {
  *os << c.name;
}

class SignalsE2E : public ::testing::TestWithParam<SignalCase> {
protected:
  DialerInstall install;

  void SetUp() override {
    // The crash signals make no core file here; the dialer inherits it.
    rlimit noCore{0, 0};
    ASSERT_EQ(::setrlimit(RLIMIT_CORE, &noCore), 0);
    writeConfig(install, quietConfig());
    install.writeFile("ZAM.DIR", directoryRecord("AB", "Able", "555-0101") + "\r\n");
  }

  DialerSession browse() {
    ProgramOptions options;
    options.path = install.exe();
    options.preload = shellScreen({"$ zamn"}, 1, 0);
    options.answers.kittyKeyboard = true;
    // A sanitizer's crash report would stand in for the signal's own end.
    options.environment = {"ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0"};
    DialerSession s{startProgram(options), 25};
    EXPECT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
    sendKeys(s.program, " ");
    EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
    return s;
  }
};

} // namespace

TEST_P(SignalsE2E, TheTerminalComesBackAndTheDialerEndsByTheSignal) {
  const SignalCase &c = GetParam();
  auto s = browse();
  ASSERT_EQ(kittyStackDepth(s.program), 1) << "the kitty push is what the signal must undo";
  ASSERT_FALSE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
  ::kill(childPid(s.program), c.signal);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value()) << s.dump();
  ASSERT_FALSE(status->exited) << "exit code " << status->code;
  EXPECT_EQ(status->signal, c.signal) << strsignal(status->signal);
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
  EXPECT_TRUE(cursor(s.program).visible);
  EXPECT_EQ(privateMode(s.program, 2004), false);
  EXPECT_EQ(kittyStackDepth(s.program), 0);
  for (int row = 15; row <= 25; ++row)
    EXPECT_EQ(s.text(row), "") << "row " << row << "\n" << s.dump();
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Signals, SignalsE2E, ::testing::Values(
    SignalCase{"SIGTERM", SIGTERM}, SignalCase{"SIGINT", SIGINT},
    SignalCase{"SIGQUIT", SIGQUIT}, SignalCase{"SIGUSR1", SIGUSR1},
    SignalCase{"SIGUSR2", SIGUSR2}, SignalCase{"SIGPIPE", SIGPIPE},
    SignalCase{"SIGALRM", SIGALRM}, SignalCase{"SIGSEGV", SIGSEGV},
    SignalCase{"SIGBUS", SIGBUS}, SignalCase{"SIGILL", SIGILL},
    SignalCase{"SIGFPE", SIGFPE}, SignalCase{"SIGABRT", SIGABRT}),
    [](const auto &info) { return std::string(info.param.name); });
// clang-format on
