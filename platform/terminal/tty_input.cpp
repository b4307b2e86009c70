// Keys from the terminal and the waits. Every wait is a ppoll() on the
// terminal, the signal pipe and the wake sources with a deadline: the edge
// the first tick hook is due at (with no hook an idle wait sleeps outright),
// the escape timeout when a sequence is incomplete, the pause that ends a
// paste while one is open, or the caller's own. A frame goes out before each sleep, and only
// then: keys already waiting are taken without one each.
#include "platform/host.h"
#include "platform/terminal/tty_backend.h"
#include "platform/terminal/tty_context.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <poll.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

constexpr std::size_t READ_CHUNK = 4096;

std::size_t pressedKeysWaiting(const tty::TerminalInput &in) {
  return static_cast<std::size_t>(std::count_if(in.keys.begin(), in.keys.end(),
                                                [](const tty::TypedKey &k) { return !k.pasted; }));
}

void dispatch(tty::TerminalInput &in, const std::vector<InputEvent> &events) {
  for (const InputEvent &e : events) {
    switch (e.kind) {
    case InputKind::KEY:
      if (!e.pasted && pressedKeysWaiting(in) >= tty::TYPED_AHEAD_MOST_KEYS)
        break; // the buffer is full: this key is lost, the ones kept keep their order
      in.keys.push_back(tty::TypedKey{e.key, e.held, e.pasted});
      break;
    case InputKind::CURSOR_REPORT:
      if (in.collecting) {
        in.replies.cursorRow = e.row;
        in.replies.cursorColumn = e.column;
      }
      break; // a late report is swallowed
    case InputKind::KITTY_FLAGS:
      if (in.collecting && !in.replies.deviceAttributes)
        in.replies.kittyFlags = e.flags;
      break;
    case InputKind::CURSOR_SHAPE:
      if (in.collecting && !in.replies.deviceAttributes)
        in.replies.cursorShape = e.flags;
      break;
    case InputKind::TERMINAL_VERSION:
      if (in.collecting && !in.replies.deviceAttributes)
        in.replies.namesXterm = e.flags != 0;
      break;
    case InputKind::DEVICE_ATTRIBUTES:
      if (in.collecting)
        in.replies.deviceAttributes = true;
      break;
    }
  }
}

// One read of what the terminal has sent; a closed or vanished terminal is a
// hangup.
void readOnce(tty::TerminalInput &in) {
  char buf[READ_CHUNK];
  ssize_t n = ::read(tty::inputFd(), buf, sizeof buf);
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK))
    return;
  if (n <= 0) {
    tty::hangUp();
    return;
  }
  std::vector<InputEvent> events;
  feedBytes(in.decoder, std::string_view(buf, static_cast<std::size_t>(n)), events);
  in.lastByteNs = tty::monotonicNs();
  dispatch(in, events);
}

void flushIfTimedOut(tty::TerminalInput &in) {
  std::int64_t now = tty::monotonicNs();
  // A paste whose end marker never came: keys act again.
  if (pasteOpen(in.decoder) && now >= in.lastByteNs + tty::PASTE_QUIET_NS)
    endPaste(in.decoder);
  if (!hasPendingBytes(in.decoder) || now < in.lastByteNs + tty::ESCAPE_TIMEOUT_NS)
    return;
  std::vector<InputEvent> events;
  flushPending(in.decoder, events);
  dispatch(in, events);
}

} // namespace

