// The modem stand-in on a real pseudo-terminal: what the dialer sent is all
// in its log, whenever it is told to stop; its dial and hang-up commands run
// through the real shell.
#include "tests/modem/zam_modem_process.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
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

// Opens COM1 as the dialer does, writes `commands`, keeps it open.
struct DialerPort {
  int fd = -1;
  explicit DialerPort(const fs::path &link) { fd = ::open(link.c_str(), O_RDWR | O_NOCTTY); }
  ~DialerPort() { close(); }
  void send(const std::string &bytes) {
    ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void close() {
    if (fd >= 0)
      ::close(fd);
    fd = -1;
  }
};

bool waitUntil(const std::function<bool()> &done) {
  for (int i = 0; i < 500; ++i) {
    if (done())
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// A COM1 link of the user's own, to a device that is not a pseudo-terminal
// (a USB modem, plugged in or not), is never replaced or removed.
// As a background job of a terminal (`zam-modem --log FILE >/dev/null &`)
// its read of the terminal for ring commands must not stop it: it goes on
// serving the line, without the commands, and ends when told to.
TEST_F(StandInTest, AsABackgroundJobItIsNotStoppedByTheTerminal) {
  int master = ::posix_openpt(O_RDWR | O_NOCTTY);
  ASSERT_GE(master, 0);
  ASSERT_EQ(::grantpt(master), 0);
  ASSERT_EQ(::unlockpt(master), 0);
  const std::string slave = ::ptsname(master);
  const fs::path pidFile = dir / "standin.pid";
  pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // A session of its own with the pty as its terminal; this process's group
    // is the foreground job, the stand-in's another one.
    ::setsid();
    int tty = ::open(slave.c_str(), O_RDWR);
    if (tty < 0)
      ::_exit(126);
    pid_t standIn = ::fork();
    if (standIn == 0) {
      ::setpgid(0, 0);
      ::dup2(tty, 0);
      int null = ::open("/dev/null", O_RDWR);
      ::dup2(null, 1);
      ::execl(ZAM_MODEM_PATH, "zam-modem", "--dir", dir.c_str(), "--log",
              (dir / "modem.log").c_str(), static_cast<char *>(nullptr));
      ::_exit(127);
    }
    std::ofstream(pidFile) << standIn;
    int status = 0;
    ::waitpid(standIn, &status, 0);
    ::_exit(WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
  }
  // Wait for it to serve the line, then type into the terminal it shares.
  for (int i = 0; i < 500 && !fs::is_symlink(dir / "COM1"); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_EQ(::write(master, "ring 5550101\n", 13), 13);
  const std::string notRead = "ring commands are not read";
  for (int i = 0; i < 500 && readAll(dir / "modem.log").find(notRead) == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_NE(readAll(dir / "modem.log").find(notRead), std::string::npos)
      << readAll(dir / "modem.log");
  pid_t standIn = 0;
  std::ifstream(pidFile) >> standIn;
  ASSERT_GT(standIn, 0);
  // Field 3 of /proc/PID/stat is the state; T is stopped.
  std::string stat = readAll("/proc/" + std::to_string(standIn) + "/stat");
  std::string state = stat.substr(stat.rfind(')') + 2, 1);
  EXPECT_NE(state, "T") << "stopped by the terminal: " << stat;
  // A stopped one would stop again at once after a SIGCONT: it is killed.
  ::kill(standIn, state == "T" ? SIGKILL : SIGTERM);
  int status = exitStatus();
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  ::close(master);
}

// Judged by where the link leads at the end of its chain, however its text
// is written.
TEST(StandInLinks, AUsersLinkToAModemIsLeftAlone) {
  struct Case {
    std::string link, device;
  } cases[] = {
      {"/dev/null", "/dev/null"},
      {"/dev/ttyUSB97", "/dev/ttyUSB97"},
      {"//dev/ttyUSB97", "/dev/ttyUSB97"},
      {"/dev/pts/../ttyUSB97", "/dev/ttyUSB97"},
      {"/dev/./ttyUSB97/", "/dev/ttyUSB97"},
      {"RELATIVE", "/dev/ttyUSB97"}, // as `ln -sr` writes it
      {"my-modem", "/dev/ttyUSB97"}, // the user's own link, which leads there
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.link);
    test_support::TempDir tmp{"zam-standin-link"};
    fs::path link = tmp.path / "COM1";
    std::string text = c.link;
    if (text == "RELATIVE")
      text = fs::path(c.device).lexically_relative(fs::canonical(tmp.path)).string();
    fs::create_symlink("/dev/ttyUSB97", tmp.path / "my-modem");
    fs::create_symlink(text, link);
    std::string errors = (tmp.path / "modem.err").string();
    // Bounded: a stand-in that took the link over would run on.
    std::string command = "timeout 5 " + std::string(ZAM_MODEM_PATH) + " --dir " + tmp.path.string() +
                          " --log /dev/null 2>" + errors + " </dev/null";
    int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    std::error_code gone;
    EXPECT_EQ(fs::read_symlink(link, gone).string(), text) << "the user's link is kept";
    EXPECT_NE(readAll(errors).find("device " + c.device), std::string::npos)
        << "the message names where the link leads: " << readAll(errors);
  }
}

// A second stand-in on the same port takes the link over for its run and
// gives it back to the first when it ends.
TEST_F(StandInTest, ASecondStandInGivesTheLinkBackWhenItEnds) {
  start();
  fs::path first = fs::read_symlink(dir / "COM1");
  {
    ModemStandIn second(dir.string(), "COM1");
    std::error_code gone;
    ASSERT_TRUE(waitUntil([&] { return fs::read_symlink(dir / "COM1", gone) != first; }));
    EXPECT_TRUE(second.waitForNote("it led to " + first.string())) << "its log says so";
    DialerPort stillUsed(first); // a dialer that still had the first one open
    stillUsed.send("ATZ\r");
  }
  ASSERT_TRUE(fs::is_symlink(fs::symlink_status(dir / "COM1"))) << "the first one's link is back";
  EXPECT_EQ(fs::read_symlink(dir / "COM1"), first);
}

// A pty's number is reused at once: the first stand-in gone, the next pty
// opened (a user's new terminal) may have its name. The link is not given
// to that one.
TEST_F(StandInTest, TheLinkGoesBackOnlyToTheSamePtyNotToOneWithItsName) {
  start();
  const std::string first = fs::read_symlink(dir / "COM1").string();
  auto second = std::make_unique<ModemStandIn>(dir.string(), "COM1");
  ASSERT_TRUE(second->waitForNote("it led to " + first));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  pid = -1;
  // Ptys opened until one has the first one's name; the kernel gives the
  // lowest free number.
  std::vector<int> opened;
  bool reused = false;
  for (int i = 0; i < 64 && !reused; ++i) {
    int master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
      break;
    opened.push_back(master);
    reused = ::ptsname(master) == first;
  }
  if (!reused) {
    for (int fd : opened)
      ::close(fd);
    GTEST_SKIP() << "no pty got the name " << first << " again";
  }
  second.reset();
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "COM1")))
      << "the link leads to " << fs::read_symlink(dir / "COM1");
  for (int fd : opened)
    ::close(fd);
}

// The states of `parent`'s children ("S", "Z"...), from /proc.
std::vector<std::string> childStates(pid_t parent) {
  std::vector<std::string> states;
  for (const auto &entry : fs::directory_iterator("/proc")) {
    std::ifstream stat(entry.path() / "stat");
    std::string text;
    if (!std::getline(stat, text))
      continue;
    std::size_t close = text.rfind(')');
    if (close == std::string::npos)
      continue;
    std::istringstream rest(text.substr(close + 2));
    std::string state;
    pid_t ppid = 0;
    rest >> state >> ppid;
    if (ppid == parent)
      states.push_back(state);
  }
  return states;
}

// Running: there and not a zombie (an orphan's zombie waits for init).
bool running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text;
  if (!std::getline(stat, text))
    return false;
  std::size_t close = text.rfind(')');
  return close != std::string::npos && close + 2 < text.size() && text[close + 2] != 'Z';
}

