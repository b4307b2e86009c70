// The in-memory platform for unit tests. Time is simulated: it moves only when
// the program waits (or a test advances it), so tests see exact tick counts.
#include "platform/memory/memory_host.h"

#include "platform/host.h"

#include <algorithm>
#include <deque>
#include <functional>

using platform::KeyCode;

namespace {

// One tick is 65536 timer counts of 1/1193182 s.
constexpr std::uint64_t TIMER_HZ = 1193182;
constexpr std::uint64_t COUNTS_PER_TICK = 65536;

struct TimedKey {
  std::uint64_t tick;
  KeyCode key;
};

struct MemoryHost {
  // Keys that have arrived and wait to be taken.
  std::deque<KeyCode> arrived;
  // Keys that arrive one at a time whenever the program looks and finds none.
  std::deque<KeyCode> script;
  // Keys that arrive once the clock reaches their tick, in tick order.
  std::deque<TimedKey> timed;

  std::uint64_t micros = 0;
  std::function<void()> tickHook;
  std::vector<memhost::Tone> tones;
  bool color = true;
  platform::LocalTime time{1990, 1, 1, 9, 5, 6};
  bool session = false;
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

void deliverDueKeys() {
  MemoryHost &h = host();
  std::uint64_t now = currentTick();
  while (!h.timed.empty() && h.timed.front().tick <= now) {
    h.arrived.push_back(h.timed.front().key);
    h.timed.pop_front();
  }
}

// The program looks at the keyboard: due keys arrive, and when none is
// waiting the next scripted key does.
void look() {
  MemoryHost &h = host();
  deliverDueKeys();
  if (h.arrived.empty() && !h.script.empty()) {
    h.arrived.push_back(h.script.front());
    h.script.pop_front();
  }
}

void runHook() {
  // A copy, so that a hook that replaces itself is not destroyed mid-call.
  std::function<void()> hook = host().tickHook;
  if (hook)
    hook();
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
    runHook();
  }
}

void advanceEdges(std::uint64_t n) {
  for (std::uint64_t k = 0; k < n; ++k)
    advanceTo(tickStart(currentTick() + 1));
}

// Wrapping 32-bit tick comparison: true once `now` has reached `target`.
bool reached(std::uint32_t now, std::uint32_t target) {
  return static_cast<std::int32_t>(now - target) >= 0;
}

} // namespace

namespace memhost {

void reset() {
  platform::resetScreen();
  host() = MemoryHost{};
}

void pushKeys(std::initializer_list<KeyCode> keys) {
  host().script.insert(host().script.end(), keys.begin(), keys.end());
}

void pushTypeAhead(std::initializer_list<KeyCode> keys) {
  host().arrived.insert(host().arrived.end(), keys.begin(), keys.end());
}

std::size_t keysLeft() {
  const MemoryHost &h = host();
  return h.arrived.size() + h.script.size() + h.timed.size();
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

std::uint64_t elapsedMicroseconds() {
  return host().micros;
}

const std::vector<Tone> &tones() {
  return host().tones;
}

void setColorDisplay(bool color) {
  host().color = color;
}

void setLocalTime(int year, int month, int day, int hour, int minute, int second) {
  host().time = platform::LocalTime{year, month, day, hour, minute, second};
}

} // namespace memhost

namespace platform {

// Session: nothing to take over.
SessionResult startSession(int) {
  host().session = true;
  return SessionResult{true, {}};
}
void endSession() {
  host().session = false;
}
bool sessionActive() {
  return host().session;
}

bool colorDisplay() {
  return host().color;
}

// Keyboard.
void discardPendingKeys() {
  deliverDueKeys();
  host().arrived.clear();
}

bool keyPending() {
  look();
  return !host().arrived.empty();
}

std::optional<KeyCode> takeKey() {
  if (!keyPending())
    return std::nullopt;
  KeyCode key = host().arrived.front();
  host().arrived.pop_front();
  return key;
}

bool waitForKey(std::optional<std::uint32_t> untilTick) {
  MemoryHost &h = host();
  while (!keyPending()) {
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
    advanceEdges(next - currentTick());
  }
  return true;
}

// Timing.
std::uint32_t tickCount() {
  return static_cast<std::uint32_t>(currentTick());
}

void waitTicks(std::uint32_t n) {
  advanceEdges(n);
}

void sleepMicroseconds(std::uint32_t us) {
  advanceTo(host().micros + us);
}

void setTickHook(std::function<void()> hook) {
  host().tickHook = std::move(hook);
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
