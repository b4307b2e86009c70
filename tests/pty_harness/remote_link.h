#pragma once
// A serial device served on 127.0.0.1 by ser2net and reached through a local
// pty that socat makes and links where the dialer looks (its COM1): the path a
// modem on another machine takes, with both ends on this one.
#include "tests/support/temp_dir.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

// The full path of an installed program, or "" when there is none. The sbin
// directories are searched too: Debian puts ser2net in /usr/sbin, which an
// ordinary user's PATH often lacks.
inline std::string installedProgram(const std::string &name) {
  std::vector<std::string> dirs;
  if (const char *path = std::getenv("PATH")) {
    std::stringstream list(path);
    std::string dir;
    while (std::getline(list, dir, ':'))
      if (!dir.empty())
        dirs.push_back(dir);
  }
  for (const char *dir : {"/usr/local/sbin", "/usr/sbin", "/sbin"})
    dirs.emplace_back(dir);
  for (const auto &dir : dirs) {
    std::string candidate = dir + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return "";
}

// A TCP port of 127.0.0.1 that nothing listens on just now (0 when none).
inline int freeLoopbackPort() {
  int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (s < 0)
    return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t length = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &length) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// Whether something listens on 127.0.0.1:port (read from /proc, so the check
// opens no connection of its own for ser2net to serve).
inline bool listeningOnLoopback(int port) {
  std::ifstream table("/proc/net/tcp");
  std::string line;
  char wanted[32];
  std::snprintf(wanted, sizeof wanted, "0100007F:%04X", port);
  std::getline(table, line); // the heading
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string slot, local, remote, state;
    fields >> slot >> local >> remote >> state;
    if (local == wanted && state == "0A")
      return true;
  }
  return false;
}

// Runs argv with standard input from /dev/null and both outputs into logPath;
// the child dies with the test, so an aborted run leaves nothing behind.
inline pid_t spawnLogged(const std::vector<std::string> &argv, const std::string &logPath) {
  pid_t pid = ::fork();
  if (pid != 0)
    return pid;
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  int null = ::open("/dev/null", O_RDONLY);
  int log = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
  if (null < 0 || log < 0)
    ::_exit(126);
  ::dup2(null, 0);
  ::dup2(log, 1);
  ::dup2(log, 2);
  ::close_range(3, ~0U, 0);
  std::vector<char *> args;
  for (const auto &a : argv)
    args.push_back(const_cast<char *>(a.c_str()));
  args.push_back(nullptr);
  ::execv(args[0], args.data());
  ::_exit(127);
}

// Ends a child: SIGTERM, then SIGKILL when it lingers; always reaped.
inline void endChild(pid_t &pid) {
  if (pid <= 0)
    return;
  ::kill(pid, SIGTERM);
  int status;
  for (int i = 0; i < 200; ++i) {
    if (::waitpid(pid, &status, WNOHANG) != 0) {
      pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ::kill(pid, SIGKILL);
  ::waitpid(pid, &status, 0);
  pid = -1;
}

// Whether the child has ended (reaping it if so).
inline bool childEnded(pid_t &pid) {
  if (pid <= 0)
    return true;
  int status;
  if (::waitpid(pid, &status, WNOHANG) == 0)
    return false;
  pid = -1;
  return true;
}

struct RemoteSerialLink {
  test_support::TempDir work{"zamlink"}; // ser2net's config, both logs
  std::string ser2netPath = installedProgram("ser2net");
  std::string socatPath = installedProgram("socat");
  pid_t ser2net = -1;
  pid_t socat = -1;
  int port = 0;
  std::string failure; // why the link does not stand, "" when it does

  // Serves `device` (a tty; the far modem) with ser2net on a free port at
  // `line` (speed, parity, bits, stop bits as ser2net writes them), then
  // links `localLink` to socat's pty connected to it.
  RemoteSerialLink(const std::string &device, const std::string &localLink,
                   const std::string &line = "2400n81") {
    if (ser2netPath.empty() || socatPath.empty()) {
      failure = "ser2net or socat is not installed";
      return;
    }
    // Another program may take the port between the look and ser2net's
    // bind, so a few tries.
    for (int attempt = 0; attempt < 3 && !startSer2net(device, line); ++attempt)
      endChild(ser2net);
    if (ser2net <= 0) {
      failure = "ser2net did not listen on 127.0.0.1:" + std::to_string(port) + "\n" +
                work.readFile("ser2net.log");
      return;
    }
    startSocat(localLink);
  }
  RemoteSerialLink(const RemoteSerialLink &) = delete;
  RemoteSerialLink &operator=(const RemoteSerialLink &) = delete;
  ~RemoteSerialLink() {
    endChild(socat);
    endChild(ser2net);
  }

  bool ready() const { return failure.empty(); }
  std::string logs() const {
    return failure + "\n--- ser2net:\n" + work.readFile("ser2net.log") + "--- socat:\n" +
           work.readFile("socat.log");
  }

  // The far end goes away at once, as a host or network failing would.
  void dropFarEnd() {
    if (ser2net > 0) {
      ::kill(ser2net, SIGKILL);
      int status;
      ::waitpid(ser2net, &status, 0);
      ser2net = -1;
    }
  }

  // Waits for socat to end (it does once the far end has gone).
  bool waitForLocalEnd(std::chrono::milliseconds timeout = std::chrono::milliseconds(5000)) {
    auto until = std::chrono::steady_clock::now() + timeout;
    while (!childEnded(socat)) {
      if (std::chrono::steady_clock::now() >= until)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
  }

private:
  bool startSer2net(const std::string &device, const std::string &line) {
    port = freeLoopbackPort();
    if (port == 0)
      return false;
    // "local": a pty has no modem control lines to wait for.
    work.writeFile("ser2net.yaml", "%YAML 1.1\n---\n"
                                   "connection: &modem\n"
                                   "    accepter: tcp,127.0.0.1," +
                                       std::to_string(port) +
                                       "\n"
                                       "    connector: serialdev," +
                                       device + "," + line + ",local\n");
    // -n: stay in the foreground; -d: its messages to standard output.
    ser2net = spawnLogged({ser2netPath, "-n", "-d", "-c", work.file("ser2net.yaml")},
                          work.file("ser2net.log"));
    // A bad configuration leaves ser2net running without listening.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      if (childEnded(ser2net))
        return false;
      if (listeningOnLoopback(port))
        return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  void startSocat(const std::string &localLink) {
    socat = spawnLogged({socatPath, "-d", "-d", "pty,link=" + localLink + ",raw,echo=0",
                         "tcp:127.0.0.1:" + std::to_string(port)},
                        work.file("socat.log"));
    // Ready once the link stands and the connection is made.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < until) {
      if (childEnded(socat)) {
        failure = "socat ended before the link stood";
        return;
      }
      if (std::filesystem::is_symlink(localLink) &&
          work.readFile("socat.log").find("starting data transfer loop") != std::string::npos)
        return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    failure = "socat did not connect to ser2net";
  }
};
