// zam-modem: a stand-in for the modem on the dialer's serial port. It makes a
// pseudo-terminal, points the COM1 (or COM2) link at it, and prints every byte
// the dialer sends, one line each, with its arrival time and the line
// settings the dialer made.
#include "platform/files/data_dir.h"
#include "platform/files/files.h"
#include "platform/serial_device/serial_termios.h"

#include <cctype>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

const char *const USAGE = "usage: zam-modem [--port COM1|COM2] [--dir DIR] [--log FILE]\n";

struct Options {
  std::string port = "COM1";
  std::string dir;
  std::string logPath;
};

// The state of one run. The start time is taken when main constructs it, so reported times count
// from there and not from the first byte.
struct StandIn {
  int master = -1;
  int slave = -1; // held, so the master never sees the line hang up
  std::string slavePath;
  std::string linkPath;
  FILE *log = nullptr;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// Carries a stop from the signal handler to listen(): [0] is the read end it polls, [1] the write
// end.
int signalPipe[2] = {-1, -1};

// Only async-signal-safe work happens here: one byte into the pipe, with errno put back so the
// interrupted code still sees its own value.
void onSignal(int) {
  int saved = errno;
  char byte = 1;
  [[maybe_unused]] ssize_t ignored = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

// Gives nullopt for an unknown option, a bad port or an option whose value is missing; main then
// prints the usage. The port is upper-cased first, so "com2" passes as COM2.
std::optional<Options> parseOptions(int argc, char **argv) {
  Options o;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    bool hasValue = i + 1 < argc;
    if (arg == "--port" && hasValue) {
      o.port = argv[++i];
      for (char &c : o.port)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (o.port != "COM1" && o.port != "COM2")
        return std::nullopt;
    } else if (arg == "--dir" && hasValue) {
      o.dir = argv[++i];
    } else if (arg == "--log" && hasValue) {
      o.logPath = argv[++i];
    } else {
      return std::nullopt;
    }
  }
  // Later code joins names straight onto dir, so "/tmp/x" becomes "/tmp/x/". An empty dir stays
  // empty, because main reads that as "use the data directory".
  if (!o.dir.empty() && o.dir.back() != '/')
    o.dir += '/';
  return o;
}

// Flushes after each line, so someone following the output or the log sees a byte as soon as it is
// reported.
void emit(const StandIn &s, const std::string &line) {
  std::fputs(line.c_str(), stdout);
  std::fflush(stdout);
  if (s.log != nullptr) {
    std::fputs(line.c_str(), s.log);
    std::fflush(s.log);
  }
}

// Opens the master, then its own descriptor on the slave. O_NOCTTY keeps either from becoming this
// process's controlling terminal. False leaves errno for main's message.
bool openPty(StandIn &s) {
  s.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.master < 0 || ::grantpt(s.master) != 0 || ::unlockpt(s.master) != 0)
    return false;
  char name[128];
  if (::ptsname_r(s.master, name, sizeof name) != 0)
    return false;
  s.slavePath = name;
  s.slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (s.slave < 0)
    return false;
  // Until the dialer sets its own, no echo and no translation.
  termios t{};
  if (::tcgetattr(s.slave, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(s.slave, TCSANOW, &t);
  }
  // Reached even when the raw settings could not be applied; only a failure to open counts as
  // failure.
  return true;
}

// Points the link at the pty, replacing an older link but never a file.
bool makeLink(StandIn &s, const Options &o) {
  s.linkPath = o.dir + o.port;
  struct stat st {};
  // lstat looks at the link itself and not at what it points to, so a link left dangling by an
  // earlier run is still recognised and replaced. A missing name passes too.
  if (::lstat(s.linkPath.c_str(), &st) == 0 && !S_ISLNK(st.st_mode)) {
    std::fprintf(stderr, "zam-modem: %s exists and is not a link; left alone\n",
                 s.linkPath.c_str());
    return false;
  }
  // The new link is built under a temporary name and renamed over the old one, so the port name
  // never goes missing in between. It sits in the same directory because rename cannot cross file
  // systems.
  std::string temporary = o.dir + "." + o.port + ".zam-modem." + std::to_string(::getpid());
  ::unlink(temporary.c_str());
  if (::symlink(s.slavePath.c_str(), temporary.c_str()) != 0 ||
      ::rename(temporary.c_str(), s.linkPath.c_str()) != 0) {
    std::fprintf(stderr, "zam-modem: cannot link %s: %s\n", s.linkPath.c_str(),
                 std::strerror(errno));
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

// Removes the link only while it is still ours.
void removeLink(const StandIn &s) {
  char target[4096];
  // readlink adds no terminating NUL, so the target is built from the returned length. Another
  // instance may have repointed the link since; its target then differs and the link stays.
  ssize_t n = ::readlink(s.linkPath.c_str(), target, sizeof target - 1);
  if (n > 0 && std::string(target, static_cast<std::size_t>(n)) == s.slavePath)
    ::unlink(s.linkPath.c_str());
}

// The byte as the report shows it: CR and LF by name, 0x41 as 'A', 0x1B as 0x1B. Space counts as
// printable; 0x7F and everything above it come out in hex.
std::string printable(std::uint8_t byte) {
  char text[8];
  if (byte == '\r')
    return "CR";
  if (byte == '\n')
    return "LF";
  if (byte >= 0x20 && byte < 0x7F)
    std::snprintf(text, sizeof text, "'%c'", byte);
  else
    std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// Settings belong to the terminal and not to a descriptor, so our own slave descriptor shows what
// the dialer set. On failure the text still has two fields, as the normal form does.
std::string lineSettings(const StandIn &s) {
  termios t{};
  if (::tcgetattr(s.slave, &t) != 0)
    return "? ???";
  platform::LineFrame f = platform::frameOf(t);
  char text[48];
  std::snprintf(text, sizeof text, "%u %d%c%d", platform::rateOfSpeedCode(cfgetospeed(&t)),
                f.dataBits, static_cast<char>(f.parity), f.stopBits);
  return text;
}

// Time and settings are taken once per read, so all bytes of one read share them. An elapsed
// 1234567 microseconds prints as "1234.567 ms".
void report(const StandIn &s, const std::uint8_t *bytes, std::size_t count) {
  auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - s.start);
  std::string settings = lineSettings(s);
  for (std::size_t i = 0; i < count; ++i) {
    char line[96];
    std::snprintf(line, sizeof line, "%lld.%03lld ms %s %s\n",
                  static_cast<long long>(elapsed.count() / 1000),
                  static_cast<long long>(elapsed.count() % 1000), settings.c_str(),
                  printable(bytes[i]).c_str());
    emit(s, line);
  }
}

// Reports what the dialer has already sent and nobody has read yet.
void reportPending(StandIn &s) {
  for (;;) {
    // The zero timeout makes this a check and not a wait. It comes before each read because the
    // master is a blocking descriptor, and a read with nothing there would hang the shutdown.
    pollfd ready{s.master, POLLIN, 0};
    int n = ::poll(&ready, 1, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0 || (ready.revents & POLLIN) == 0)
      return;
    std::uint8_t buffer[512];
    ssize_t got = ::read(s.master, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0)
      return;
    report(s, buffer, static_cast<std::size_t>(got));
  }
}

// Reads until a signal asks to stop.
void listen(StandIn &s) {
  for (;;) {
    // Waits without a timeout on both the dialer's bytes and the signal pipe, so a stop is noticed
    // even when the line is silent.
    pollfd fds[2] = {{s.master, POLLIN, 0}, {signalPipe[0], POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      std::perror("zam-modem: poll");
      return;
    }
    if (fds[1].revents & POLLIN) {
      // Bytes that came with the stop are still the dialer's.
      reportPending(s);
      return;
    }
    if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) == 0)
      continue;
    std::uint8_t buffer[512];
    ssize_t n = ::read(s.master, buffer, sizeof buffer);
    if (n > 0) {
      report(s, buffer, static_cast<std::size_t>(n));
    } else if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
      continue;
    } else {
      // No slave open (EIO): wait for the next one rather than spin.
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }
}

// The pipe is made before the handlers are installed, as they write to it. Non-blocking, so a full
// pipe cannot stall a handler.
bool catchSignals() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  ::sigaction(SIGINT, &sa, nullptr);
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGHUP, &sa, nullptr);
  // With SIGPIPE ignored, a closed standard output makes writes fail instead of ending the
  // process, so main still gets to remove the link.
  std::signal(SIGPIPE, SIG_IGN);
  return true;
}

} // namespace

