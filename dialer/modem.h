#pragma once
#include "dialer/dialer_state.h"

#include <cstdint>
#include <string_view>

// The modem is driven by commands alone; nothing it answers to them is read.
// While the init string asks it for caller ID the port is opened at start
// and stays open (DTR up) until stop, and its lines are listened to
// (dialer/listening.h); a dial then uses the open port.
namespace dialer {

// Each character through the driver, then 20 ms, so the modem keeps up.
void sendModemString(std::string_view text);

struct PortOpening {
  bool open = false;
  int error = 0; // why not: the errno of the device's open, or 0
};

// Not open when the configured port is absent: no such device, no
// permission, not a terminal, or held by another program. Listening, an
// open port is used as it is, and a port opened is kept open and listened
// to.
PortOpening openModemPort(Dialer &d);
// Leaves a port that is kept for listening open.
void closeModemPort(Dialer &d);

// After a command was queued: waits until it has gone out to the line, and
// false when it stopped going out (the modem's XOFF holds it): nothing of it
// left for SEND_STALL_LIMIT. What is left then is dropped, never sent later.
bool queuedCommandWentOut();
inline constexpr std::int32_t SEND_STALL_LIMIT_US = 2'000'000;

// Start-up: the modem is prepared when its port is there. Listening starts
// here when the init string asks for caller ID.
void initialiseModem(Dialer &d);

// On a port just opened for a dial: the modem is prepared first when it has
// not been since its device (re)appeared (a link made after the start, a
// modem plugged in again).
void prepareModemIfNew(Dialer &d);

// Stop: "ATZ", then the port is closed, also one kept for listening.
void resetModem(Dialer &d);

inline constexpr std::string_view RESET_COMMAND = "ATZ\r";
inline constexpr std::string_view SETUP_COMMAND = "ATE0S0=0S11=65Q1\r";
inline constexpr std::string_view HANGUP_COMMAND = "ATH0\r";
// The longest command line a modem takes (its command buffer); a longer one
// it drops whole, so a dial that long never reaches the line.
inline constexpr std::size_t COMMAND_LINE_LIMIT = 255;

} // namespace dialer
