#include "tests/pty_harness/harness.h"
#include "tests/support/caller_environment.h"

#include "tests/support/vterm_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <deque>
#include <map>
#include <stdexcept>

namespace e2e {

using Clock = std::chrono::steady_clock;

namespace {

// Answers held back by TerminalAnswers::delay.
struct DelayedAnswer {
  // The delay is fixed for a session, so answers are queued in the order they fall due and the
  // front one is the earliest.
  Clock::time_point due;
  std::string bytes;
};

// Follows the program's output byte by byte to spot the control sequences
// libvterm drops or folds together (kitty keyboard, DECSCUSR 0, private
// modes), even when a read splits them.
struct SequenceScanner {
  // Escape means an ESC was just seen, Csi that "ESC [" was. The state outlives a read, so a
  // sequence may be cut at any byte.
  enum class State { Ground, Escape, Csi } state = State::Ground;
  std::string body; // parameters and intermediates of the CSI being read
};

// Long enough for any sequence we look at; longer ones are only skipped.
constexpr size_t kMaxCsiBody = 64;

} // namespace

// Owns the descriptors, the child process and all that was learned about the terminal. The
// terminal's callbacks hold a reference to this object, so it must stay at one address; PtyProgram
// moves the pointer to it instead.
struct ProgramSession {
  std::unique_ptr<test_vterm::Terminal> terminal;
  int masterFd = -1;
  int slaveFd = -1; // kept open: termios stays readable and output never ends in EIO
  pid_t pid = -1;
  // Once set, the child has been reaped and pid must not be waited for again.
  std::optional<ExitStatus> exit;
  // Set at EOF, on a read or write error that is not a retry, and by hangUp; after that nothing is
  // read or written.
  bool masterGone = false;

  TerminalAnswers answers;
  bool droppingAnswers = false; // while the preload is fed
  std::string answerBuffer;     // the terminal's replies to the bytes being fed
  std::deque<DelayedAnswer> delayedAnswers;
  std::string toProgram; // keys and due answers, in order

  std::string outputLog;
  Clock::time_point lastOutput = Clock::now();

  CursorState cursorProps;
  bool altScreen = false;
  bool altScreenEver = false;
  int bells = 0;
  std::string title;
  // In force while kittyStack is empty; otherwise the stack's last entry counts.
  int kittyBaseFlags = 0;
  std::vector<int> kittyStack;
  SequenceScanner scanner;
  std::optional<int> lastCursorStyle;
  std::map<int, bool> privateModes;
  std::vector<std::string> scrolledOff;
  // Taken before the fork, so it shows the pty as the program found it.
  termios startTermios{};

