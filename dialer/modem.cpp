/*
 * Opens, prepares, resets and closes the modem's port. The listener's portHeld flag lets a caller
 * pair openModemPort with closeModemPort whether or not the dialer listens: while it is set, the
 * first returns at once and the second leaves the port open. Each preparation notes the port's
 * appearance, which prepareModemIfNew compares to decide whether to prepare again.
 */
#include "dialer/modem.h"

#include "base/file_helpers.h"
#include "base/text.h"
#include "console/timing.h"
#include "dialer/caller_id.h"
#include "dialer/listening.h"
#include "dialer/modem_port.h"

namespace dialer {
namespace {

constexpr std::int32_t CHARACTER_PAUSE_US = 20000;
// Between one command and the next, so the modem has taken the first.
constexpr int COMMAND_PAUSE_TICKS = 4;

// "ATZ", "ATE0S0=0S11=65Q1" and the configured init string, on the open port.
void prepareModem(Dialer &d) {
  sendModemString(RESET_COMMAND);
  console::pauseTicks(COMMAND_PAUSE_TICKS);
  sendModemString(SETUP_COMMAND);
  if (!console::isBlank(d.config.initString)) {
    console::pauseTicks(COMMAND_PAUSE_TICKS);
    sendModemString(console::trimBoth(d.config.initString) + "\r");
  }
  d.preparedAppearance = portAppearance();
}

} // namespace

void sendModemString(std::string_view text) {
  for (char c : text) {
    putByte(static_cast<std::uint8_t>(c));
    console::delayMicroseconds(CHARACTER_PAUSE_US);
  }
}

bool queuedCommandWentOut() {
  std::size_t left = unsentBytes();
  // Gives up after 2,000,000 / 20,000 = 100 pauses in a row in which the count did not fall.
  for (std::int32_t stalled = 0; left > 0; stalled += CHARACTER_PAUSE_US) {
    if (stalled >= SEND_STALL_LIMIT_US) {
      discardUnsent();
      return false;
    }
    console::delayMicroseconds(CHARACTER_PAUSE_US);
    std::size_t now = unsentBytes();
    // The loop's own step adds one pause right after this, which brings the count to 0.
    if (now < left)
      stalled = -CHARACTER_PAUSE_US; // moving: a slow line is no held one
    left = now;
  }
  return true;
}

PortOpening openModemPort(Dialer &d) {
  if (d.listener.portHeld)
    return {true, 0};
  if (!openPort({d.config.comPort, d.baud, platform::LineFormat::EightNone}))
    return {false, console::lastError()};
  if (d.listener.wanted) {
    d.listener.portHeld = true;
    startListening(d);
  }
  return {true, 0};
}

void closeModemPort(Dialer &d) {
  if (d.listener.portHeld)
    return;
  closePort();
}

void initialiseModem(Dialer &d) {
  // Must be set before the port is opened, because openModemPort reads it to decide whether to
  // hold the port and listen.
  d.listener.wanted = initAsksForCallerId(d.config.initString);
  if (d.config.comPort <= 0 || !openModemPort(d).open)
    return;
  prepareModem(d);
  closeModemPort(d);
}

void prepareModemIfNew(Dialer &d) {
  if (d.preparedAppearance == portAppearance())
    return;
  prepareModem(d);
  console::pauseTicks(COMMAND_PAUSE_TICKS);
}

void resetModem(Dialer &d) {
  bool open = d.config.comPort > 0 && openModemPort(d).open;
  // Opening may itself have started listening. The hold must be dropped before closeModemPort,
  // which would otherwise leave the port open.
  stopListening(d);
  d.listener.portHeld = false;
  if (!open)
    return;
  sendModemString(RESET_COMMAND);
  closeModemPort(d);
}

} // namespace dialer