// Exits with 2 for a wrong command line, 1 when setup fails and 0 after a stop by signal.
int main(int argc, char **argv) {
  std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::fputs(USAGE, stderr);
    return 2;
  }
  // Without --dir the link goes where the dialer looks for it.
  if (options->dir.empty()) {
    const platform::DataDirectory &home = platform::dataDirectory();
    if (!home.ok) {
      std::fprintf(stderr, "zam-modem: %s\n", home.error.c_str());
      return 1;
    }
    options->dir = home.path;
  }
  StandIn s;
  if (!options->logPath.empty()) {
    s.log = std::fopen(options->logPath.c_str(), "w");
    if (s.log == nullptr) {
      std::fprintf(stderr, "zam-modem: cannot write %s: %s\n", options->logPath.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  // Signals come first: a stop that arrives before listen() leaves its byte in the pipe, and
  // listen() then returns at once, so the link is still removed. The link is made last, when the
  // pty behind it is ready.
  if (!catchSignals() || !openPty(s)) {
    std::fprintf(stderr, "zam-modem: no pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  if (!makeLink(s, *options))
    return 1;
  // The "#" sets the opening and closing lines apart from byte lines, which start with a time.
  emit(s, "# " + options->port + " " + s.linkPath + " -> " + s.slavePath + "\n");
  listen(s);
  removeLink(s);
  emit(s, "# end\n");
  if (s.log != nullptr)
    std::fclose(s.log);
  return 0;
}
