#include "console/clock.h"

#include "console/console_context.h"
#include "platform/host.h"

namespace console {
namespace {

// The displayed time advances one second every 18 ticks (slightly fast) and is
// set right each time the clock is switched on.
constexpr int TICKS_PER_UPDATE = 18;
constexpr int CLOCK_CELLS = 11;

ClockState &clock() {
  return consoleContext().clock;
}

void advanceOneSecond(ClockState &c) {
  if (++c.seconds < 60)
    return;
  c.seconds = 0;
  if (++c.minutes < 60)
    return;
  c.minutes = 0;
  c.hours = (c.hours + 1) % 24;
}

// The clock addresses its cells as 80-column rows, linearly from its
// position; cells that fall off the screen are not written.
void showTime(const ClockState &c) {
  std::string text = clockText(c.hours, c.minutes, c.seconds);
  auto words = platform::screenWords();
  long start = (static_cast<long>(c.row) - 1) * platform::SCREEN_COLS + (c.col - 1);
  for (int k = 0; k < CLOCK_CELLS; ++k) {
    long cell = start + k;
    if (cell >= 0 && cell < static_cast<long>(words.size()))
      words[static_cast<std::size_t>(cell)] =
          platform::makeCell(static_cast<std::uint8_t>(text[static_cast<std::size_t>(k)]), c.attr);
  }
}

void updateStep() {
  ClockState &c = clock();
  if (--c.countdown > 0)
    return;
  advanceOneSecond(c);
  showTime(c);
  c.countdown = TICKS_PER_UPDATE;
}

void twoDigits(std::string &out, int n) {
  n = (n % 100 + 100) % 100;
  out += static_cast<char>('0' + n / 10);
  out += static_cast<char>('0' + n % 10);
}

} // namespace

void setClock(int row, int col, int attr, int clockSwitch) {
  ClockState &c = clock();
  if (clockSwitch == CLOCK_OFF) {
    if (c.hook) {
      platform::removeTickHook(*c.hook);
      c.hook.reset();
    }
    return;
  }
  if (clockSwitch != CLOCK_ON)
    return;

  c.row = row;
  c.col = col;
  c.attr = static_cast<std::uint8_t>(attr & 0xFF);
  platform::LocalTime now = platform::localTime();
  c.hours = now.hour;
  c.minutes = now.minute;
  c.seconds = now.second;
  c.countdown = 1;
  updateStep();
  // Switching on again replaces the hook, and puts it back should the host
  // have dropped it (a reset test host does).
  if (c.hook)
    platform::removeTickHook(*c.hook);
  // The text changes only when the countdown runs out: the waits may sleep
  // until then.
  c.hook = platform::addTickHook(updateStep,
                                 [] { return static_cast<std::uint32_t>(clock().countdown); });
}

bool clockRunning() {
  return clock().hook.has_value();
}

std::string clockText(int hours, int minutes, int seconds) {
  int dial = hours % 12 == 0 ? 12 : hours % 12;
  std::string text;
  text.reserve(CLOCK_CELLS);
  twoDigits(text, dial);
  text += ':';
  twoDigits(text, minutes);
  text += ':';
  twoDigits(text, seconds);
  text += hours < 12 ? " am" : " pm";
  return text;
}

} // namespace console
