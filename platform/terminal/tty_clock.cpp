// The PC's timer tick on the monotonic clock, counted from program start,
// and the waits built on it.
#include "platform/host.h"
#include "platform/terminal/tty_backend.h"
#include "platform/terminal/tty_context.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr std::int64_t TIMER_HZ = 1193182;
constexpr std::int64_t COUNTS_PER_TICK = 65536;
constexpr std::int64_t NS_PER_SECOND = 1000000000;

std::int64_t readMonotonic() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * NS_PER_SECOND + ts.tv_nsec;
}

ClockState &clockState() {
  return tty::ttyContext().clock;
}

// The hook with the oldest edge seen; null without hooks.
const TickHook *furthestBehind(const ClockState &c) {
  auto oldest = std::min_element(c.hooks.begin(), c.hooks.end(), [](const auto &a, const auto &b) {
    return a.seenTick < b.seenTick;
  });
  return oldest == c.hooks.end() ? nullptr : &*oldest;
}

// The first edge at which some hook needs to run: the one after the last it
// has seen, or later when it says so.
std::optional<std::uint64_t> nextHookDueTick(const std::vector<TickHook> &hooks) {
  std::optional<std::uint64_t> first;
  for (const TickHook &h : hooks) {
    std::uint64_t edges = h.edgesUntilDue ? std::max<std::uint32_t>(h.edgesUntilDue(), 1) : 1;
    std::uint64_t due = h.seenTick + edges;
    if (!first || due < *first)
      first = due;
  }
  return first;
}

// Program start is taken when the program loads, not at the first call.
[[maybe_unused]] const bool startTaken = (clockState(), true);

} // namespace

namespace tty {

std::int64_t monotonicNs() {
  return readMonotonic();
}

std::uint64_t ticksNow() {
  std::int64_t elapsed = readMonotonic() - clockState().startNs;
  if (elapsed < 0)
    return 0;
  return static_cast<std::uint64_t>(static_cast<__int128>(elapsed) * TIMER_HZ /
                                    (static_cast<__int128>(COUNTS_PER_TICK) * NS_PER_SECOND));
}

std::int64_t tickStartNs(std::uint64_t tick) {
  __int128 scaled = static_cast<__int128>(tick) * COUNTS_PER_TICK * NS_PER_SECOND;
  return clockState().startNs + static_cast<std::int64_t>((scaled + TIMER_HZ - 1) / TIMER_HZ);
}

std::int64_t deadlineForTick(std::uint32_t target) {
  // The 32-bit count wraps: a target just behind now has passed.
  std::uint64_t now = ticksNow();
  auto ahead = static_cast<std::int32_t>(target - static_cast<std::uint32_t>(now));
  return tickStartNs(ahead <= 0 ? now : now + static_cast<std::uint64_t>(ahead));
}

void runTickHooks() {
  ClockState &c = clockState();
  if (c.inHooks)
    return;
  std::uint64_t now = ticksNow();
  c.inHooks = true;
  // Edge by edge, each hook that has not seen the edge yet. A hook may add
  // or remove hooks: a new one starts at the current tick, a removed one is
  // gone, so the list is looked at afresh for every call.
  for (;;) {
    const TickHook *behind = furthestBehind(c);
    if (!behind || behind->seenTick >= now)
      break;
    std::uint64_t edge = behind->seenTick + 1;
    for (std::size_t k = 0; k < c.hooks.size(); ++k) {
      if (c.hooks[k].seenTick >= edge)
        continue;
      c.hooks[k].seenTick = edge;
      std::function<void()> hook = c.hooks[k].run; // survives its own removal
      if (hook)
        hook();
    }
  }
  c.inHooks = false;
}

std::optional<std::int64_t> nextTickHookNs() {
  std::optional<std::uint64_t> due = nextHookDueTick(clockState().hooks);
  if (!due)
    return std::nullopt;
  return tickStartNs(*due);
}

} // namespace tty

std::uint32_t tickCount() {
  return static_cast<std::uint32_t>(tty::ticksNow());
}

void waitTicks(std::uint32_t n) {
  if (n == 0)
    return;
  tty::waitLoop(tty::tickStartNs(tty::ticksNow() + n), false);
}

void sleepMicroseconds(std::uint32_t us) {
  tty::waitLoop(tty::monotonicNs() + static_cast<std::int64_t>(us) * 1000, false);
}

TickHookId addTickHook(std::function<void()> hook, TickHookDue edgesUntilDue) {
  ClockState &c = clockState();
  TickHookId id = ++c.lastId;
  c.hooks.push_back(TickHook{id, std::move(hook), std::move(edgesUntilDue), tty::ticksNow()});
  return id;
}

void removeTickHook(TickHookId id) {
  std::erase_if(clockState().hooks, [id](const TickHook &h) { return h.id == id; });
}

LocalTime localTime() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  return LocalTime{parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday,
                   parts.tm_hour,        parts.tm_min,     parts.tm_sec};
}

} // namespace platform
