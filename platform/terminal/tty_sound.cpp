// The PC speaker as the terminal bell. The Linux console lets the bell take
// the tone's pitch and length (reset at exit); elsewhere it is a plain BEL.
// Either way the call lasts its duration.
#include "platform/host.h"
#include "platform/terminal/escapes.h"
#include "platform/terminal/tty_backend.h"

#include <string>

namespace platform {
namespace {
constexpr int LOWEST_TONE_HZ = 37;
} // namespace

void tone(int hertz, std::uint32_t ticks) {
  if (hertz < LOWEST_TONE_HZ)
    return;
  if (tty::onLinuxConsole()) {
    auto ms = static_cast<long long>(ticks * TICK_SECONDS * 1000.0 + 0.5);
    tty::queueOutput(escape::linuxBellPitch(hertz) + escape::linuxBellLength(ms));
  }
  tty::queueOutput(escape::bell());
  if (ticks == 0)
    tty::sendFrame(); // no wait follows to carry it
  waitTicks(ticks);
}

} // namespace platform
