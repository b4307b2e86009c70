#pragma once
#include "dialer/dialer_state.h"

#include <string_view>

namespace dialer {

// The modem is driven by commands alone; nothing it answers is read.

// Each character through the driver, then 20 ms, so the modem keeps up.
void sendModemString(std::string_view text);

// False when the configured port is absent: no such device, not a
// terminal, or held by another program.
bool openModemPort(const Dialer &d);
void closeModemPort();

// Start-up: "ATZ", "ATE0S0=0S11=65Q1" and the configured init string (none
// of it when the port is absent).
void initialiseModem(const Dialer &d);

// Stop: "ATZ".
void resetModem(const Dialer &d);

inline constexpr std::string_view RESET_COMMAND = "ATZ\r";
inline constexpr std::string_view SETUP_COMMAND = "ATE0S0=0S11=65Q1\r";
inline constexpr std::string_view HANGUP_COMMAND = "ATH0\r";

} // namespace dialer