struct DialCommandTest : ::testing::Test {
  test_support::TempDir tmp{"zam-dialcmd"};
  fs::path dir = tmp.path;
  std::unique_ptr<ModemStandIn> modem;

  // The dial command writes what it got and then stays, as a softphone's
  // client may; it starts a child of its own, which the hang-up ends too.
  void start() {
    std::string calls = (dir / "calls").string();
    modem = std::make_unique<ModemStandIn>(
        dir.string(), "COM1",
        std::vector<std::string>{
            "--dial-command",
            "printf '%s|%s\\n' \"$ZAM_NUMBER\" \"$ZAM_DIAL\" >> " + calls +
                "; sleep 60 & echo $! > " + (dir / "sleeper").string() + "; wait",
            "--hangup-command", "echo \"hung up $ZAM_NUMBER\" >> " + calls});
  }
  std::string calls() { return readAll(dir / "calls"); }
  pid_t sleeper() {
    std::ifstream in(dir / "sleeper");
    pid_t pid = -1;
    in >> pid;
    return pid;
  }
};

TEST_F(DialCommandTest, TheNumberReachesTheCommandOnlyThroughItsEnvironment) {
  start();
  DialerPort port(dir / "COM1");
  port.send("ATZ\rATDT9,1-212-555-0147\r");
  ASSERT_TRUE(waitUntil([&] { return calls().find("|T9") != std::string::npos; })) << calls();
  port.send("ATH0\r");
  ASSERT_TRUE(waitUntil([&] { return calls().find("hung up") != std::string::npos; }));
  // A record holding shell syntax is handed on as text and runs nothing.
  port.send("ATDT$(touch${IFS}x)\r");
  ASSERT_TRUE(waitUntil([&] { return calls().find("|T$(") != std::string::npos; })) << calls();
  port.send("ATDT`touch${IFS}y`\r");
  ASSERT_TRUE(waitUntil([&] { return calls().find("|T`") != std::string::npos; })) << calls();
  port.send("ATH0\r");
  auto lines = [&] {
    std::vector<std::string> all;
    std::istringstream in(calls());
    for (std::string line; std::getline(in, line);)
      all.push_back(line);
    std::sort(all.begin(), all.end());
    return all;
  };
  ASSERT_TRUE(waitUntil([&] { return lines().size() == 6; })) << calls();
  // The dial while a call is up hangs that one up first: its hang-up
  // command and the next dial command run side by side.
  EXPECT_EQ(lines(), (std::vector<std::string>{"912125550147|T9,1-212-555-0147", "hung up ",
                                               "hung up ", "hung up 912125550147",
                                               "|T$(touch${IFS}x)", "|T`touch${IFS}y`"}));
  for (const char *made : {"x", "y"}) {
    EXPECT_FALSE(fs::exists(dir / made)) << made;
    EXPECT_FALSE(fs::exists(fs::current_path() / made)) << made;
  }
}

