/*
 * Hands wake sources, tick hooks and key waits on to the platform layer, adding a deadline timer
 * and a loop that tells a key from a wake-up.
 */
#include "console/waits.h"

namespace console {

WakeSourceId addWakeSource(int fd, std::function<void()> ready) {
  return platform::addWakeSource(fd, std::move(ready));
}

void removeWakeSource(WakeSourceId id) {
  platform::removeWakeSource(id);
}

TickHookId addTickHook(std::function<void()> hook, std::function<std::uint32_t()> edgesUntilDue) {
  return platform::addTickHook(std::move(hook), std::move(edgesUntilDue));
}

void removeTickHook(TickHookId id) {
  platform::removeTickHook(id);
}

TickHookId addDeadlineHook(std::function<std::uint32_t()> since,
                           std::function<std::uint32_t()> ticks, std::function<void()> due) {
  // The unsigned difference survives a wrap of the tick count. With the mark at 100, 18 ticks
  // wanted and the count at 110, 10 are gone and 8 remain.
  auto passed = [since] { return platform::tickCount() - since(); };
  return addTickHook(
      [passed, ticks, due = std::move(due)] {
        if (passed() >= ticks())
          due();
      },
      [passed, ticks]() -> std::uint32_t {
        std::uint32_t gone = passed(), wanted = ticks();
        return gone >= wanted ? 1 : wanted - gone;
      });
}

std::uint32_t tickCount() {
  return platform::tickCount();
}

void endKeyWait() {
  platform::endKeyWait();
}

std::optional<KeyCode> readKeyOrWake() {
  for (;;) {
    bool key = platform::waitForKey();
    // Tried even when the wait reports no key; a reported key that cannot be taken means waiting
    // again.
    if (std::optional<KeyCode> taken = platform::takeKey())
      return taken;
    if (!key)
      return std::nullopt;
  }
}

} // namespace console
