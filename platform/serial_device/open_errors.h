#pragma once
#include <cerrno>

// Why a serial device was refused beyond what the host's open says: the
// error lastError() then holds.
namespace platform {

// The device is the terminal the program runs in (its controlling terminal
// or that of a standard descriptor, also by way of /dev/tty): modem commands
// there would land on the user's own screen and its settings change the
// user's terminal. No open of a terminal device gives this error itself.
inline constexpr int OWN_TERMINAL_ERROR = EDEADLK;

} // namespace platform