namespace tty {

namespace {

timespec toTimespec(std::int64_t ns) {
  ns = std::max<std::int64_t>(ns, 0);
  return timespec{static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

} // namespace

PollResult sleepUntil(std::optional<std::int64_t> deadlineNs, bool watchSignals) {
  std::vector<pollfd> fds;
  int terminalSlot = -1, signalSlot = -1;
  if (tty::sessionLive()) {
    terminalSlot = static_cast<int>(fds.size());
    fds.push_back(pollfd{tty::inputFd(), POLLIN, 0});
  }
  if (watchSignals && tty::signalPipeFd() >= 0) {
    signalSlot = static_cast<int>(fds.size());
    fds.push_back(pollfd{tty::signalPipeFd(), POLLIN, 0});
  }
  const std::size_t firstWakeSlot = fds.size();
  if (watchSignals)
    for (const WakeSource &w : ttyContext().wake.sources)
      fds.push_back(pollfd{w.fd, POLLIN, 0});
  timespec timeout{};
  timespec *timeoutPtr = nullptr;
  if (deadlineNs) {
    timeout = toTimespec(*deadlineNs - tty::monotonicNs());
    timeoutPtr = &timeout;
  }
  PollResult result;
  int n = ::ppoll(fds.data(), fds.size(), timeoutPtr, nullptr);
  if (n <= 0)
    return result;
  if (terminalSlot >= 0 && fds[static_cast<std::size_t>(terminalSlot)].revents != 0)
    result.terminalReady = true;
  if (signalSlot >= 0 && fds[static_cast<std::size_t>(signalSlot)].revents != 0)
    result.signalReady = true;
  for (std::size_t k = firstWakeSlot; k < fds.size(); ++k)
    if (fds[k].revents != 0)
      result.wakeSourceReady = true;
  return result;
}

void serveWakeSources() {
  WakeSources &wake = ttyContext().wake;
  if (wake.sources.empty())
    return;
  std::vector<pollfd> fds;
  std::vector<WakeSourceId> ids;
  for (const WakeSource &w : wake.sources) {
    fds.push_back(pollfd{w.fd, POLLIN, 0});
    ids.push_back(w.id);
  }
  int n = ::poll(fds.data(), fds.size(), 0);
  if (n <= 0)
    return;
  for (std::size_t k = 0; k < fds.size(); ++k) {
    if (fds[k].revents == 0)
      continue;
    // A callback may remove sources, itself included.
    auto it = std::find_if(wake.sources.begin(), wake.sources.end(),
                           [id = ids[k]](const WakeSource &w) { return w.id == id; });
    if (it == wake.sources.end())
      continue;
    std::function<void()> ready = it->ready;
    if (ready)
      ready();
  }
}

TerminalInput &terminalInput() {
  return ttyContext().input;
}

void resetInput(KeyDecoder decoder) {
  TerminalInput &in = terminalInput();
  in.decoder = std::move(decoder);
  in.keys.clear();
  in.collecting = false;
}

void clearInput() {
  TerminalInput &in = terminalInput();
  in.keys.clear();
  forgetInput(in.decoder);
}

void readArrivedInput() {
  if (!sessionLive())
    return;
  for (int rounds = 0; rounds < 64; ++rounds) {
    pollfd p{inputFd(), POLLIN, 0};
    int n = ::poll(&p, 1, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      break;
    readOnce(terminalInput());
  }
  flushIfTimedOut(terminalInput());
}

void feedInput(std::string_view bytes) {
  TerminalInput &in = terminalInput();
  std::vector<InputEvent> events;
  feedBytes(in.decoder, bytes, events);
  in.lastByteNs = monotonicNs();
  dispatch(in, events);
}

TerminalReplies collectReplies(std::int64_t deadlineNs, bool cursorReportAsked,
                               int controlStringsAsked) {
  TerminalInput &in = terminalInput();
  in.collecting = true;
  in.replies = TerminalReplies{};
  in.decoder.cursorReportExpected = cursorReportAsked;
  in.decoder.statusRepliesExpected = controlStringsAsked;
  while (!in.replies.deviceAttributes && monotonicNs() < deadlineNs && sessionLive()) {
    if (sleepUntil(deadlineNs, false).terminalReady)
      readOnce(in);
  }
  in.collecting = false;
  // The terminal answers in order: attributes without a position report
  // means none is coming. Otherwise a late report is still swallowed.
  if (in.replies.deviceAttributes) {
    in.decoder.cursorReportExpected = false;
    in.decoder.statusRepliesExpected = 0;
  }
  return in.replies;
}

void waitLoop(std::optional<std::int64_t> deadlineNs, bool stopOnKey) {
  TerminalInput &in = terminalInput();
  for (;;) {
    if (signalPipeFd() >= 0)
      handleSignalEvents(takeSignalEvents());
    runTickHooks();
    serveWakeSources();
    // No wait for a key already waiting, so no frame for it either.
    if (stopOnKey && !in.keys.empty())
      return;
    presentBeforeWait();
    readArrivedInput();
    if (stopOnKey && (!in.keys.empty() || terminalHungUp()))
      return;
    if (stopOnKey && ttyContext().wake.endKeyWait) {
      ttyContext().wake.endKeyWait = false;
      return;
    }
    std::int64_t now = monotonicNs();
    if (deadlineNs && now >= *deadlineNs)
      return;
    std::optional<std::int64_t> wake = earliest(deadlineNs, nextTickHookNs());
    if (hasPendingBytes(in.decoder))
      wake = earliest(wake, in.lastByteNs + ESCAPE_TIMEOUT_NS);
    if (pasteOpen(in.decoder))
      wake = earliest(wake, in.lastByteNs + PASTE_QUIET_NS);
    askUnsavedWork();
    PollResult r = sleepUntil(wake, true);
    if (r.terminalReady && sessionLive())
      readOnce(in);
  }
}

} // namespace tty

// Once the terminal has gone every read gives HANGUP, so that whichever key
// loop the program is in ends.

void discardPendingKeys() {
  tty::readArrivedInput();
  tty::TerminalInput &in = tty::terminalInput();
  in.keys.clear();
  discardPending(in.decoder);
}

bool keyPending() {
  tty::hangUpIfSignalHeld();
  tty::readArrivedInput();
  return !tty::terminalInput().keys.empty() || terminalHungUp();
}

std::optional<KeyCode> takeKey() {
  if (!keyPending())
    return std::nullopt;
  tty::TerminalInput &in = tty::terminalInput();
  if (in.keys.empty())
    return key::HANGUP;
  KeyCode key = in.keys.front().code;
  in.keys.pop_front();
  tty::keyTakenMayChangeWork();
  return key;
}

bool pastedKeyNext() {
  return keyPending() && !tty::terminalInput().keys.empty() &&
         tty::terminalInput().keys.front().pasted;
}

bool dropRestOfPaste() {
  tty::readArrivedInput();
  tty::TerminalInput &in = tty::terminalInput();
  auto end = std::find_if(in.keys.begin(), in.keys.end(),
                          [](const tty::TypedKey &k) { return !k.pasted; });
  // The paste still arriving is this one only when no key pressed follows it.
  bool stillComing = end == in.keys.end() && pasteOpen(in.decoder);
  bool dropped = end != in.keys.begin() || stillComing;
  in.keys.erase(in.keys.begin(), end);
  if (stillComing)
    cutPaste(in.decoder);
  return dropped;
}

WakeSourceId addWakeSource(int fd, std::function<void()> ready) {
  WakeSources &wake = tty::ttyContext().wake;
  WakeSourceId id = ++wake.lastId;
  wake.sources.push_back(WakeSource{id, fd, std::move(ready)});
  return id;
}

void removeWakeSource(WakeSourceId id) {
  std::erase_if(tty::ttyContext().wake.sources, [id](const WakeSource &w) { return w.id == id; });
}

void endKeyWait() {
  tty::ttyContext().wake.endKeyWait = true;
}

bool waitForKey(std::optional<std::uint32_t> untilTick) {
  std::optional<std::int64_t> deadline;
  if (untilTick)
    deadline = tty::deadlineForTick(*untilTick);
  tty::waitLoop(deadline, true);
  return keyPending();
}

} // namespace platform
