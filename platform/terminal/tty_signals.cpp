// Signals while the terminal is ours. The fatal ones (SIGTERM, SIGHUP,
// SIGINT) and the stop put the terminal back from the handler itself, with a
// restore string prepared beforehand and tcsetattr (both async-signal-safe),
// then take their default action. Resize and continue only reach the main
// loop, through a self-pipe. While the program holds unsaved work, the first
// SIGTERM or SIGHUP restores the terminal and goes to the main loop too, so
// that the program can keep its work before it ends by that signal.
#include "platform/terminal/tty_backend.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform::tty {
namespace {

constexpr char EVENT_RESIZED = 'W';
constexpr char EVENT_RESUMED = 'T';
constexpr char EVENT_CONTINUED = 'C';
constexpr char EVENT_HELD = 'H';
constexpr std::size_t RESTORE_CAPACITY = 1024;
constexpr int HANDLED[] = {SIGTERM, SIGHUP, SIGINT, SIGTSTP, SIGCONT, SIGWINCH};

struct RestoreBuffer {
  std::array<char, RESTORE_CAPACITY> bytes{};
  std::size_t size = 0;
  int inFd = 0;
  int outFd = 1;
  termios saved{};
};

struct SignalState {
  int pipeRead = -1;
  int pipeWrite = -1;
  bool installed = false;
  std::array<struct sigaction, std::size(HANDLED)> previous{};
  // Two buffers: the main thread fills the one not in use, then flips.
  std::array<RestoreBuffer, 2> restore{};
  std::atomic<int> restoreIndex{0};
  std::atomic<bool> armed{false};
  std::atomic<unsigned> stops{0};
  // Main thread only: the program's question. The handlers read holdFatal.
  std::function<bool()> unsavedWork;
  std::atomic<bool> holdFatal{false};
  std::atomic<int> held{0};
  // The console keyboard's mode to put back, while the capture changed it.
  std::atomic<int> keyboardFd{-1};
  std::atomic<int> keyboardMode{0};
};

SignalState &signals() {
  static SignalState state;
  return state;
}

void notify(char event) {
  int fd = signals().pipeWrite;
  if (fd >= 0) {
    ssize_t ignored = ::write(fd, &event, 1); // a full pipe already says it
    (void)ignored;
  }
}

// Writes the restore string and puts the modes back; safe in a handler.
// After a hangup the terminal may be gone: the write must not block.
void restoreTerminal(bool mayHaveVanished) {
  SignalState &s = signals();
  if (int fd = s.keyboardFd.load(); fd >= 0)
    ::ioctl(fd, KDSKBMODE, s.keyboardMode.load());
  if (!s.armed.load())
    return;
  const RestoreBuffer &r = s.restore[static_cast<std::size_t>(s.restoreIndex.load())];
  int flags = -1;
  if (mayHaveVanished) {
    flags = ::fcntl(r.outFd, F_GETFL);
    if (flags >= 0)
      ::fcntl(r.outFd, F_SETFL, flags | O_NONBLOCK);
  }
  std::size_t done = 0;
  while (done < r.size) {
    ssize_t n = ::write(r.outFd, r.bytes.data() + done, r.size - done);
    if (n > 0)
      done += static_cast<std::size_t>(n);
    else if (!(n < 0 && errno == EINTR))
      break;
  }
  if (flags >= 0)
    ::fcntl(r.outFd, F_SETFL, flags);
  ::tcsetattr(r.inFd, TCSANOW, &r.saved);
}

void takeDefaultAction(int sig) {
  ::signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  ::raise(sig);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
}

// The first SIGTERM or SIGHUP while work is unsaved: claimed once, so that a
// second one ends the program at once.
bool holdBack(int sig) {
  SignalState &s = signals();
  if (sig == SIGINT || !s.holdFatal.load())
    return false;
  int none = 0;
  return s.held.compare_exchange_strong(none, sig);
}

void onFatal(int sig) {
  int savedErrno = errno;
  if (holdBack(sig)) {
    restoreTerminal(sig == SIGHUP);
    signals().armed.store(false);
    notify(EVENT_HELD);
    errno = savedErrno;
    return;
  }
  restoreTerminal(sig == SIGHUP);
  signals().armed.store(false);
  takeDefaultAction(sig);
  errno = savedErrno; // reached only where the default action is ignored
}

void installOne(std::size_t k, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(HANDLED[k], &action, nullptr);
}

std::size_t indexOf(int sig) {
  for (std::size_t k = 0; k < std::size(HANDLED); ++k)
    if (HANDLED[k] == sig)
      return k;
  return 0;
}

void onStop(int sig) {
  int savedErrno = errno;
  SignalState &s = signals();
  bool wasArmed = s.armed.load();
  s.stops.fetch_add(1);
  restoreTerminal(false);
  takeDefaultAction(sig); // stops here until SIGCONT
  installOne(indexOf(SIGTSTP), onStop);
  if (wasArmed)
    notify(EVENT_RESUMED);
  errno = savedErrno;
}

void onContinue(int) {
  int savedErrno = errno;
  notify(EVENT_CONTINUED);
  errno = savedErrno;
}

void onResize(int) {
  int savedErrno = errno;
  notify(EVENT_RESIZED);
  errno = savedErrno;
}

} // namespace

