// Signals while the terminal is ours. Every signal whose default action ends
// the process, and the stop, put the terminal back from the handler itself,
// with a restore string prepared beforehand and tcsetattr (both
// async-signal-safe), then take their default action, so a crash still dumps
// core where the system makes one. The crash signals run on an alternate
// stack, so that a stack overflow restores too. Resize and continue only
// reach the main loop, through a self-pipe. While the program holds unsaved
// work, the first SIGTERM or SIGHUP restores the terminal and goes to the
// main loop too, so that the program can keep its work before it ends by
// that signal. A write past the file-size limit (RLIMIT_FSIZE) raises
// SIGXFSZ in the writer itself: that one is let go, so the write fails with
// EFBIG like a full disk and the save that made it fails whole.
#include "platform/terminal/tty_backend.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <linux/kd.h>
#include <span>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform::tty {
namespace {

constexpr char EVENT_RESIZED = 'W';
constexpr char EVENT_RESUMED = 'T';
constexpr char EVENT_CONTINUED = 'C';
constexpr char EVENT_HELD = 'H';
constexpr std::size_t RESTORE_CAPACITY = 1024;
// Ours whatever the caller had set, unless it ignored them (nohup).
constexpr int ALWAYS_TAKEN[] = {SIGTERM, SIGHUP, SIGINT};
// The other signals that end the process by default (the real-time ones as
// well): taken only where that default is in force, so a handler the caller
// set (a profiler's SIGPROF) keeps working and an ignored one stays ignored.
// SIGXFSZ is among them, with a handler of its own (onFileSizeLimit).
constexpr int ENDING[] = {SIGQUIT, SIGUSR1, SIGUSR2, SIGPIPE, SIGALRM, SIGVTALRM,
                          SIGPROF, SIGXCPU, SIGIO,   SIGPWR,  SIGSTKFLT};
// Faults and aborts: on the alternate stack. A handler that was there before
// (a sanitizer's report) runs after the restore.
constexpr int CRASHES[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGTRAP, SIGSYS};
// The ones that re-occur when the handler returns, at the faulting place.
constexpr int FAULTS[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE};
// Room for the restore, and for a sanitizer's report chained after it
// where the sanitizer set no stack of its own.
constexpr std::size_t ALT_STACK_SIZE = 256 * 1024;

struct RestoreBuffer {
  std::array<char, RESTORE_CAPACITY> bytes{};
  std::size_t size = 0;
  int inFd = 0;
  int outFd = 1;
  termios saved{};
};

// The one state kept per process on purpose, apart from the TtyContext: the
// handlers reach it at any moment of the run, from any thread.
struct SignalState {
  int pipeRead = -1;
  int pipeWrite = -1;
  bool installed = false;
  // By signal number: what was there before, and whether we replaced it.
  std::array<struct sigaction, NSIG> previous{};
  std::array<bool, NSIG> taken{};
  alignas(16) std::array<char, ALT_STACK_SIZE> altStack{};
  bool altStackOurs = false;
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
bool isHoldable(int sig) {
  return sig == SIGTERM || sig == SIGHUP;
}

// Kept past the session's end while work is registered: the held signals,
// and SIGXFSZ, since keeping the work writes a file.
bool keptForTheWork(int sig) {
  return isHoldable(sig) || sig == SIGXFSZ;
}

bool holdBack(int sig) {
  SignalState &s = signals();
  if (!isHoldable(sig) || !s.holdFatal.load())
    return false;
  int none = 0;
  if (s.held.compare_exchange_strong(none, sig))
    return true;
  // A hang-up comes twice (the kernel's, then the shell's passed on to its
  // jobs): the same SIGHUP again is the same request. Anything else while
  // the work is being kept means "now".
  return sig == SIGHUP && none == SIGHUP;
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

bool isOneOf(int sig, std::span<const int> list) {
  return std::find(list.begin(), list.end(), sig) != list.end();
}

void runPrevious(const struct sigaction &before, int sig, siginfo_t *info, void *context) {
  if (before.sa_flags & SA_SIGINFO)
    before.sa_sigaction(sig, info, context);
  else
    before.sa_handler(sig);
}

void onCrash(int sig, siginfo_t *info, void *context) {
  int savedErrno = errno;
  restoreTerminal(false);
  signals().armed.store(false);
  const struct sigaction &before = signals().previous[static_cast<std::size_t>(sig)];
  ::sigaction(sig, &before, nullptr);
  if (before.sa_handler != SIG_DFL && before.sa_handler != SIG_IGN) {
    runPrevious(before, sig, info, context);
    errno = savedErrno;
    return;
  }
  // A fault the processor raised happens again on return, now with the
  // default action: the core shows where. One that was sent is sent again.
  if (info != nullptr && info->si_code > 0 && isOneOf(sig, FAULTS)) {
    errno = savedErrno;
    return;
  }
  takeDefaultAction(sig);
  errno = savedErrno;
}

// SIGXFSZ from our own write (the kernel sends it as if we had): the write
// returns EFBIG. One sent from elsewhere ends the program as the others do.
void onFileSizeLimit(int sig, siginfo_t *info, void *) {
  if (info != nullptr && info->si_code == SI_USER && info->si_pid == ::getpid())
    return;
  onFatal(sig);
}

void installOne(int sig, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

void installCrashHandler(int sig) {
  struct sigaction action {};
  action.sa_sigaction = onCrash;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_SIGINFO | SA_ONSTACK | SA_RESTART;
  ::sigaction(sig, &action, nullptr);
}

// A stack overflow leaves no room on the stack for the handler. An
// alternate stack already there (a sanitizer's) serves as well.
void setUpAltStack(SignalState &s) {
  stack_t current{};
  if (::sigaltstack(nullptr, &current) != 0 || !(current.ss_flags & SS_DISABLE))
    return;
  stack_t ours{};
  ours.ss_sp = s.altStack.data();
  ours.ss_size = s.altStack.size();
  s.altStackOurs = ::sigaltstack(&ours, nullptr) == 0;
}

void removeAltStack(SignalState &s) {
  if (!s.altStackOurs)
    return;
  stack_t off{};
  off.ss_flags = SS_DISABLE;
  ::sigaltstack(&off, nullptr);
  s.altStackOurs = false;
}

void onStop(int sig) {
  int savedErrno = errno;
  SignalState &s = signals();
  bool wasArmed = s.armed.load();
  s.stops.fetch_add(1);
  restoreTerminal(false);
  takeDefaultAction(sig); // stops here until SIGCONT
  installOne(SIGTSTP, onStop);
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
  // Takes sig with `install`, keeping what was there for the removal, unless
  // `keep` says the caller's setting stays.
  auto take = [&s](int sig, auto keep, auto install) {
    auto k = static_cast<std::size_t>(sig);
    if (s.taken[k]) { // kept from the session before: `previous` is still the caller's
      install(sig);
      return;
    }
    if (::sigaction(sig, nullptr, &s.previous[k]) != 0 || keep(s.previous[k].sa_handler))
      return;
    install(sig);
    s.taken[k] = true;
  };
  auto ignored = [](auto h) { return h == SIG_IGN; };
  auto notDefault = [](auto h) { return h != SIG_DFL; };
  auto never = [](auto) { return false; };
  auto fatal = [](int sig) { installOne(sig, onFatal); };
  for (int sig : ALWAYS_TAKEN)
    take(sig, ignored, fatal);
  for (int sig : ENDING)
    take(sig, notDefault, fatal);
  take(SIGXFSZ, notDefault, [](int sig) {
    struct sigaction action {};
    action.sa_sigaction = onFileSizeLimit;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO | SA_RESTART;
    ::sigaction(sig, &action, nullptr);
  });
  for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig)
    take(sig, notDefault, fatal);
  setUpAltStack(s);
  for (int sig : CRASHES)
    take(sig, ignored, installCrashHandler);
  take(SIGTSTP, never, [](int sig) { installOne(sig, onStop); });
  take(SIGCONT, never, [](int sig) { installOne(sig, onContinue); });
  take(SIGWINCH, never, [](int sig) { installOne(sig, onResize); });
  s.installed = true;
}

void removeSignalHandlers() {
  SignalState &s = signals();
  if (!s.installed)
    return;
  for (std::size_t k = 0; k < s.taken.size(); ++k) {
    // While unsaved work is registered, SIGTERM and SIGHUP stay held even
    // after the session ends (a hang-up brings a SIGHUP just after the
    // terminal fails), so they cannot end the program before it keeps the
    // work; nor can SIGXFSZ while it writes it.
    if (s.unsavedWork && keptForTheWork(static_cast<int>(k)))
      continue;
    if (s.taken[k])
      ::sigaction(static_cast<int>(k), &s.previous[k], nullptr);
    s.taken[k] = false;
  }
  removeAltStack(s);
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

// The session is over and no work is held any more: SIGTERM, SIGHUP and
// SIGXFSZ get back what the caller had.
void giveBackHoldableSignals() {
  SignalState &s = signals();
  for (int sig : {SIGTERM, SIGHUP, SIGXFSZ}) {
    auto k = static_cast<std::size_t>(sig);
    if (s.taken[k])
      ::sigaction(sig, &s.previous[k], nullptr);
    s.taken[k] = false;
  }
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
  if (!s.unsavedWork && !s.installed)
    tty::giveBackHoldableSignals();
}

void endByHeldSignal() {
  int sig = tty::heldSignal();
  if (sig == 0)
    return;
  tty::takeDefaultAction(sig);
}

} // namespace platform