TEST_F(DialCommandTest, AHangUpEndsTheDialCommandsWholeGroupAndLeavesNoZombies) {
  start();
  DialerPort port(dir / "COM1");
  port.send("ATDT555\r");
  ASSERT_TRUE(waitUntil([&] { return sleeper() > 0; }));
  pid_t child = sleeper();
  EXPECT_TRUE(running(child));
  EXPECT_NE(::getpgid(child), ::getpgid(modem->pid)) << "the dial command has a group of its own";
  port.send("ATH0\r");
  EXPECT_TRUE(waitUntil([&] { return !running(child); })) << "the dial command's child lives";
  ASSERT_TRUE(waitUntil([&] { return calls().find("hung up 555") != std::string::npos; }));
  EXPECT_TRUE(waitUntil([&] { return childStates(modem->pid).empty(); }))
      << ::testing::PrintToString(childStates(modem->pid));
  EXPECT_EQ(modem->errors(), "");
}

// A dialer that opens the port again at once and dials: its dial lands in the
// moments after the old close, and is its call, not hung up with the old one.
TEST_F(DialCommandTest, ADialRightAfterTheOldDialerClosedIsNotHungUp) {
  start();
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE(round);
    {
      DialerPort port(dir / "COM1");
      port.send("ATZ\r");
    }
    // Long enough for the close to be seen alone, within the wait for its
    // last bytes.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    DialerPort port(dir / "COM1");
    port.send("ATDT555\r");
    auto dials = [&] {
      auto notes = modem->notes();
      return std::count(notes.begin(), notes.end(), std::string("dial 555"));
    };
    ASSERT_TRUE(waitUntil([&] { return dials() == round + 1; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(calls().find("hung up"), std::string::npos) << calls();
    port.close();
    ASSERT_TRUE(waitUntil([&] { return calls().find("hung up 555") != std::string::npos; }));
    std::filesystem::remove(dir / "calls");
  }
}

TEST_F(DialCommandTest, TheDialerClosingThePortWithACallUpHangsUp) {
  start();
  {
    DialerPort port(dir / "COM1");
    port.send("ATZ\r"); // the dialer's start-up: opened and closed with no call
  }
  {
    DialerPort port(dir / "COM1");
    port.send("ATDT555\r");
    ASSERT_TRUE(waitUntil([&] { return calls().find("555|") != std::string::npos; }));
    EXPECT_EQ(calls().find("hung up"), std::string::npos) << "hung up while the port was open";
  }
  EXPECT_TRUE(waitUntil([&] { return calls().find("hung up 555") != std::string::npos; }))
      << calls();
  EXPECT_TRUE(modem->waitForNote("hang up (port closed)"));
}

} // namespace

namespace {

// Waits, bounded, for the stand-in to end; its status, or -1 while it runs.
int endedWithin(pid_t pid, std::chrono::milliseconds bound) {
  auto until = std::chrono::steady_clock::now() + bound;
  for (;;) {
    int status = 0;
    if (::waitpid(pid, &status, WNOHANG) == pid)
      return status;
    if (std::chrono::steady_clock::now() >= until)
      return -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

// The stand-in, with a handle on its standard input; killed if still there.
struct RunningStandIn {
  std::unique_ptr<ModemStandIn> modem;
  explicit RunningStandIn(const fs::path &dir, const std::vector<std::string> &options = {})
      : modem(std::make_unique<ModemStandIn>(dir.string(), "COM1", options)) {}
  ~RunningStandIn() {
    if (modem && modem->pid > 0)
      ::kill(modem->pid, SIGKILL);
  }
  // Ends it by `signal`: its status, or -1 when it did not end within `bound`.
  int endBy(int signal, std::chrono::milliseconds bound) {
    ::kill(modem->pid, signal);
    int status = endedWithin(modem->pid, bound);
    if (status != -1)
      modem->pid = -1; // reaped
    return status;
  }
};

TEST(StandInEnds, EachSignalThatEndsItEndsItTheOrderlyWayWithinASecond) {
  for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM}) {
    SCOPED_TRACE(strsignal(signal));
    test_support::TempDir tmp{"zam-standin-end"};
    RunningStandIn standIn(tmp.path);
    ASSERT_TRUE(fs::is_symlink(tmp.path / "COM1"));
    int status = standIn.endBy(signal, std::chrono::milliseconds(1000));
    ASSERT_NE(status, -1) << "still running a second later";
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path / "COM1"))) << "the link is taken back";
    EXPECT_EQ(ModemStandIn::notesIn(standIn.modem->logPath).back(), "end");
  }
}

