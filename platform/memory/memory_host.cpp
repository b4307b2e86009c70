// The in-memory platform for unit tests. Time is simulated: it moves only when
// the program waits (or a test advances it), so tests see exact tick counts.
#include "platform/memory/memory_host.h"

#include "platform/host.h"
#include "platform/host_context.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <poll.h>

using platform::KeyCode;

namespace {

// One tick is 65536 timer counts of 1/1193182 s.
constexpr std::uint64_t TIMER_HZ = 1193182;
constexpr std::uint64_t COUNTS_PER_TICK = 65536;

struct TimedKey {
  std::uint64_t tick;
  KeyCode key;
};

struct ScriptKey {
  KeyCode key;
  bool pasted = false;
};

// The in-memory backend's state beside the HostContext; reset() makes both
// fresh.
struct MemoryHost {
  // Keys that have arrived and wait to be taken.
  std::deque<ScriptKey> arrived;
  // Keys that arrive one at a time whenever the program looks and finds none;
  // the keys of a paste arrive together.
  std::deque<ScriptKey> script;
  // Keys that arrive once the clock reaches their tick, in tick order.
  std::deque<TimedKey> timed;
  // Make codes for the scan-code capture.
  std::deque<int> scanCodes;

  std::uint64_t micros = 0;
  struct TickHook {
    platform::TickHookId id;
    std::function<void()> run;
    platform::TickHookDue edgesUntilDue;
  };
  std::vector<TickHook> tickHooks; // in the order they were added
  platform::TickHookId lastHookId = 0;
  std::vector<memhost::Tone> tones;
  bool color = true;
  bool coloursRefused = false;
  platform::LocalTime time{1990, 1, 1, 9, 5, 6};
  bool session = false;
  bool hungUp = false;
  std::function<bool()> unsavedWork;
  int heldSignal = 0;
  struct WakeSource {
    platform::WakeSourceId id;
    int fd;
    std::function<void()> ready;
  };
  std::vector<WakeSource> wakeSources;
  platform::WakeSourceId lastWakeId = 0;
  bool endKeyWait = false;
};

MemoryHost &host() {
  static MemoryHost state;
  return state;
}

std::uint64_t ticksAt(std::uint64_t micros) {
  return static_cast<std::uint64_t>(static_cast<unsigned __int128>(micros) * TIMER_HZ /
                                    (COUNTS_PER_TICK * 1000000));
}

// The first microsecond at which the tick count reads `tick`.
std::uint64_t tickStart(std::uint64_t tick) {
  unsigned __int128 scaled = static_cast<unsigned __int128>(tick) * COUNTS_PER_TICK * 1000000;
  return static_cast<std::uint64_t>((scaled + TIMER_HZ - 1) / TIMER_HZ);
}

std::uint64_t currentTick() {
  return ticksAt(host().micros);
}

// A scripted HANGUP is the terminal going away at that point.
void arrive(KeyCode key, bool pasted = false) {
  MemoryHost &h = host();
  if (key == platform::key::HANGUP) {
    h.hungUp = true;
    h.session = false;
    h.arrived.clear();
  } else if (!h.hungUp) {
    h.arrived.push_back(ScriptKey{key, pasted});
  }
}

void deliverDueKeys() {
  MemoryHost &h = host();
  std::uint64_t now = currentTick();
  while (!h.timed.empty() && h.timed.front().tick <= now) {
    KeyCode key = h.timed.front().key;
    h.timed.pop_front();
    arrive(key);
  }
}

// The program looks at the keyboard: due keys arrive, and when none is
// waiting the next scripted key does.
void look() {
  MemoryHost &h = host();
  deliverDueKeys();
  if (h.arrived.empty() && !h.hungUp && !h.script.empty()) {
    do {
      ScriptKey next = h.script.front();
      h.script.pop_front();
      arrive(next.key, next.pasted);
    } while (!h.script.empty() && h.arrived.back().pasted && h.script.front().pasted);
  }
}

// Every hook there at the edge, unless an earlier one removed it; one added
// meanwhile starts at the next edge.
void runHooks() {
  std::vector<platform::TickHookId> ids;
  for (const auto &h : host().tickHooks)
    ids.push_back(h.id);
  for (platform::TickHookId id : ids) {
    const auto &hooks = host().tickHooks;
    auto it = std::find_if(hooks.begin(), hooks.end(), [id](const auto &h) { return h.id == id; });
    if (it == hooks.end())
      continue;
    std::function<void()> hook = it->run; // survives its own removal
    if (hook)
      hook();
  }
}

// Moves simulated time to `micros`, running the hook at every tick edge.
void advanceTo(std::uint64_t micros) {
  MemoryHost &h = host();
  while (h.micros < micros) {
    std::uint64_t edge = tickStart(currentTick() + 1);
    if (edge > micros) {
      h.micros = micros;
      break;
    }
    h.micros = edge;
    deliverDueKeys();
    runHooks();
  }
}

void advanceEdges(std::uint64_t n) {
  for (std::uint64_t k = 0; k < n; ++k)
    advanceTo(tickStart(currentTick() + 1));
}

// Real descriptors are looked at without waiting, whenever a wait for a key
// looks at the keyboard.
void serveWakeSources() {
  std::vector<platform::WakeSourceId> ready;
  for (const auto &w : host().wakeSources) {
    pollfd p{w.fd, POLLIN, 0};
    if (::poll(&p, 1, 0) > 0 && p.revents != 0)
      ready.push_back(w.id);
  }
  for (platform::WakeSourceId id : ready) {
    const auto &sources = host().wakeSources;
    auto it =
        std::find_if(sources.begin(), sources.end(), [id](const auto &w) { return w.id == id; });
    if (it == sources.end())
      continue;
    std::function<void()> run = it->ready; // survives its own removal
    if (run)
      run();
  }
}

// True once a wake source or hook asked the wait for a key to end.
bool keyWaitEnded() {
  serveWakeSources();
  if (!host().endKeyWait)
    return false;
  host().endKeyWait = false;
  return true;
}

// Wrapping 32-bit tick comparison: true once `now` has reached `target`.
bool reached(std::uint32_t now, std::uint32_t target) {
  return static_cast<std::int32_t>(now - target) >= 0;
}

} // namespace

