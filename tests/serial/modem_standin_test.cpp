// The modem stand-in on a real pseudo-terminal: what the dialer sent is all
// in its log, whenever it is told to stop.
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#ifndef ZAM_MODEM_PATH
#error "ZAM_MODEM_PATH must name the built stand-in"
#endif

namespace {

namespace fs = std::filesystem;

std::string readAll(const fs::path &path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), {}};
}

struct StandInTest : ::testing::Test {
  test_support::TempDir tmp{"zam-standin"};
  fs::path dir = tmp.path;
  pid_t pid = -1;

  void TearDown() override {
    if (pid > 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
    }
  }

  void start() {
    pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::execl(ZAM_MODEM_PATH, "zam-modem", "--dir", dir.c_str(), "--log",
              (dir / "modem.log").c_str(), static_cast<char *>(nullptr));
      ::_exit(127);
    }
    for (int i = 0; i < 500 && !fs::is_symlink(dir / "COM1"); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::is_symlink(dir / "COM1"));
  }

  int exitStatus() {
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
    return status;
  }
};

TEST_F(StandInTest, BytesSentBeforeTheStopAreAllLogged) {
  start();
  // Held still, so the bytes and the stop reach it together, as when the
  // dialer's last command is followed at once by the stand-in's end.
  ASSERT_EQ(::kill(pid, SIGSTOP), 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, WUNTRACED), pid);
  ASSERT_TRUE(WIFSTOPPED(status));

  int line = ::open((dir / "COM1").c_str(), O_RDWR | O_NOCTTY);
  ASSERT_GE(line, 0);
  ASSERT_EQ(::write(line, "ATZ\r", 4), 4);
  ::close(line);
  ASSERT_EQ(::kill(pid, SIGTERM), 0);
  ASSERT_EQ(::kill(pid, SIGCONT), 0);
  status = exitStatus();
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);

  std::string log = readAll(dir / "modem.log");
  for (const char *byte : {" 'A'\n", " 'T'\n", " 'Z'\n", " CR\n"})
    EXPECT_NE(log.find(byte), std::string::npos) << byte << " missing from:\n" << log;
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "COM1"))) << "the link is removed at the end";
}

} // namespace
