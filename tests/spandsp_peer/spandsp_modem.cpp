// A modem for the tests made of spandsp's AT interpreter: it holds a
// pseudo-terminal whose slave a COMn link in --dir names, reads the
// dialer's commands there with at_interpreter, and answers as spandsp does.
// On its standard input "ring NUMBER" (or "ring private") rings with caller
// ID as spandsp reports it once +VCID=1 has been asked. Every line it
// controls is written to --log as "<ms> ms off hook", "on hook", "answer",
// and what it received as "<ms> ms rx TEXT" per command line.
//
//   spandsp_modem --dir DIR --log FILE [--port COM1]
#include <spandsp.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <unistd.h>

namespace {

struct Peer {
  int master = -1;
  FILE *log = nullptr;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
  std::string received; // the command line being typed, for the log
};

void note(Peer &p, const std::string &text) {
  double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p.start).count();
  std::fprintf(p.log, "%.1f ms %s\n", ms, text.c_str());
  std::fflush(p.log);
}

int sendToDialer(at_state_t *, void *user, const uint8_t *buf, size_t len) {
  auto *p = static_cast<Peer *>(user);
  while (len > 0) {
    ssize_t n = ::write(p->master, buf, len);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return -1;
    buf += n;
    len -= static_cast<size_t>(n);
  }
  return 0;
}

int modemControl(at_state_t *, void *user, int op, const char *) {
  auto *p = static_cast<Peer *>(user);
  switch (op) {
  case AT_MODEM_CONTROL_OFFHOOK:
    note(*p, "off hook");
    break;
  case AT_MODEM_CONTROL_ONHOOK:
  case AT_MODEM_CONTROL_HANGUP:
    note(*p, "on hook");
    break;
  case AT_MODEM_CONTROL_ANSWER:
    note(*p, "answer");
    break;
  default:
    break;
  }
  return 0;
}

void ring(at_state_t *at, const std::string &number) {
  std::time_t now = std::time(nullptr);
  std::tm t{};
  localtime_r(&now, &t);
  char date[32], time[32];
  std::snprintf(date, sizeof date, "%02d%02d", t.tm_mon + 1, t.tm_mday);
  std::snprintf(time, sizeof time, "%02d%02d", t.tm_hour, t.tm_min);
  at_reset_call_info(at);
  at_set_call_info(at, "DATE", date);
  at_set_call_info(at, "TIME", time);
  at_set_call_info(at, "NMBR", number == "private" ? "P" : number.c_str());
  at_call_event(at, AT_CALL_EVENT_ALERTING);
}

void takeCommands(Peer &p, at_state_t *at, std::string &pending) {
  char buf[256];
  ssize_t n = ::read(0, buf, sizeof buf);
  if (n <= 0) {
    std::exit(0);
  }
  pending.append(buf, static_cast<size_t>(n));
  for (size_t end; (end = pending.find('\n')) != std::string::npos;) {
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    if (line.rfind("ring ", 0) == 0) {
      note(p, "ring " + line.substr(5));
      ring(at, line.substr(5));
    }
  }
}

void takeLine(Peer &p, at_state_t *at) {
  uint8_t buf[256];
  ssize_t n = ::read(p.master, buf, sizeof buf);
  if (n <= 0) {
    ::poll(nullptr, 0, 20); // no slave open yet
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    char c = static_cast<char>(buf[i]);
    if (c == '\r') {
      note(p, "rx " + p.received);
      p.received.clear();
    } else if (c >= 0x20 && c < 0x7F) {
      p.received += c;
    }
  }
  at_interpreter(at, reinterpret_cast<const char *>(buf), static_cast<int>(n));
}

} // namespace

int main(int argc, char **argv) {
  std::string dir, logPath, port = "COM1";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--dir")
      dir = argv[i + 1];
    else if (arg == "--log")
      logPath = argv[i + 1];
    else if (arg == "--port")
      port = argv[i + 1];
  }
  if (dir.empty() || logPath.empty()) {
    std::fputs("spandsp_modem --dir DIR --log FILE [--port COM1]\n", stderr);
    return 2;
  }
  Peer p;
  p.log = std::fopen(logPath.c_str(), "w");
  p.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (p.log == nullptr || p.master < 0 || ::grantpt(p.master) != 0 || ::unlockpt(p.master) != 0)
    return 1;
  // A slave held open keeps the master readable between the dialer's opens.
  int keep = ::open(::ptsname(p.master), O_RDWR | O_NOCTTY | O_CLOEXEC);
  (void)keep;
  at_state_t *at = at_init(nullptr, sendToDialer, &p, modemControl, &p);
  if (at == nullptr)
    return 1;
  std::filesystem::path link = std::filesystem::path(dir) / port;
  std::error_code ignored;
  std::filesystem::remove(link, ignored);
  std::filesystem::create_symlink(::ptsname(p.master), link);
  std::signal(SIGPIPE, SIG_IGN);
  std::string pending;
  for (;;) {
    pollfd fds[2] = {{0, POLLIN, 0}, {p.master, POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0 && errno != EINTR)
      return 1;
    if (fds[0].revents & (POLLIN | POLLHUP))
      takeCommands(p, at, pending);
    if (fds[1].revents & POLLIN)
      takeLine(p, at);
  }
}
