// zam-modem: the modem on the other end of the dialer's serial port. It makes
// a pseudo-terminal, points the COM1 (or COM2...) link at it, prints every
// byte the dialer sends with its arrival time and the line settings, reads
// the commands as a modem does, and places the call through a dial command
// or baresip when told to. It rings the dialer when told on its standard
// input, or when baresip has an incoming call.
#include "platform/files/data_dir.h"
#include "base/shown_safely.h"
#include "directory/home_country.h"
#include "modem/baresip_phone.h"
#include "modem/command_line.h"
#include "modem/command_mode.h"
#include "modem/dial_command_phone.h"
#include "modem/host_processes.h"
#include "modem/modem_line.h"
#include "modem/ringer.h"
#include "modem/tcp_control_link.h"
#include "modem/watch_loop.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace modem;

const char CHILD_ENDED = 'c';
const char STOP = 's';
// A dialer's last bytes can reach the master just after its close.
const int LAST_BYTES_MS = 20;

int signalPipe[2] = {-1, -1};

void onSignal(int signal) {
  int saved = errno;
  char byte = signal == SIGCHLD ? CHILD_ENDED : STOP;
  [[maybe_unused]] ssize_t ignored = ::write(signalPipe[1], &byte, 1);
  errno = saved;
}

bool catchSignals() {
  if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
    return false;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // Every signal that would end it ends it the orderly way: the call hung up,
  // the link taken back.
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM})
    ::sigaction(s, &sa, nullptr);
  sa.sa_flags = SA_RESTART | SA_NOCLDSTOP;
  ::sigaction(SIGCHLD, &sa, nullptr);
  std::signal(SIGPIPE, SIG_IGN);
  // Run as a background job (`zam-modem ... &`), a read of the terminal would
  // stop the whole stand-in; ignored, the read fails with EIO instead and the
  // ring commands are simply not read.
  std::signal(SIGTTIN, SIG_IGN);
  return true;
}

struct StandIn {
  ModemLine line;
  FILE *log = nullptr;
  CommandMode modem; // the command reader, the call, the ringer, the answers
  HostProcesses processes;
  std::unique_ptr<TcpControlLink> controlLink; // baresip's, when it is used
  std::vector<std::unique_ptr<Phone>> phones;
  bool inputOpen = true; // standard input, where the ring commands come
  std::string inputLine;
  bool stopping = false; // a signal asked to end
  // Bytes for the dialer that the line could not take (nobody reads it).
  bool lineFull = false;
  std::uint64_t droppedBytes = 0;
};

void emit(FILE *log, const std::string &text) {
  std::fputs(text.c_str(), stdout);
  std::fflush(stdout);
  if (log != nullptr) {
    std::fputs(text.c_str(), log);
    std::fflush(log);
  }
}

void complain(const std::string &text) { std::fputs(text.c_str(), stderr); }

void takeBytes(StandIn &s, const std::uint8_t *bytes, long count) {
  for (long i = 0; i < count; ++i) {
    emit(s.log, byteReport(s.line, bytes[i]));
    takeByte(s.modem, bytes[i]);
  }
}

// Takes what the dialer has sent and nobody has read yet, waiting up to
// `waitMs` for the first of it.
void takePending(StandIn &s, int waitMs) {
  for (;;) {
    pollfd ready{s.line.master, POLLIN, 0};
    int n = ::poll(&ready, 1, waitMs);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0 || (ready.revents & POLLIN) == 0)
      return;
    std::uint8_t buffer[512];
    long got = readLine(s.line, buffer, sizeof buffer);
    if (got <= 0)
      return;
    takeBytes(s, buffer, got);
    waitMs = 0;
  }
}

void childEnded(StandIn &s, pid_t pid, int status) {
  for (const std::unique_ptr<Phone> &phone : s.phones)
    phone->childEnded(pid, status);
}

// Notes a stop asked for; the children that ended go to the phones.
void takeSignals(StandIn &s) {
  char bytes[64];
  for (ssize_t n; (n = ::read(signalPipe[0], bytes, sizeof bytes)) > 0;)
    for (ssize_t i = 0; i < n; ++i)
      s.stopping = s.stopping || bytes[i] == STOP;
  reapChildren([&](pid_t pid, int status) { childEnded(s, pid, status); });
}