namespace memhost {

void reset() {
  platform::hostContext() = platform::HostContext{};
  // Ids go on counting, so an id from before the reset never names a new hook.
  platform::TickHookId lastHookId = host().lastHookId;
  platform::WakeSourceId lastWakeId = host().lastWakeId;
  host() = MemoryHost{};
  host().lastHookId = lastHookId;
  host().lastWakeId = lastWakeId;
}

void hangUp() {
  arrive(platform::key::HANGUP);
}

void pushKeys(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys)
    host().script.push_back(ScriptKey{k});
}

void pushTypeAhead(std::initializer_list<KeyCode> keys) {
  for (KeyCode k : keys)
    host().arrived.push_back(ScriptKey{k});
}

void pushPaste(const std::vector<KeyCode> &keys) {
  for (KeyCode k : keys)
    host().script.push_back(ScriptKey{k, true});
}

std::size_t keysLeft() {
  const MemoryHost &h = host();
  return h.arrived.size() + h.script.size() + h.timed.size();
}

void pushScanCodes(std::initializer_list<int> codes) {
  host().scanCodes.insert(host().scanCodes.end(), codes.begin(), codes.end());
}

std::size_t scanCodesLeft() {
  return host().scanCodes.size();
}

void pushKeyAt(std::uint32_t tick, KeyCode key) {
  auto &timed = host().timed;
  auto after = std::upper_bound(timed.begin(), timed.end(), tick,
                                [](std::uint64_t t, const TimedKey &k) { return t < k.tick; });
  timed.insert(after, TimedKey{tick, key});
  deliverDueKeys();
}

void advanceTicks(std::uint32_t n) {
  advanceEdges(n);
}

std::optional<std::uint32_t> nextHookWakeTick() {
  // Simulated time runs every hook at every edge, so each has seen the
  // current one.
  std::optional<std::uint64_t> first;
  for (const auto &hook : host().tickHooks) {
    std::uint64_t edges = hook.edgesUntilDue ? std::max<std::uint32_t>(hook.edgesUntilDue(), 1) : 1;
    if (!first || edges < *first)
      first = edges;
  }
  if (!first)
    return std::nullopt;
  return static_cast<std::uint32_t>(currentTick() + *first);
}

std::uint64_t elapsedMicroseconds() {
  return host().micros;
}

const std::vector<Tone> &tones() {
  return host().tones;
}

bool unsavedWork() {
  return host().unsavedWork && host().unsavedWork();
}

void signalArrives(int sig) {
  MemoryHost &h = host();
  if (h.heldSignal != 0 || !unsavedWork())
    throw EndedBySignal(sig);
  h.heldSignal = sig;
  hangUp();
}

void setColorDisplay(bool color) {
  host().color = color;
}
void setColoursRefused(bool refused) {
  host().coloursRefused = refused;
}

