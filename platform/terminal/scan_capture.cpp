// The raw scan-code capture. The PC took over the keyboard interrupt for it;
// a terminal gives us one of three things instead: the Linux console's raw
// keyboard mode (real make codes), kitty's report-all-keys mode (every press,
// modifiers too, as an escape code) or, elsewhere, an ordinary key with its
// modifiers, which is turned into the make codes the PC would have sent for
// that chord and handed out one per call.
#include "platform/host.h"
#include "platform/terminal/make_codes.h"
#include "platform/terminal/tty_backend.h"
#include "platform/terminal/tty_context.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <functional>
#include <linux/kd.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

// Disambiguate, report event types, report all keys as escape codes.
constexpr int KITTY_CAPTURE_FLAGS = 1 | 2 | 8;
// Codes left from a chord belong to the reads that follow it at once; a
// capture started later must not get them.
constexpr std::uint32_t CHORD_CODES_TICKS = 4;

CaptureState &captureState() {
  return tty::ttyContext().capture;
}

struct Turn {
  bool inputReady = false;
  bool resumed = false; // stopped and continued: the capture's mode is gone
};

// One round of what every wait does (signals, tick hooks, the frame), then a
// sleep until the terminal has bytes, a signal comes, a hook is due or the
// deadline passes.
// A stop is seen here only once the session has taken the terminal back
// (the resume is in the pipe before the program runs on), so the capture's
// mode goes on over the session's own.
Turn waitTurn(unsigned &generation, std::optional<std::int64_t> deadlineNs) {
  Turn turn;
  unsigned stops = tty::stopGeneration();
  if (tty::signalPipeFd() >= 0)
    tty::handleSignalEvents(tty::takeSignalEvents());
  if (stops != generation) {
    generation = stops;
    turn.resumed = true;
    return turn;
  }
  tty::runTickHooks();
  tty::serveWakeSources();
  tty::presentBeforeWait();
  if (!tty::sessionLive())
    return turn;
  std::optional<std::int64_t> wake = tty::earliest(deadlineNs, tty::nextTickHookNs());
  turn.inputReady = tty::sleepUntil(wake, true).terminalReady;
  return turn;
}