void takeLine(StandIn &s) {
  std::uint8_t buffer[512];
  long n = readLine(s.line, buffer, sizeof buffer);
  if (n > 0)
    takeBytes(s, buffer, n);
  else if (n < 0)
    // No slave open (EIO): wait for the next one rather than spin.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

void lineTakesAgain(StandIn &s) {
  if (!s.lineFull)
    return;
  s.lineFull = false;
  emit(s.log, "# " + std::to_string(s.droppedBytes) +
                  " bytes for the dialer dropped while the line was full\n");
  s.droppedBytes = 0;
}

// Sends to the dialer a FIFO's worth at a time with a pause between, as a
// line at speed would, so a long burst never outruns the dialer's 128-byte
// ring. The line is never waited on: what it cannot take (a dialer not
// there, or one that does not read) is dropped and counted.
void sendToDialer(StandIn &s, const std::string &bytes) {
  constexpr std::size_t FIFO_BYTES = 16;
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    if (sent > 0 && sent % FIFO_BYTES == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    std::size_t chunk = std::min(FIFO_BYTES - sent % FIFO_BYTES, bytes.size() - sent);
    ssize_t n = ::write(s.line.master, bytes.data() + sent, chunk);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    sent += static_cast<std::size_t>(n);
  }
  if (sent == bytes.size()) {
    lineTakesAgain(s);
    return;
  }
  if (!s.lineFull)
    emit(s.log, "# the line is full (the dialer does not read it): bytes for it are dropped\n");
  s.lineFull = true;
  s.droppedBytes += bytes.size() - sent;
}

void ring(StandIn &s, const Caller &caller) {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  Ringer &ringer = s.modem.ringer;
  sendToDialer(s, startCall(ringer, caller, Clock::now(), parts.tm_mon + 1, parts.tm_mday,
                            parts.tm_hour, parts.tm_min));
  std::string number = caller.withheld ? "private" : console::shownSafely(caller.number);
  emit(s.log, "# ring " + number +
                  (ringer.asked == CallerIdFormat::None ? " (no caller ID asked)" : "") + "\n");
}

void stopRinging(StandIn &s) {
  if (!isRinging(s.modem.ringer))
    return;
  stopCall(s.modem.ringer);
  emit(s.log, "# stop\n");
}

void obey(StandIn &s, std::string_view line) {
  std::optional<RingCommand> command = parseRingCommand(line);
  if (!command) {
    if (!line.empty())
      complain("zam-modem: ring NUMBER [NAME], ring private, stop or raw TEXT\n");
    return;
  }
  switch (command->kind) {
  case RingCommand::Ring:
    ring(s, command->caller);
    break;
  case RingCommand::Stop:
    stopRinging(s);
    break;
  case RingCommand::Raw:
    sendToDialer(s, command->text);
    emit(s.log, "# raw\n");
    break;
  }
}

void readCommands(StandIn &s) {
  char buffer[512];
  ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
  if (n < 0 && (errno == EINTR || errno == EAGAIN))
    return;
  if (n <= 0) {
    // No more commands (the end of the input, or a terminal that belongs to
    // the foreground job, not to us); the stand-in goes on listening.
    if (n < 0 && errno == EIO)
      emit(s.log, "# standard input is the terminal of another job: ring commands are not read\n");
    s.inputOpen = false;
    return;
  }
  for (ssize_t i = 0; i < n; ++i) {
    if (buffer[i] != '\n') {
      if (s.inputLine.size() < 4096)
        s.inputLine += buffer[i];
      continue;
    }
    obey(s, s.inputLine);
    s.inputLine.clear();
  }
}

void ringWhenDue(StandIn &s) {
  if (std::optional<std::string> next = dueRing(s.modem.ringer, Clock::now())) {
    sendToDialer(s, *next);
    emit(s.log, "# RING\n");
  }
}

// Until the next ring or the next signal to a command's group.
int pollTimeoutMs(const StandIn &s, std::optional<Clock::time_point> nextSignal) {
  std::optional<Clock::time_point> next = s.modem.ringer.nextRing;
  if (nextSignal)
    next = next ? std::min(*next, *nextSignal) : *nextSignal;
  if (!next)
    return -1;
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*next - Clock::now());
  return static_cast<int>(std::max<std::int64_t>(left.count(), 0) + 1);
}

