// End to end: zamn without a readable ZAM.CNF (missing, a directory, a FIFO, no permission).
#include "tests/e2e/dialer_fixture.h"

#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The uid and gid a child drops to for the permission row.
constexpr uid_t NOBODY = 65534;

struct Outcome {
  bool finished = false; // false: still running after the time-out (then killed)
  int status = -1;       // exit status when it exited
  std::string out, err;
  std::string setupError; // the child could not be prepared (no uid to drop to)
};

// Runs the program with no terminal, standard input from /dev/null, its two
// outputs apart; dropToNobody first gives up root in the child.
Outcome runApart(const std::string &exe, bool dropToNobody = false) {
  int outPipe[2], errPipe[2], setupPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0 ||
      ::pipe2(setupPipe, O_CLOEXEC) != 0)
    return Outcome{false, -1, "", "", "pipe"};
  pid_t pid = ::fork();
  if (pid == 0) {
    int null = ::open("/dev/null", O_RDONLY);
    ::dup2(null, 0);
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    if (dropToNobody && (::setgroups(0, nullptr) != 0 || ::setgid(NOBODY) != 0 ||
                         ::setuid(NOBODY) != 0 || ::getuid() != NOBODY)) {
      const char why[] = "cannot drop to uid 65534";
      (void)!::write(setupPipe[1], why, sizeof why - 1);
      ::_exit(126);
    }
    ::execl(exe.c_str(), "zamn", static_cast<char *>(nullptr));
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  ::close(setupPipe[1]);

  Outcome r;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  pollfd fds[3] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}, {setupPipe[0], POLLIN, 0}};
  std::string *sinks[3] = {&r.out, &r.err, &r.setupError};
  int open = 3;
  while (open > 0 && std::chrono::steady_clock::now() < until) {
    if (::poll(fds, 3, 50) <= 0)
      continue;
    for (int i = 0; i < 3; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0)
        continue;
      char buf[512];
      ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
      if (n > 0) {
        sinks[i]->append(buf, static_cast<std::size_t>(n));
      } else {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      }
    }
  }
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(pid, &status, WNOHANG)) == 0 &&
         std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (ended == pid) {
    r.finished = true;
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  } else {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  }
  for (auto &f : fds)
    if (f.fd >= 0)
      ::close(f.fd);
  return r;
}

struct ConfigE2E : ::testing::Test {
  DialerInstall install;
  void SetUp() override { writeConfig(install, quietConfig()); }
  // The name the dialer reports: its own directory, as the system resolves it.
  std::string configName() const { return (fs::canonical(install.path) / "ZAM.CNF").string(); }
};

} // namespace

TEST_F(ConfigE2E, AMissingConfigurationIsReportedOnStandardOutputWithStatusZero) {
  fs::remove(install.file("ZAM.CNF"));
  Outcome r = runApart(install.exe());
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Configuration File ZAM.CNF Not Found\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(ConfigE2E, AConfigurationLinkToNothingCountsAsMissing) {
  fs::remove(install.file("ZAM.CNF"));
  fs::create_symlink(install.file("gone"), install.file("ZAM.CNF"));
  Outcome r = runApart(install.exe());
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Configuration File ZAM.CNF Not Found\n");
}

TEST_F(ConfigE2E, AConfigurationThatCannotBeReadIsOneErrorLineAndStatusOne) {
  struct Case {
    const char *what;
    void (*make)(const std::string &path);
    const char *reason;
  } cases[] = {
      {"a directory", [](const std::string &p) { fs::create_directory(p); }, "Is a directory"},
      // Nobody writes to it: a blocking open would wait for ever.
      {"a FIFO", [](const std::string &p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
       "Not a regular file"},
  };
  for (const auto &c : cases) {
    fs::remove(install.file("ZAM.CNF"));
    c.make(install.file("ZAM.CNF"));
    Outcome r = runApart(install.exe());
    ASSERT_TRUE(r.finished) << c.what << ": still running";
    EXPECT_EQ(r.status, 1) << c.what;
    EXPECT_EQ(r.out, "") << c.what;
    EXPECT_EQ(r.err, "zamn: cannot read " + configName() + ": " + c.reason + "\n") << c.what;
  }
}

TEST_F(ConfigE2E, AConfigurationWithoutReadPermissionIsOneErrorLineAndStatusOne) {
  fs::permissions(install.path, fs::perms::owner_all | fs::perms::group_read |
                                    fs::perms::group_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
  fs::permissions(install.file("ZAM.CNF"), fs::perms::none);
  // Root reads any file: the program runs as another user then.
  Outcome r = runApart(install.exe(), ::geteuid() == 0);
  if (!r.setupError.empty())
    GTEST_SKIP() << r.setupError;
  ASSERT_TRUE(r.finished);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "zamn: cannot read " + configName() + ": Permission denied\n");
}
