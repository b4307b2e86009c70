#pragma once
#include <cstdint>
#include <functional>

// Ticks of 65536/1193182 s on the monotonic clock, counted from program start.
namespace platform {

inline constexpr double TICK_SECONDS = 65536.0 / 1193182.0;

std::uint32_t tickCount();

// Waits for n tick edges (0 returns at once). Sends a frame first; runs the
// tick hook on each edge.
void waitTicks(std::uint32_t n);

// Sleeps until now + us without spinning. Sends a frame first; runs the tick
// hook on the edges that pass meanwhile.
void sleepMicroseconds(std::uint32_t us);

// Called on the main thread, inside the waits above and waitForKey, once per
// tick edge. An empty function removes it.
void setTickHook(std::function<void()> hook);

struct LocalTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};
LocalTime localTime();

} // namespace platform