void setLocalTime(int year, int month, int day, int hour, int minute, int second) {
  host().time = platform::LocalTime{year, month, day, hour, minute, second};
}

} // namespace memhost

namespace platform {

// Session: nothing to take over.
SessionResult startSession(int) {
  host().session = true;
  host().hungUp = false;
  return SessionResult{true, {}};
}
void endSession() {
  host().session = false;
}
bool sessionActive() {
  return host().session;
}
bool terminalHungUp() {
  return host().hungUp;
}

bool colorDisplay() {
  return host().color && !host().coloursRefused;
}
bool coloursRefused() {
  return host().coloursRefused;
}

void setUnsavedWorkCheck(std::function<bool()> check) {
  host().unsavedWork = std::move(check);
}

void endByHeldSignal() {
  if (host().heldSignal != 0)
    throw memhost::EndedBySignal(host().heldSignal);
}

// Keyboard. After a hang-up no key arrives and HANGUP is always pending.
void discardPendingKeys() {
  deliverDueKeys();
  host().arrived.clear();
}

bool keyPending() {
  look();
  return host().hungUp || !host().arrived.empty();
}

std::optional<KeyCode> takeKey() {
  if (!keyPending())
    return std::nullopt;
  if (host().hungUp)
    return key::HANGUP;
  KeyCode key = host().arrived.front().key;
  host().arrived.pop_front();
  return key;
}

bool pastedKeyNext() {
  return keyPending() && !host().hungUp && host().arrived.front().pasted;
}

bool dropRestOfPaste() {
  auto &arrived = host().arrived;
  auto end = std::find_if(arrived.begin(), arrived.end(), [](const ScriptKey &k) { return !k.pasted; });
  bool dropped = end != arrived.begin();
  arrived.erase(arrived.begin(), end);
  return dropped;
}

bool waitForKey(std::optional<std::uint32_t> untilTick) {
  MemoryHost &h = host();
  while (!keyPending()) {
    if (keyWaitEnded())
      return false;
    auto now = static_cast<std::uint32_t>(currentTick());
    if (untilTick && reached(now, *untilTick))
      return false;
    if (!untilTick && h.timed.empty())
      throw memhost::ScriptExhausted();
    // Jump to the next event: the deadline or the next timed key, whichever
    // comes first, one edge at a time so the hook sees every tick.
    std::uint64_t next = UINT64_MAX;
    if (untilTick)
      next = currentTick() + static_cast<std::uint32_t>(*untilTick - now);
    if (!h.timed.empty())
      next = std::min(next, h.timed.front().tick);
    // A hook may end the wait at any edge on the way.
    while (currentTick() < next && !h.endKeyWait)
      advanceEdges(1);
  }
  return true;
}

// Timing.
int captureScanCode() {
  MemoryHost &h = host();
  if (h.hungUp)
    return 0;
  if (h.scanCodes.empty())
    throw memhost::ScriptExhausted();
  int code = h.scanCodes.front();
  h.scanCodes.pop_front();
  if (code == 0)
    arrive(key::HANGUP);
  return code;
}

std::uint32_t tickCount() {
  return static_cast<std::uint32_t>(currentTick());
}

void waitTicks(std::uint32_t n) {
  advanceEdges(n);
}

void sleepMicroseconds(std::uint32_t us) {
  advanceTo(host().micros + us);
}

TickHookId addTickHook(std::function<void()> hook, TickHookDue edgesUntilDue) {
  MemoryHost &h = host();
  TickHookId id = ++h.lastHookId;
  h.tickHooks.push_back({id, std::move(hook), std::move(edgesUntilDue)});
  return id;
}

void removeTickHook(TickHookId id) {
  std::erase_if(host().tickHooks, [id](const auto &h) { return h.id == id; });
}

WakeSourceId addWakeSource(int fd, std::function<void()> ready) {
  MemoryHost &h = host();
  WakeSourceId id = ++h.lastWakeId;
  h.wakeSources.push_back({id, fd, std::move(ready)});
  return id;
}

void removeWakeSource(WakeSourceId id) {
  std::erase_if(host().wakeSources, [id](const auto &w) { return w.id == id; });
}

void endKeyWait() {
  host().endKeyWait = true;
}

LocalTime localTime() {
  return host().time;
}

// Sound: recorded; the call lasts its duration as on the terminal.
void tone(int hertz, std::uint32_t ticks) {
  if (hertz < 37)
    return;
  host().tones.push_back(memhost::Tone{hertz, ticks});
  advanceEdges(ticks);
}

} // namespace platform