  ProgramSession() = default;
  ProgramSession(const ProgramSession &) = delete;
  ProgramSession &operator=(const ProgramSession &) = delete;
  ~ProgramSession();
};

namespace {

// Reads errno, so it has to come right after the failed call.
[[noreturn]] void throwErrno(const std::string &what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

// rgb is written only for a direct colour: red 0x12, green 0x34 and blue 0x56 give 0x123456. In
// the other cases the caller's value stays as it was.
int colourOf(const VTermColor &colour, bool isDefault, std::uint32_t &rgb) {
  if (isDefault)
    return kDefaultColour;
  if (VTERM_COLOR_IS_INDEXED(&colour))
    return colour.indexed.idx;
  rgb = (std::uint32_t{colour.rgb.red} << 16) | (std::uint32_t{colour.rgb.green} << 8) |
        colour.rgb.blue;
  return kDirectColour;
}

// --- The terminal's events ---------------------------------------------------

// What the terminal does besides its cells, kept in the session.
test_vterm::Events sessionEvents(ProgramSession &s) {
  test_vterm::Events events;
  // Runs inside terminal->feed. Replies to the preload are dropped because the program did not ask
  // for them.
  events.answer = [&s](std::string_view bytes) {
    if (!s.droppingAnswers)
      s.answerBuffer.append(bytes);
  };
  events.property = [&s](VTermProp prop, const VTermValue &val) {
    switch (prop) {
    case VTERM_PROP_CURSORVISIBLE:
      s.cursorProps.visible = val.boolean != 0;
      break;
    case VTERM_PROP_CURSORBLINK:
      s.cursorProps.blinking = val.boolean != 0;
      break;
    case VTERM_PROP_CURSORSHAPE:
      // Any shape other than underline or left bar counts as a block.
      s.cursorProps.shape = val.number == VTERM_PROP_CURSORSHAPE_UNDERLINE  ? CursorShape::Underline
                            : val.number == VTERM_PROP_CURSORSHAPE_BAR_LEFT ? CursorShape::Bar
                                                                            : CursorShape::Block;
      break;
    case VTERM_PROP_ALTSCREEN:
      s.altScreen = val.boolean != 0;
      // Stays true after the program has left the alternate screen again.
      s.altScreenEver = s.altScreenEver || s.altScreen;
      break;
    case VTERM_PROP_TITLE:
      s.title = val.string ? val.string : "";
      break;
    default:
      break;
    }
  };
  events.bell = [&s] { ++s.bells; };
  events.scrolledOff = [&s](std::string line) { s.scrolledOff.push_back(std::move(line)); };
  return events;
}

int kittyCurrentFlags(const ProgramSession &s) {
  return s.kittyStack.empty() ? s.kittyBaseFlags : s.kittyStack.back();
}

// --- Answers -----------------------------------------------------------------

// Whether an answer the terminal produced is one the options let through.
bool answerWanted(const TerminalAnswers &answers, std::string_view sequence) {
  // What is not a CSI sequence passes whatever the options say. Among CSI answers the last byte
  // decides: R ends a cursor position report, c a device attributes reply.
  if (sequence.size() < 3 || sequence[0] != '\x1b' || sequence[1] != '[')
    return true;
  switch (sequence.back()) {
  case 'R':
    return answers.cursorPosition;
  case 'c':
    return answers.deviceAttributes;
  default:
    return true;
  }
}

// Splits the terminal's answers into control sequences, drops the unwanted
// ones and queues the rest for the program (now or after the delay).
void takeAnswers(ProgramSession &s) {
  // Collects copies, since the pieces below are views into answerBuffer, which is cleared after
  // the loop.
  std::string kept;
  std::string_view all = s.answerBuffer;
  size_t i = 0;
  while (i < all.size()) {
    size_t end = i + 1;
    // A CSI ends at its first byte from 0x40 to 0x7E. "ESC[5;3R" followed by "ESC[?1;2c" is thus
    // cut into pieces of 6 and 7 bytes, and either can be dropped alone.
    if (all[i] == '\x1b' && end < all.size() && all[end] == '[') {
      ++end;
      while (end < all.size() && !(all[end] >= 0x40 && all[end] <= 0x7E))
        ++end;
      // Steps past the final byte, but stays within the buffer when the sequence has none.
      end = std::min(end + 1, all.size());
    } else {
      // Anything else runs up to the next ESC. A string reply that closes with "ESC \" therefore
      // makes two pieces, and both pass answerWanted.
      while (end < all.size() && all[end] != '\x1b')
        ++end;
    }
    auto sequence = all.substr(i, end - i);
    if (answerWanted(s.answers, sequence))
      kept += sequence;
    i = end;
  }
  s.answerBuffer.clear();
  if (kept.empty())
    return;
  // With a delay the answers of one feedTerminal call wait together under a single due time;
  // without one they go behind the keys already queued.
  if (s.answers.delay.count() > 0)
    s.delayedAnswers.push_back({Clock::now() + s.answers.delay, std::move(kept)});
  else
    s.toProgram += kept;
}

// libvterm 0.1 knows no kitty keyboard protocol (and drops CSI < u and
// CSI = u unseen), so a kitty-capable terminal is emulated here: query, push,
// pop and set of the flag stack.
void onKittySequence(ProgramSession &s, char leader, const std::vector<long> &args) {
  // A terminal without the protocol stays silent: queries get no answer and the flags stay 0.
  if (!s.answers.kittyKeyboard)
    return;
  // A parameter that is absent or was left empty (-1) takes the fallback.
  auto arg = [&](size_t i, long fallback) {
    return i < args.size() && args[i] >= 0 ? args[i] : fallback;
  };
  switch (leader) {
  case '?':
    s.answerBuffer += "\x1b[?" + std::to_string(kittyCurrentFlags(s)) + "u";
    break;
  case '>':
    s.kittyStack.push_back(static_cast<int>(arg(0, 0)));
    break;
  case '<': {
    // At least one entry is popped, but no more than there are: "CSI < 5 u" on a stack of two
    // removes both, and on an empty stack nothing happens.
    auto n = std::min<long>(std::max<long>(arg(0, 1), 1), static_cast<long>(s.kittyStack.size()));
    s.kittyStack.resize(s.kittyStack.size() - static_cast<size_t>(n));
    break;
  }
  case '=': {
    // Changes the entry in force in place, so the stack's depth stays the same.
    int &flags = s.kittyStack.empty() ? s.kittyBaseFlags : s.kittyStack.back();
    int value = static_cast<int>(arg(0, 0));
    long mode = arg(1, 1);
    // Mode 2 adds bits, mode 3 removes them, any other replaces. Flags 5 with value 2 become 7 in
    // mode 2; flags 7 with value 2 become 5 in mode 3.
    flags = mode == 2 ? (flags | value) : mode == 3 ? (flags & ~value) : value;
    break;
  }
  default:
    break;
  }
}

// Numeric parameters of a CSI body; -1 where one is missing.
std::vector<long> csiParameters(std::string_view params) {
  // "4;;7" gives 4, -1, 7 and an empty body gives a single -1. The result thus holds at least one
  // value, which onCsiSequence relies on when it takes element 0.
  std::vector<long> values;
  long value = -1;
  for (char c : params) {
    if (c >= '0' && c <= '9') {
      value = (value < 0 ? 0 : value) * 10 + (c - '0');
      // Capping after each digit keeps a long run of digits from overflowing.
      value = std::min(value, 99999L);
    } else if (c == ';' || c == ':') {
      values.push_back(value);
      value = -1;
    }
  }
  values.push_back(value);
  return values;
}

// A complete CSI sequence: true when it is one that must be handled between
// the bytes before and after it (its answer has its place in the stream).
bool onCsiSequence(ProgramSession &s, std::string_view body, char final) {
  // The four private leaders <, =, > and ? are neighbours in ASCII, so one range test finds them;
  // 0 means there is none.
  char leader = !body.empty() && body[0] >= '<' && body[0] <= '?' ? body[0] : 0;
  auto params = body.substr(leader ? 1 : 0);
  // For "2 q" the body is "2 ", which splits into the parameter "2" and the intermediate " ".
  // Without an intermediate the position is npos, and the substr below keeps the whole text.
  size_t intermediates = params.find_first_of(" !\"#$%&'()*+,-./");
  auto intermediate =
      intermediates == std::string_view::npos ? std::string_view{} : params.substr(intermediates);
  params = params.substr(0, intermediates);
  // The leader is required because a plain CSI u restores the cursor and has nothing to do with
  // the keyboard.
  if (final == 'u' && leader && intermediate.empty()) {
    onKittySequence(s, leader, csiParameters(params));
    return true;
  }
  if (final == 'q' && !leader && intermediate == " ") {
    // A missing parameter is recorded as 0, so "CSI SP q" and "CSI 0 SP q" look the same to a
    // test.
    s.lastCursorStyle = std::max(csiParameters(params)[0], 0L);
  } else if ((final == 'h' || final == 'l') && leader == '?' && intermediate.empty()) {
    // One sequence can name several modes: "CSI ? 1049 ; 25 h" sets both to true, and the same
    // with l sets both to false.
    for (long mode : csiParameters(params))
      if (mode >= 0)
        s.privateModes[static_cast<int>(mode)] = final == 'h';
  }
  return false;
}

// Advances the scanner by one byte; true when a sequence needing its place
// in the stream has just ended.
bool scanByte(ProgramSession &s, char c) {
  auto &scan = s.scanner;
  using State = SequenceScanner::State;
  switch (scan.state) {
  case State::Ground:
    if (c == '\x1b')
      scan.state = State::Escape;
    return false;
  case State::Escape:
    // A second ESC starts over, and any byte but [ ends the attempt.
    scan.state = c == '[' ? State::Csi : c == '\x1b' ? State::Escape : State::Ground;
    // Cleared on the way in, so parameters of an abandoned CSI cannot leak into the next one.
    scan.body.clear();
    return false;
  case State::Csi:
    if (c >= 0x40 && c <= 0x7E) {
      scan.state = State::Ground;
      return onCsiSequence(s, scan.body, c);
    }
    // An ESC in the middle abandons this sequence and begins another.
    if (c == '\x1b')
      scan.state = State::Escape;
    else if (c == 0x18 || c == 0x1A) // CAN, SUB
      scan.state = State::Ground;
    else if (c >= 0x20 && scan.body.size() < kMaxCsiBody)
      scan.body += c;
    return false;
  }
  return false;
}

void feedTerminal(ProgramSession &s, std::string_view bytes) {
  // The log keeps the raw bytes, including those the terminal ignores.
  s.outputLog.append(bytes);
  s.lastOutput = Clock::now();
  // Counts the bytes already handed to the terminal. In a chunk of 10 with a kitty sequence ending
  // at index 5, the loop feeds 6 bytes and the call after it the other 4.
  size_t fed = 0;
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (!scanByte(s, bytes[i]))
      continue;
    // The terminal answers in stream order: what came before first.
    s.terminal->feed(bytes.substr(fed, i + 1 - fed));
    fed = i + 1;
  }
  s.terminal->feed(bytes.substr(fed));
  takeAnswers(s);
}

void releaseDueAnswers(ProgramSession &s, Clock::time_point now) {
  // Stops at the first answer not yet due; those behind it are due no earlier.
  while (!s.delayedAnswers.empty() && s.delayedAnswers.front().due <= now) {
    s.toProgram += s.delayedAnswers.front().bytes;
    s.delayedAnswers.pop_front();
  }
}

// Reads what the program wrote; false when nothing was there.
bool readOutput(ProgramSession &s) {
  std::array<char, 65536> buffer;
  bool got = false;
  // The master is non-blocking, so this drains all that is waiting and stops at EAGAIN. After a
  // hang-up the loop is not entered and the closed descriptor is not touched.
  while (!s.masterGone) {
    ssize_t n = ::read(s.masterFd, buffer.data(), buffer.size());
    if (n > 0) {
      feedTerminal(s, std::string_view(buffer.data(), static_cast<size_t>(n)));
      got = true;
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      break;
    // EOF or EIO: no slave side left, nothing more will come.
    s.masterGone = true;
  }
  return got;
}

void writeInput(ProgramSession &s) {
  while (!s.toProgram.empty() && !s.masterGone) {
    ssize_t n = ::write(s.masterFd, s.toProgram.data(), s.toProgram.size());
    if (n > 0) {
      // The kernel may take just part of the input; the rest stays queued in order.
      s.toProgram.erase(0, static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    // The program is not reading fast enough. The remainder waits for a later round, where
    // pumpOnce polls for POLLOUT.
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
      return;
    s.masterGone = true; // EIO: the terminal is gone, the input with it
  }
  // Input left here would keep waitForQuiet from ever seeing an idle session.
  if (s.masterGone)
    s.toProgram.clear();
}

void reap(ProgramSession &s) {
  // A second waitpid after the child was reaped would fail and overwrite the known status with the
  // unknown one.
  if (s.pid <= 0 || s.exit)
    return;
  int status = 0;
  pid_t r;
  do
    r = ::waitpid(s.pid, &status, WNOHANG);
  while (r < 0 && errno == EINTR);
  // A result of 0 means the child still runs, and exit stays empty. An exit with code 3 becomes
  // {true, 3, 0}, a death by SIGKILL {false, 0, 9}.
  if (r == s.pid) {
    if (WIFEXITED(status))
      s.exit = ExitStatus{true, WEXITSTATUS(status), 0};
    else if (WIFSIGNALED(status))
      s.exit = ExitStatus{false, 0, WTERMSIG(status)};
  } else if (r < 0) {
    s.exit = ExitStatus{false, -1, 0}; // reaped elsewhere (ECHILD): status unknown
  }
}

// One round: waits for output, room for input or the next delayed answer,
// until `deadline`. True when output arrived.
bool pumpOnce(ProgramSession &s, Clock::time_point deadline) {
  auto now = Clock::now();
  // Whatever can go out is sent before waiting, since the program may need it to produce output.
  releaseDueAnswers(s, now);
  writeInput(s);
  auto until = deadline;
  // Wakes in time to send the next delayed answer even when the deadline is further off.
  if (!s.delayedAnswers.empty())
    until = std::min(until, s.delayedAnswers.front().due);
  // Rounded up, because 0.4 ms cut down to a timeout of 0 would make callers spin until the
  // deadline. A deadline already past gives 0, and poll still looks once.
  auto wait = std::chrono::ceil<Milliseconds>(std::max(until - now, Clock::duration::zero()));

  pollfd fd{s.masterFd, 0, 0};
  // POLLOUT is asked for only with input waiting; a pty is usually writable, and poll would return
  // at once each time.
  if (!s.masterGone)
    fd.events = static_cast<short>(POLLIN | (s.toProgram.empty() ? 0 : POLLOUT));
  // With the master gone there is nothing to watch, and poll on no descriptors merely sleeps out
  // the time.
  int ready = ::poll(&fd, s.masterGone ? 0 : 1, static_cast<int>(wait.count()));
  if (ready < 0 && errno != EINTR)
    throwErrno("poll on the pty");
  bool got = false;
  if (ready > 0 && (fd.revents & (POLLIN | POLLHUP | POLLERR)))
    got = readOutput(s);
  // Answers made by the output just read leave in this same round.
  releaseDueAnswers(s, Clock::now());
  writeInput(s);
  return got;
}

std::string findInPath(const std::string &name, const std::vector<std::string> &env) {
  // A name with a slash is taken as a path and not searched for, as execve would take it.
  if (name.find('/') != std::string::npos)
    return name;
  std::string path = "/usr/local/bin:/usr/bin:/bin";
  // The child's environment is searched, so a PATH set by the test decides.
  for (const auto &entry : env)
    if (entry.starts_with("PATH="))
      path = entry.substr(5);
  size_t start = 0;
  // The <= lets a trailing colon count: "/bin:" yields "/bin" and then an empty entry, which means
  // the current directory.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos)
      end = path.size();
    std::string dir = path.substr(start, end - start);
    std::string candidate = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(candidate.c_str(), X_OK) == 0)
      return candidate;
    start = end + 1;
  }
  throw std::runtime_error("program not found in PATH: " + name);
}

// "NAME=value" replaces an entry, while a bare "NAME" just removes it.
void setEnvironmentEntry(std::vector<std::string> &env, const std::string &entry) {
  std::string name = entry.substr(0, entry.find('='));
  // The '=' must follow the name directly, so removing LINES leaves an entry such as LINES_MAX=1
  // alone.
  std::erase_if(env, [&](const std::string &e) {
    return e.size() > name.size() && e.starts_with(name) && e[name.size()] == '=';
  });
  if (entry.find('=') != std::string::npos)
    env.push_back(entry);
}

std::vector<std::string> childEnvironment(const ProgramOptions &options) {
  std::vector<std::string> env;
  // The terminal the tests happen to run in (tmux, screen, its colour mode,
  // its locale) stays out.
  for (char **e = environ; e && *e; ++e)
    if (!test_support::isCallerTerminalEntry(*e))
      env.emplace_back(*e);
  // These would override what the pty and TERM say, move the programs'
  // files out of their private directory, or bring in the colour mode
  // (NO_COLOR) or the home country numbers are read in (ZAM_COUNTRY,
  // LC_TELEPHONE) of the terminal the tests happen to run in.
  for (const char *name : {"COLUMNS", "LINES", "TERMCAP", "ZAM_HOME", "XDG_DATA_HOME", "NO_COLOR",
                           "ZAM_COUNTRY", "LC_TELEPHONE"})
    setEnvironmentEntry(env, name);
  setEnvironmentEntry(env, "TERM=xterm-256color");
  setEnvironmentEntry(env, "LANG=C.UTF-8");
  // The terminal's 16 named colours, which the tests read as palette 0-15.
  setEnvironmentEntry(env, "ZAM_PALETTE=terminal");
  for (const auto &entry : options.environment)
    setEnvironmentEntry(env, entry);
  return env;
}

// The pointers lead into the strings themselves, so the vector must outlive them unchanged. execve
// needs the null at the end.
std::vector<char *> pointersTo(std::vector<std::string> &strings) {
  std::vector<char *> pointers;
  for (auto &s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

void setWindowSize(int fd, int rows, int cols) {
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  if (::ioctl(fd, TIOCSWINSZ, &size) < 0)
    throwErrno("TIOCSWINSZ");
}

void openPty(ProgramSession &s, int rows, int cols) {
  s.masterFd = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.masterFd < 0)
    throwErrno("posix_openpt");
  // The slave side cannot be opened until both calls have succeeded.
  if (::grantpt(s.masterFd) < 0 || ::unlockpt(s.masterFd) < 0)
    throwErrno("grantpt/unlockpt");
  std::array<char, 128> name{};
  if (::ptsname_r(s.masterFd, name.data(), name.size()) != 0)
    throwErrno("ptsname_r");
  // O_NOCTTY: the harness itself must never take the pty as its terminal.
  s.slaveFd = ::open(name.data(), O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (s.slaveFd < 0)
    throwErrno(std::string("open ") + name.data());
  // Without O_NONBLOCK the loops in readOutput and writeInput would hang where they now stop at
  // EAGAIN.
  int flags = ::fcntl(s.masterFd, F_GETFL);
  if (flags < 0 || ::fcntl(s.masterFd, F_SETFL, flags | O_NONBLOCK) < 0)
    throwErrno("fcntl O_NONBLOCK");
  // Set before the fork, so the program finds the right size at its first look.
  setWindowSize(s.masterFd, rows, cols);
  if (::tcgetattr(s.slaveFd, &s.startTermios) < 0)
    throwErrno("tcgetattr");
}

// Why the child could not start, sent through the close-on-exec pipe.
struct ChildFailure {
  int step; // index into kChildSteps
  int error;
};
// The order must match the numbers passed to fail in execChild.
constexpr const char *kChildSteps[] = {"setsid", "TIOCSCTTY", "dup2", "chdir", "execve"};

// Runs in the forked child: only async-signal-safe calls until execve.
[[noreturn]] void execChild(const ProgramSession &s, const char *path, char *const argv[],
                            char *const envp[], const char *workingDirectory, int reportFd) {
  struct sigaction dflt {};
  dflt.sa_handler = SIG_DFL;
  for (int sig = 1; sig < NSIG; ++sig)
    if (sig != SIGKILL && sig != SIGSTOP)
      ::sigaction(sig, &dflt, nullptr); // ignored signals would survive execve
  // The signal mask survives execve as well, so signals blocked in the harness would stay blocked
  // in the program.
  sigset_t none;
  sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);

  auto fail = [&](int step) {
    // errno is saved before write can change it. The child then leaves by _exit, which runs no
    // exit handlers and flushes no stdio buffers copied from the harness.
    ChildFailure failure{step, errno};
    ssize_t ignored = ::write(reportFd, &failure, sizeof failure);
    (void)ignored;
    ::_exit(127);
  };
  // Must come first: only a session leader can take a controlling terminal. It also makes the
  // child's pid its group id, which the kills in ~ProgramSession depend on.
  if (::setsid() < 0)
    fail(0);
  if (::ioctl(s.slaveFd, TIOCSCTTY, 0) < 0)
    fail(1);
  // The copies made by dup2 do not carry close-on-exec, so standard input, output and error stay
  // open in the program.
  for (int fd = 0; fd < 3; ++fd)
    if (::dup2(s.slaveFd, fd) < 0)
      fail(2);
  // Nothing else of the harness's (a test's modem pty, say) may stay open in
  // the program. Older kernels lack the flag; the fds then stay inherited.
  ::close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
  // The descriptors above were marked rather than closed, so reportFd still works for a failure
  // here or in execve.
  if (workingDirectory && ::chdir(workingDirectory) < 0)
    fail(3);
  ::execve(path, argv, envp);
  // Reached only when execve failed, since it does not return otherwise.
  fail(4);
  ::_exit(127);
}

void spawn(ProgramSession &s, const ProgramOptions &options) {
  // All strings and pointer arrays are built before the fork, because the child must not allocate
  // memory.
  auto env = childEnvironment(options);
  std::string path = findInPath(options.path, env);
  // The program sees its name as the test gave it, not the path found for it.
  std::vector<std::string> argStrings{options.path};
  argStrings.insert(argStrings.end(), options.args.begin(), options.args.end());
  auto argv = pointersTo(argStrings);
  auto envp = pointersTo(env);
  const char *dir = options.workingDirectory.empty() ? nullptr : options.workingDirectory.c_str();

  int report[2];
  // Close-on-exec turns the pipe into a signal of success: execve closes the write end and the
  // parent reads 0 bytes, while a failure sends a whole ChildFailure.
  if (::pipe2(report, O_CLOEXEC) < 0)
    throwErrno("pipe2");
  pid_t pid = ::fork();
  if (pid < 0) {
    // Closing the pipe could change errno before throwErrno reads it.
    int saved = errno;
    ::close(report[0]);
    ::close(report[1]);
    errno = saved;
    throwErrno("fork");
  }
  if (pid == 0)
    execChild(s, path.c_str(), argv.data(), envp.data(), dir, report[1]);
  // The parent's own write end is closed next; left open, it would keep the read below from ever
  // seeing the end of the pipe.
  s.pid = pid;
  ::close(report[1]);
  ChildFailure failure{};
  ssize_t n;
  do
    n = ::read(report[0], &failure, sizeof failure);
  while (n < 0 && errno == EINTR);
  ::close(report[0]);
  if (n == static_cast<ssize_t>(sizeof failure)) {
    int status;
    // The child is about to leave by _exit, so this wait is short and leaves no zombie.
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // The pid is free for reuse now, and the destructor must not signal it.
    s.pid = -1;
    throw std::runtime_error(std::string("starting ") + path + ": " + kChildSteps[failure.step] +
                             ": " + std::strerror(failure.error));
  }
}

void makeTerminal(ProgramSession &s, int rows, int cols) {
  s.terminal = std::make_unique<test_vterm::Terminal>(rows, cols, sessionEvents(s), true);
}

// Being a template, it takes const and non-const programs alike. The session comes back modifiable
// either way, as a const unique_ptr does not make its target const.
template <typename Program> auto &sessionOf(Program &p) {
  if (!p.session)
    throw std::logic_error("PtyProgram has no session (moved from?)");
  return *p.session;
}

VTermScreenCell rawCell(const ProgramSession &s, int row, int col) {
  return s.terminal->cell(row, col);
}

} // namespace

ProgramSession::~ProgramSession() {
  // A negative pid addresses the whole group. The second kill reaches the child even if that group
  // does not exist, and the wait collects it.
  if (pid > 0 && !exit) {
    // The program leads its own session and process group: end it all.
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
    int status;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
  } else if (pid > 0) {
    ::kill(-pid, SIGKILL); // anything it left behind in its group
  }
  if (masterFd >= 0)
    ::close(masterFd);
  if (slaveFd >= 0)
    ::close(slaveFd);
}

// These are defined here because destroying the unique_ptr needs the complete ProgramSession,
// which this file defines.
PtyProgram::PtyProgram() = default;
PtyProgram::PtyProgram(std::unique_ptr<ProgramSession> s) : session(std::move(s)) {}
PtyProgram::PtyProgram(PtyProgram &&) noexcept = default;
PtyProgram &PtyProgram::operator=(PtyProgram &&) noexcept = default;
PtyProgram::~PtyProgram() = default;

// Rows and columns count from 0, so cursor 2,0 becomes "ESC[3;1H". No line break follows the last
// line, which keeps a full screen of lines from scrolling.
std::string shellScreen(const std::vector<std::string> &lines, int cursorRow, int cursorCol) {
  std::string bytes = "\x1b[H\x1b[2J";
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0)
      bytes += "\r\n";
    bytes += lines[i];
  }
  bytes += "\x1b[" + std::to_string(cursorRow + 1) + ";" + std::to_string(cursorCol + 1) + "H";
  return bytes;
}

PtyProgram startProgram(const ProgramOptions &options) {
  if (options.rows < 1 || options.cols < 1)
    throw std::invalid_argument("terminal size must be positive");
  auto session = std::make_unique<ProgramSession>();
  auto &s = *session;
  s.answers = options.answers;
  makeTerminal(s, options.rows, options.cols);
  s.droppingAnswers = true;
  // Fed straight to the terminal, past feedTerminal: the preload is not in outputLog and the
  // scanner does not see it, though bells, title and scrolled-off lines from it do count.
  s.terminal->feed(options.preload);
  s.droppingAnswers = false;
  s.kittyStack.clear();
  s.kittyBaseFlags = 0;
  openPty(s, options.rows, options.cols);
  spawn(s, options);
  // Quiet time is measured from the program's start and not from the set-up before it.
  s.lastOutput = Clock::now();
  return PtyProgram(std::move(session));
}

// Sends at once what the kernel accepts; the rest goes out in later pumping. After a hang-up the
// keys are dropped silently.
void sendKeys(PtyProgram &p, std::string_view bytes) {
  auto &s = sessionOf(p);
  s.toProgram.append(bytes);
  writeInput(s);
}

void pump(PtyProgram &p, Milliseconds timeout) {
  auto &s = sessionOf(p);
  auto deadline = Clock::now() + timeout;
  // Ends at the first output or at the deadline. At least one round runs, so a timeout of 0 still
  // picks up what is waiting.
  while (!pumpOnce(s, deadline) && Clock::now() < deadline) {
  }
  reap(s);
}

void pumpFor(PtyProgram &p, Milliseconds span) {
  auto until = Clock::now() + span;
  // pump returns early on output, so it is repeated until the span is over.
  for (auto now = Clock::now(); now < until; now = Clock::now())
    pump(p, std::chrono::duration_cast<Milliseconds>(until - now));
}

bool waitUntil(PtyProgram &p, const std::function<bool(const PtyProgram &)> &done,
               Milliseconds timeout) {
  auto &s = sessionOf(p);
  auto deadline = Clock::now() + timeout;
  for (;;) {
    // Reaped before the test, so that `done` may ask for the exit status.
    reap(s);
    if (done(p))
      return true;
    // Checked after `done`, so output from the last round still counts. A timeout of 0 tests the
    // present state without pumping.
    if (Clock::now() >= deadline)
      return false;
    pumpOnce(s, deadline);
  }
}

bool waitForText(PtyProgram &p, int row, std::string_view text, Milliseconds timeout) {
  return waitUntil(
      p, [&](const PtyProgram &q) { return rowText(q, row).find(text) != std::string::npos; },
      timeout);
}

bool waitForTextAnywhere(PtyProgram &p, std::string_view text, Milliseconds timeout) {
  // Rows are searched one by one; text that wraps onto a second row is not found.
  return waitUntil(
      p,
      [&](const PtyProgram &q) {
        for (int r = 0; r < rows(q); ++r)
          if (rowText(q, r).find(text) != std::string::npos)
            return true;
        return false;
      },
      timeout);
}

bool waitForQuiet(PtyProgram &p, Milliseconds quiet, Milliseconds timeout) {
  auto &s = sessionOf(p);
  auto deadline = Clock::now() + timeout;
  for (;;) {
    auto now = Clock::now();
    // Keys or answers still on their way could cause new output, so silence does not count until
    // they are gone.
    bool idle = s.toProgram.empty() && s.delayedAnswers.empty();
    // Quiet is measured from the last output, even if that came before this call.
    if (idle && now - s.lastOutput >= quiet)
      return true;
    if (now >= deadline)
      return false;
    // When idle, wakes just as the quiet span would be complete; new output moves that moment
    // back.
    pumpOnce(s, idle ? std::min(deadline, s.lastOutput + quiet) : deadline);
  }
}

std::optional<ExitStatus> waitForExit(PtyProgram &p, Milliseconds timeout) {
  auto &s = sessionOf(p);
  auto deadline = Clock::now() + timeout;
  // The exit itself makes no pty event, so look at the child between
  // short rounds.
  constexpr Milliseconds kExitPoll{5};
  for (;;) {
    reap(s);
    if (s.exit) {
      readOutput(s); // a read on the master flushes what the kernel still holds
      return s.exit;
    }
    auto now = Clock::now();
    // Tested after reap, so an exit at the last moment is still reported.
    if (now >= deadline)
      return std::nullopt;
    pumpOnce(s, std::min(deadline, now + kExitPoll));
  }
}

void resize(PtyProgram &p, int newRows, int newCols) {
  if (newRows < 1 || newCols < 1)
    throw std::invalid_argument("terminal size must be positive");
  auto &s = sessionOf(p);
  // hangUp has closed the master by then, and no size could be set.
  if (s.masterGone)
    throw std::logic_error("resize after hang-up");
  // The terminal first, so the program's redraw lands on the new size.
  s.terminal->resize(newRows, newCols);
  // On a change of size the kernel sends SIGWINCH to the foreground process group.
  setWindowSize(s.masterFd, newRows, newCols);
}

void hangUp(PtyProgram &p) {
  auto &s = sessionOf(p);
  if (s.masterFd < 0)
    return;
  readOutput(s); // keep what was written before the line dropped
  ::close(s.masterFd);
  // With -1 the destructor does not close the number again, and a second hangUp returns at once.
  s.masterFd = -1;
  s.masterGone = true;
  s.toProgram.clear();
}

pid_t childPid(const PtyProgram &p) {
  return sessionOf(p).pid;
}

// Goes by the last reap, which pump, waitUntil and waitForExit do but waitForQuiet does not, so an
// exit can go unnoticed until one of them runs.
bool isRunning(const PtyProgram &p) {
  const auto &s = sessionOf(p);
  return s.pid > 0 && !s.exit;
}

std::optional<ExitStatus> exitStatus(const PtyProgram &p) {
  return sessionOf(p).exit;
}

int rows(const PtyProgram &p) {
  return sessionOf(p).terminal->rows();
}

int cols(const PtyProgram &p) {
  return sessionOf(p).terminal->cols();
}

// `count` is in cells, not bytes, so the text can be longer than `count`.
std::string textAt(const PtyProgram &p, int row, int col, int count) {
  const auto &s = sessionOf(p);
  std::string text;
  for (int c = col; c < col + count; ++c)
    text += test_vterm::cellText(rawCell(s, row, c));
  return text;
}

std::string rowText(const PtyProgram &p, int row) {
  return sessionOf(p).terminal->rowText(row);
}

ScreenCell cellAt(const PtyProgram &p, int row, int col) {
  auto raw = rawCell(sessionOf(p), row, col);
  ScreenCell cell;
  cell.text = test_vterm::cellText(raw);
  // Width 0 marks the right half of a wide character, whose text is in the cell before it.
  cell.width = test_vterm::isWideContinuation(raw) ? 0 : raw.width;
  // fgRgb and bgRgb mean something only when the colour is kDirectColour.
  cell.fg = colourOf(raw.fg, VTERM_COLOR_IS_DEFAULT_FG(&raw.fg), cell.fgRgb);
  cell.bg = colourOf(raw.bg, VTERM_COLOR_IS_DEFAULT_BG(&raw.bg), cell.bgRgb);
  cell.bold = raw.attrs.bold;
  // Single, double and curly underlines all count as underlined.
  cell.underline = raw.attrs.underline != VTERM_UNDERLINE_OFF;
  cell.italic = raw.attrs.italic;
  cell.blink = raw.attrs.blink;
  cell.reverse = raw.attrs.reverse;
  return cell;
}

CursorState cursor(const PtyProgram &p) {
  const auto &s = sessionOf(p);
  CursorState state = s.cursorProps;
  // Property events bring shape, blinking and visibility; the position is asked of the terminal at
  // each call.
  VTermPos pos = s.terminal->cursor();
  state.row = pos.row;
  state.col = pos.col;
  return state;
}

// Oldest line first, as they left the top of the screen.
std::vector<std::string> scrollback(const PtyProgram &p) {
  return sessionOf(p).scrolledOff;
}

std::string screenDump(const PtyProgram &p) {
  auto cur = cursor(p);
  std::string dump = "screen " + std::to_string(rows(p)) + "x" + std::to_string(cols(p)) +
                     ", cursor " + std::to_string(cur.row) + "," + std::to_string(cur.col) +
                     (cur.visible ? " visible" : " hidden") + "\n";
  for (int r = 0; r < rows(p); ++r) {
    std::string number = std::to_string(r);
    // Row numbers are right-aligned to three places, so row 7 prints as "  7|". The min keeps the
    // unsigned subtraction from wrapping at four digits.
    dump += std::string(3 - std::min<size_t>(3, number.size()), ' ') + number + "|" +
            rowText(p, r) + "\n";
  }
  return dump;
}

bool altScreenActive(const PtyProgram &p) {
  return sessionOf(p).altScreen;
}
bool altScreenEverUsed(const PtyProgram &p) {
  return sessionOf(p).altScreenEver;
}
int bellCount(const PtyProgram &p) {
  return sessionOf(p).bells;
}
std::string windowTitle(const PtyProgram &p) {
  return sessionOf(p).title;
}
int kittyFlags(const PtyProgram &p) {
  return kittyCurrentFlags(sessionOf(p));
}
int kittyStackDepth(const PtyProgram &p) {
  return static_cast<int>(sessionOf(p).kittyStack.size());
}

std::optional<int> lastCursorStyleRequest(const PtyProgram &p) {
  return sessionOf(p).lastCursorStyle;
}

// Empty when the program has not touched the mode, which differs from false, where it switched the
// mode off.
std::optional<bool> privateMode(const PtyProgram &p, int mode) {
  const auto &modes = sessionOf(p).privateModes;
  auto it = modes.find(mode);
  return it == modes.end() ? std::nullopt : std::optional<bool>(it->second);
}

// A view into the growing log; further pumping may move the buffer, so copy what must last.
std::string_view output(const PtyProgram &p) {
  return sessionOf(p).outputLog;
}

termios termiosNow(const PtyProgram &p) {
  termios now{};
  if (::tcgetattr(sessionOf(p).slaveFd, &now) < 0)
    throwErrno("tcgetattr");
  return now;
}

termios termiosAtStart(const PtyProgram &p) {
  return sessionOf(p).startTermios;
}

// Compared field by field, because a comparison of raw memory would also take in padding.
bool sameTermios(const termios &a, const termios &b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::equal(std::begin(a.c_cc), std::end(a.c_cc), b.c_cc) &&
         cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

namespace keys {

std::string xterm(Key key, int modifiers) {
  // Letter-final keys (CSI 1;m X when modified) and tilde keys (CSI n;m ~).
  struct Form {
    Key key;
    char final; // 0: tilde form
    int number; // tilde form's number
    bool ss3;   // unmodified form is SS3 X (F1-F4)
  };
  static constexpr Form kForms[] = {
      {Key::Up, 'A', 0, false},     {Key::Down, 'B', 0, false}, {Key::Right, 'C', 0, false},
      {Key::Left, 'D', 0, false},   {Key::Home, 'H', 0, false}, {Key::End, 'F', 0, false},
      {Key::Insert, 0, 2, false},   {Key::Delete, 0, 3, false}, {Key::PageUp, 0, 5, false},
      {Key::PageDown, 0, 6, false}, {Key::F1, 'P', 0, true},    {Key::F2, 'Q', 0, true},
      {Key::F3, 'R', 0, true},      {Key::F4, 'S', 0, true},    {Key::F5, 0, 15, false},
      {Key::F6, 0, 17, false},      {Key::F7, 0, 18, false},    {Key::F8, 0, 19, false},
      {Key::F9, 0, 20, false},      {Key::F10, 0, 21, false},   {Key::F11, 0, 23, false},
      {Key::F12, 0, 24, false},
  };
  // The result is used without a check, so each Key needs a row in kForms.
  const auto *form = std::find_if(std::begin(kForms), std::end(kForms),
                                  [&](const Form &f) { return f.key == key; });
  // xterm sends the modifier bits plus 1: with modifiers 4, Up becomes "ESC[1;5A" and F5
  // "ESC[15;5~".
  std::string modifier = modifiers ? ";" + std::to_string(1 + modifiers) : "";
  if (form->final == 0)
    return "\x1b[" + std::to_string(form->number) + modifier + "~";
  if (!modifiers)
    return std::string(form->ss3 ? "\x1bO" : "\x1b[") + form->final;
  return "\x1b[1" + modifier + form->final;
}

std::string ctrl(char letter) {
  // Masking '?' would give 0x1F, while terminals send DEL for Ctrl+?.
  if (letter == '?')
    return "\x7f";
  // Keeps the low five bits, so 'c' and 'C' both give 3 and '[' gives ESC.
  return std::string(1, static_cast<char>(letter & 0x1F));
}

std::string alt(std::string_view character) {
  return "\x1b" + std::string(character);
}

} // namespace keys

} // namespace e2e