// Appends what the terminal sent; false when it has gone (then hung up).
bool readRaw(std::string &into) {
  char buf[256];
  ssize_t n = ::read(tty::inputFd(), buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
    return true;
  if (n <= 0) {
    tty::hangUp();
    return false;
  }
  into.append(buf, static_cast<std::size_t>(n));
  return true;
}

// The wait both raw captures share: what the terminal sends goes into
// `pending` and to `take`, which uses what it can and gives the make code or
// 0; after a stop `resume` puts the capture's mode back. 0 when the terminal
// has gone. `generation` is taken before the mode went on.
int readMakeCode(unsigned generation, std::string &pending, const std::function<void()> &resume,
                 const std::function<int(std::string &)> &take) {
  for (;;) {
    Turn turn = waitTurn(generation, std::nullopt);
    if (!tty::sessionLive())
      return 0;
    if (turn.resumed) {
      resume();
      continue;
    }
    if (!turn.inputReady)
      continue;
    if (!readRaw(pending))
      return 0;
    if (int code = take(pending))
      return code;
  }
}

std::optional<int> consoleKeyboardMode() {
  int mode = 0;
  if (::ioctl(tty::inputFd(), KDGKBMODE, &mode) != 0)
    return std::nullopt;
  return mode;
}

// The Linux console in raw mode: its bytes are the keyboard's own. -1 when
// the keyboard cannot be switched (then another way is taken).
int captureOnConsole(int savedMode) {
  int fd = tty::inputFd();
  tty::readArrivedInput(); // what came before is typed input, not scan codes
  // Taken before the switch: a stop from here on switches it again.
  unsigned generation = tty::stopGeneration();
  tty::armKeyboardModeRestore(fd, savedMode);
  if (::ioctl(fd, KDSKBMODE, K_RAW) != 0) {
    tty::disarmKeyboardModeRestore();
    return -1;
  }
  std::string pending;
  int result = readMakeCode(
      generation, pending, [fd] { ::ioctl(fd, KDSKBMODE, K_RAW); }, // the stop put the mode back
      [](std::string &bytes) {
        int code = 0;
        for (char b : bytes)
          if (auto make = rawConsoleMakeCode(static_cast<std::uint8_t>(b))) {
            code = *make;
            break;
          }
        bytes.clear();
        return code;
      });
  // What else came in raw mode (the releases) is scan codes, not characters.
  if (tty::sessionLive())
    ::tcflush(fd, TCIFLUSH);
  ::ioctl(fd, KDSKBMODE, savedMode);
  tty::disarmKeyboardModeRestore();
  return result;
}

// kitty with every key reported: the first press (or repeat) of a key.
int captureWithKitty() {
  tty::readArrivedInput();
  // Taken before the push: a stop from here on pushes it again.
  unsigned generation = tty::stopGeneration();
  tty::pushCaptureKeys(KITTY_CAPTURE_FLAGS);
  std::string pending;
  int result = readMakeCode(
      generation, pending,
      [&pending] {
        pending.clear();
        tty::pushCaptureKeys(KITTY_CAPTURE_FLAGS);
      },
      [](std::string &bytes) {
        int code = 0;
        std::size_t pos = 0;
        while (pos < bytes.size() && code == 0) {
          KittyStep step = scanKittyEvent(std::string_view(bytes).substr(pos));
          if (step.used == 0)
            break;
          pos += step.used;
          if (step.makeCode)
            code = *step.makeCode;
        }
        bytes.erase(0, pos);
        return code;
      });
  tty::popCaptureKeys();
  // What came after the press (its release, a key typed on) is typed input.
  if (!pending.empty() && tty::sessionLive())
    tty::feedInput(pending);
  return result;
}

// Elsewhere: the next key typed, as the chord of make codes the PC sends.
// Keys already queued are the capture's too: the caller took the key that
// began it, and whatever came in while it beeped at a refused key was typed
// for it. Left in the queue they would wait unseen behind a capture that
// waits for keys.
int captureChord() {
  CaptureState &c = captureState();
  tty::readArrivedInput();
  tty::TerminalInput &in = tty::terminalInput();
  unsigned generation = tty::stopGeneration();
  for (;;) {
    if (!tty::sessionLive())
      return 0;
    while (!in.keys.empty()) {
      tty::TypedKey k = in.keys.front();
      in.keys.pop_front();
      std::vector<std::uint8_t> codes = chordMakeCodes(k.code, k.held);
      if (codes.empty())
        continue; // no key of the PC keyboard: wait for one
      c.chordCodes.assign(codes.begin() + 1, codes.end());
      c.chordTick = tickCount();
      return codes.front();
    }
    std::optional<std::int64_t> deadline;
    if (hasPendingBytes(in.decoder))
      deadline = in.lastByteNs + tty::ESCAPE_TIMEOUT_NS; // a lone ESC is Esc then
    waitTurn(generation, deadline);
    tty::readArrivedInput();
  }
}

} // namespace

int captureScanCode() {
  if (!tty::sessionLive())
    return 0;
  CaptureState &c = captureState();
  if (!c.chordCodes.empty() && tickCount() - c.chordTick <= CHORD_CODES_TICKS) {
    int code = c.chordCodes.front();
    c.chordCodes.pop_front();
    return code;
  }
  c.chordCodes.clear();
  if (tty::onLinuxConsole())
    if (std::optional<int> mode = consoleKeyboardMode())
      if (int code = captureOnConsole(*mode); code >= 0)
        return code;
  if (tty::kittyKeysActive())
    return captureWithKitty();
  return captureChord();
}

} // namespace platform