void installSignalHandlers() {
  SignalState &s = signals();
  if (s.installed)
    return;
  if (s.pipeRead < 0) {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
      s.pipeRead = fds[0];
      s.pipeWrite = fds[1];
    }
  }
  for (std::size_t k = 0; k < std::size(HANDLED); ++k) {
    int sig = HANDLED[k];
    ::sigaction(sig, nullptr, &s.previous[k]);
    // A fatal signal the caller ignores (nohup) stays ignored.
    bool fatal = sig == SIGTERM || sig == SIGHUP || sig == SIGINT;
    if (fatal && s.previous[k].sa_handler == SIG_IGN)
      continue;
    void (*handler)(int) = fatal            ? onFatal
                           : sig == SIGTSTP ? onStop
                           : sig == SIGCONT ? onContinue
                                            : onResize;
    installOne(k, handler);
  }
  s.installed = true;
}

void removeSignalHandlers() {
  SignalState &s = signals();
  if (!s.installed)
    return;
  for (std::size_t k = 0; k < std::size(HANDLED); ++k)
    ::sigaction(HANDLED[k], &s.previous[k], nullptr);
  s.installed = false;
  takeSignalEvents();
}

int signalPipeFd() {
  return signals().installed ? signals().pipeRead : -1;
}

SignalEvents takeSignalEvents() {
  SignalEvents events;
  int fd = signals().pipeRead;
  if (fd < 0)
    return events;
  char buf[64];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    for (ssize_t k = 0; k < n; ++k) {
      events.resized |= buf[k] == EVENT_RESIZED;
      events.resumed |= buf[k] == EVENT_RESUMED;
      events.continued |= buf[k] == EVENT_CONTINUED;
      events.held |= buf[k] == EVENT_HELD;
    }
  }
  return events;
}

void armRestore(int inFd, int outFd, const termios &saved, std::string_view restoreBytes) {
  SignalState &s = signals();
  // Only the main thread calls this; the handlers read the buffer in use,
  // which stays whole until the flip, so a signal meanwhile still restores.
  int next = 1 - s.restoreIndex.load();
  RestoreBuffer &r = s.restore[static_cast<std::size_t>(next)];
  r.size = std::min(restoreBytes.size(), r.bytes.size());
  std::memcpy(r.bytes.data(), restoreBytes.data(), r.size);
  r.inFd = inFd;
  r.outFd = outFd;
  r.saved = saved;
  s.restoreIndex.store(next);
  s.armed.store(true);
}

void disarmRestore() {
  signals().armed.store(false);
}

void armKeyboardModeRestore(int fd, int mode) {
  signals().keyboardMode.store(mode);
  signals().keyboardFd.store(fd);
}

void disarmKeyboardModeRestore() {
  signals().keyboardFd.store(-1);
}

unsigned stopGeneration() {
  return signals().stops.load();
}

void askUnsavedWork() {
  SignalState &s = signals();
  s.holdFatal.store(s.unsavedWork && s.unsavedWork());
}

void keyTakenMayChangeWork() {
  SignalState &s = signals();
  if (s.unsavedWork)
    s.holdFatal.store(true);
}

int heldSignal() {
  return signals().held.load();
}

} // namespace platform::tty

namespace platform {

void setUnsavedWorkCheck(std::function<bool()> check) {
  tty::SignalState &s = tty::signals();
  s.unsavedWork = std::move(check);
  tty::askUnsavedWork();
}

void endByHeldSignal() {
  int sig = tty::heldSignal();
  if (sig == 0)
    return;
  tty::takeDefaultAction(sig);
}

} // namespace platform