// Rings and raw text that nobody reads fill the line (the stand-in holds its
// end open); it must go on serving, not wait for room, and end when told.
TEST(StandInEnds, ALineNobodyReadsNeverHoldsIt) {
  test_support::TempDir tmp{"zam-standin-full"};
  RunningStandIn standIn(tmp.path);
  const ModemStandIn &modem = *standIn.modem;
  ::fcntl(modem.commandFd, F_SETFL, O_NONBLOCK);
  const std::string line = "raw " + std::string(1000, 'X') + "\n";
  // Well beyond what a pseudo-terminal holds (about 68 KB), offered without
  // waiting on a stand-in that may no longer read.
  std::size_t offered = 0;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  const std::string full = "the line is full";
  auto saysFull = [&] {
    for (const std::string &note : modem.notes())
      if (note.rfind(full, 0) == 0)
        return true;
    return false;
  };
  while (!saysFull() && std::chrono::steady_clock::now() < until) {
    if (offered < 150 * line.size()) {
      ssize_t n = ::write(modem.commandFd, line.data() + offered % line.size(),
                          line.size() - offered % line.size());
      if (n > 0)
        offered += static_cast<std::size_t>(n);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_TRUE(saysFull()) << "its log says the bytes are dropped";
  int status = standIn.endBy(SIGTERM, std::chrono::milliseconds(1000));
  ASSERT_NE(status, -1) << "still running a second after SIGTERM: blocked on the line";
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  std::string dropped;
  for (const std::string &note : ModemStandIn::notesIn(modem.logPath))
    if (note.find("bytes for the dialer dropped") != std::string::npos)
      dropped = note;
  EXPECT_NE(dropped, "") << "the dropped bytes are counted";
  EXPECT_GT(std::stoul(dropped.empty() ? "0" : dropped), 0u) << dropped;
  EXPECT_FALSE(fs::exists(fs::symlink_status(tmp.path / "COM1")));
}

pid_t pidIn(const fs::path &file) {
  std::ifstream in(file);
  pid_t pid = -1;
  in >> pid;
  return pid;
}

bool allEnded(const std::vector<pid_t> &pids) {
  return std::none_of(pids.begin(), pids.end(), [](pid_t p) { return running(p); });
}

bool waitFor(const std::function<bool()> &done, std::chrono::seconds bound) {
  auto until = std::chrono::steady_clock::now() + bound;
  while (!done() && std::chrono::steady_clock::now() < until)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  return done();
}

// The dial command's leader hands on and ends at once, leaving a child that
// goes at SIGTERM and one that ignores it; the hang-up command hangs,
// ignoring SIGTERM too. The hang-up ends them all: SIGTERM, then SIGKILL
// two seconds later; the hang-up command after its own grace.
TEST(CommandGroups, AHangUpEndsWhatTheDialCommandLeftAndAHangUpCommandThatHangs) {
  test_support::TempDir tmp{"zam-groups"};
  const fs::path dir = tmp.path;
  RunningStandIn standIn(
      dir, {"--dial-command",
            "sleep 300 & echo $! > " + (dir / "left").string() +
                "; sh -c 'trap \"\" TERM; exec sleep 300' & echo $! > " +
                (dir / "stubborn").string(),
            "--hangup-command",
            "trap '' TERM; echo $$ > " + (dir / "hanger").string() + "; sleep 300"});
  DialerPort port(dir / "COM1");
  port.send("ATDT555\r");
  ASSERT_TRUE(waitFor([&] { return pidIn(dir / "left") > 0 && pidIn(dir / "stubborn") > 0; },
                      std::chrono::seconds(5)));
  std::vector<pid_t> left = {pidIn(dir / "left"), pidIn(dir / "stubborn")};
  ASSERT_TRUE(running(left[0]) && running(left[1]));
  port.send("ATH0\r");
  ASSERT_TRUE(waitFor([&] { return pidIn(dir / "hanger") > 0; }, std::chrono::seconds(5)));
  pid_t hanger = pidIn(dir / "hanger");
  EXPECT_TRUE(waitFor([&] { return allEnded(left); }, std::chrono::seconds(5)))
      << "what the dial command left runs on";
  EXPECT_TRUE(waitFor([&] { return !running(hanger); }, std::chrono::seconds(8)))
      << "the hang-up command hangs on";
}

// At zam-modem's end the call's commands end with it, also one that
// ignores SIGTERM.
TEST(CommandGroups, TheStandInsEndEndsTheDialCommandThatIgnoresSigterm) {
  test_support::TempDir tmp{"zam-groups-end"};
  const fs::path dir = tmp.path;
  RunningStandIn standIn(dir, {"--dial-command", "trap '' TERM; echo $$ > " +
                                                     (dir / "stubborn").string() +
                                                     "; sleep 300"});
  DialerPort port(dir / "COM1");
  port.send("ATDT555\r");
  ASSERT_TRUE(waitFor([&] { return pidIn(dir / "stubborn") > 0; }, std::chrono::seconds(5)));
  pid_t stubborn = pidIn(dir / "stubborn");
  int status = standIn.endBy(SIGTERM, std::chrono::seconds(6));
  ASSERT_NE(status, -1);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
  EXPECT_TRUE(waitFor([&] { return !running(stubborn); }, std::chrono::seconds(2)))
      << "the dial command outlives the stand-in";
}

} // namespace

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

// A control port that speaks baresip's framing, written here so the frames
// can be as hostile as a peer on the network may make them.
struct FakeControlPort {
  int listener = -1;
  int peer = -1;
  int port = 0;
  FakeControlPort() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&address), size) != 0 ||
        ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&address), &size) != 0)
      return;
    port = ntohs(address.sin_port);
  }
  ~FakeControlPort() {
    for (int fd : {peer, listener})
      if (fd >= 0)
        ::close(fd);
  }
  std::string address() const { return "127.0.0.1:" + std::to_string(port); }
  bool accept() {
    pollfd ready{listener, POLLIN, 0};
    if (::poll(&ready, 1, 5000) != 1)
      return false;
    peer = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
    return peer >= 0;
  }
  void sendFrame(const std::string &json) {
    std::string frame = std::to_string(json.size()) + ":" + json + ",";
    ASSERT_EQ(::write(peer, frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
  }
};

// What would act on a terminal or reorder its text: ESC, CSI as one byte,
// C1 in UTF-8, the bidirectional controls.
std::vector<std::string> controlsIn(const std::string &text) {
  std::vector<std::string> found;
  for (const std::string control :
       {"\x1b", "\x9b", "\xc2\x9b", "\xc2\x85", "\xe2\x80\xae", "\xe2\x81\xa6", "\xd8\x9c",
        "\xe2\x80\x8f"})
    if (text.find(control) != std::string::npos)
      found.push_back(::testing::PrintToString(control));
  return found;
}

TEST(NetworkText, NothingFromTheControlPortReachesTheLogOrTheTerminalAsAControl) {
  test_support::TempDir tmp{"zam-network-text"};
  FakeControlPort control;
  ASSERT_GT(control.port, 0);
  RunningStandIn standIn(tmp.path, {"--baresip", control.address()});
  ASSERT_TRUE(control.accept());
  // Raw bytes in the JSON strings as well as \u escapes of them.
  control.sendFrame(R"({"event":true,"type":"CALL_INCOMING","peeruri":"sip:555)"
                    "\x9b"
                    R"(31m\u009b2J\u001b]0;owned\u0007@evil","peerdisplayname":"\u202eevil"})");
  control.sendFrame(R"({"event":true,"type":"CALL_CLOSED","peeruri":"sip:)"
                    "\xe2\x80\xae"
                    R"(321@evil\u2066","param":"486 \u0085Busy\u061c\u200f )"
                    "\xc2\x9b"
                    R"(1m"})");
  control.sendFrame(R"({"response":true,"ok":false,"token":"x","data":"no\u001b[31m )"
                    "\xff"
                    R"(\u009b"})");
  const ModemStandIn &modem = *standIn.modem;
  ASSERT_TRUE(modem.waitForNote("call closed")) << readAll(modem.logPath);
  ASSERT_TRUE(waitUntil([&] { return modem.errors().find("refused") != std::string::npos; }));
  std::string log = readAll(modem.logPath);
  EXPECT_EQ(controlsIn(log), std::vector<std::string>{}) << log;
  EXPECT_EQ(controlsIn(modem.errors()), std::vector<std::string>{}) << modem.errors();
  // Shown as zam-convert shows them.
  for (const char *shown : {"sip:555\\x9b31m\\u009b2J\\x1b]0;owned\\x07@evil",
                            "sip:\\u202e321@evil\\u2066: 486 \\u0085Busy\\u061c\\u200f \\u009b1m"})
    EXPECT_NE(log.find(shown), std::string::npos) << shown << " not in\n" << log;
  EXPECT_NE(modem.errors().find("no\\x1b[31m \\xff\\u009b"), std::string::npos) << modem.errors();
}

} // namespace
