#include "console/timing.h"

#include "console/console_context.h"
#include "platform/host.h"

namespace console {

// Longest delay the PC's 16-bit timer count could measure; longer asks return
// at once.
constexpr std::int32_t LONGEST_DELAY_US = 27500;
// Below this the PC's timer divisor no longer fits in 16 bits.
constexpr int LOWEST_TONE_HZ = 37;
constexpr int ERROR_BEEP_TICKS = 2;

namespace {
TimingState &timingState() {
  return consoleContext().timing;
}
} // namespace

void pauseTicks(int n) {
  if (n > 0)
    platform::waitTicks(static_cast<std::uint32_t>(n));
}

void delayMicroseconds(std::int32_t microseconds) {
  if (microseconds >= 0 && microseconds <= LONGEST_DELAY_US)
    platform::sleepMicroseconds(static_cast<std::uint32_t>(microseconds));
}

void tone(int hertz, int ticks) {
  if (hertz < LOWEST_TONE_HZ)
    return;
  platform::tone(hertz, ticks > 0 ? static_cast<std::uint32_t>(ticks) : 0);
}

void setErrorBeepFrequency(int hertz) {
  timingState().errorBeepHertz = hertz;
}

void errorBeep() {
  tone(timingState().errorBeepHertz, ERROR_BEEP_TICKS);
}

} // namespace console