// The stand-in's own descriptors, then each phone's.
Watches watchesOf(StandIn &s) {
  Watches all = {
      {signalPipe[0], POLLIN, [&s](short) { takeSignals(s); }},
      {s.line.master, POLLIN, [&s](short) { takeLine(s); }},
      {s.line.openWatch, POLLIN,
       [&s](short) {
         if (!lastOpenerClosed(s.line))
           return;
         takePending(s, LAST_BYTES_MS);
         // A dialer that opened the port again meanwhile goes on: what was
         // just taken may be its first bytes (a dial), not the old one's.
         lastOpenerClosed(s.line);
         if (s.line.openers == 0)
           portClosed(s.modem.session);
       }},
  };
  if (s.inputOpen)
    all.push_back({STDIN_FILENO, POLLIN, [&s](short) { readCommands(s); }});
  for (const std::unique_ptr<Phone> &phone : s.phones)
    for (Watch &watch : phone->watches())
      all.push_back(std::move(watch));
  return all;
}

// Reads until a signal asks to stop.
void listen(StandIn &s) {
  while (!s.stopping) {
    std::optional<Clock::time_point> nextSignal = signalDueGroups(s.processes, Clock::now());
    if (!waitOnWatches(watchesOf(s), pollTimeoutMs(s, nextSignal))) {
      std::perror("zam-modem: poll");
      return;
    }
    ringWhenDue(s);
  }
  // Bytes that came with the stop are still the dialer's.
  takePending(s, 0);
}

void setUpPhones(StandIn &s, const Options &o) {
  Output output{[&s](const std::string &text) { emit(s.log, text); }, complain};
  CommandMode &modem = s.modem;
  modem.session.output = output;
  modem.session.home = directory::homeCountry();
  modem.toDialer = [&s](const std::string &bytes) { sendToDialer(s, bytes); };
  sendAnswers(modem);
  if (!o.dialCommand.empty())
    s.phones.push_back(
        std::make_unique<DialCommandPhone>(s.processes, output, o.dialCommand, o.hangupCommand));
  if (!o.baresip.empty()) {
    s.controlLink = std::make_unique<TcpControlLink>(o.baresipHost, o.baresipPort);
    auto baresip = std::make_unique<BaresipPhone>(*s.controlLink, output, o.baresip, o.sipUri);
    // The softphone's incoming call rings the dialer as a line would.
    baresip->incoming = [&s](const std::string &number, const std::string &name) {
      ring(s, Caller{number.empty(), number, name});
    };
    baresip->closed = [&s] { stopRinging(s); };
    baresip->connectNow();
    s.phones.push_back(std::move(baresip));
  }
  for (const std::unique_ptr<Phone> &phone : s.phones)
    addPhone(modem.session, *phone);
}

int run(StandIn &s, Options &o) {
  // Without --dir the link goes where the dialer looks for it.
  if (o.dir.empty()) {
    const platform::DataDirectory &home = platform::dataDirectory();
    if (!home.ok) {
      std::fprintf(stderr, "zam-modem: %s\n", home.error.c_str());
      return 1;
    }
    o.dir = home.path;
  }
  if (!o.logPath.empty()) {
    s.log = std::fopen(o.logPath.c_str(), "we");
    if (s.log == nullptr) {
      std::fprintf(stderr, "zam-modem: cannot write %s: %s\n", o.logPath.c_str(),
                   std::strerror(errno));
      return 1;
    }
  }
  if (!catchSignals() || !openLine(s.line)) {
    std::fprintf(stderr, "zam-modem: no pseudo-terminal: %s\n", std::strerror(errno));
    return 1;
  }
  if (!makeLink(s.line, o.dir, o.port))
    return 1;
  emit(s.log, "# " + o.port + " " + s.line.linkPath + " -> " + s.line.slavePath + "\n");
  if (!s.line.linkTakenOver.empty())
    emit(s.log, "# it led to " + s.line.linkTakenOver +
                    " (another stand-in or socat?), and does so again at the end"
                    " while that same pty is there\n");
  setUpPhones(s, o);
  listen(s);
  endSession(s.modem.session);
  finishGroups(s.processes, [&](pid_t pid, int status) { childEnded(s, pid, status); });
  removeLink(s.line);
  if (s.lineFull)
    lineTakesAgain(s);
  emit(s.log, "# end\n");
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      std::fputs(arg == "--version" ? "zam-modem " ZAM_VERSION "\n" : USAGE, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  ParsedOptions parsed = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
  if (!parsed.error.empty()) {
    std::fprintf(stderr, "zam-modem: %s\n%s", parsed.error.c_str(), USAGE);
    return 2;
  }
  StandIn s;
  int status = run(s, parsed.options);
  if (s.log != nullptr)
    std::fclose(s.log);
  return status;
}
