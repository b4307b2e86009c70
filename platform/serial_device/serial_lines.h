#pragma once
#include "platform/serial_device/modem_lines.h"

#include <cstdint>
#include <termios.h>

// Every termios and modem-line call on an open serial device, one named
// operation each. They return 0 or the errno of the failure; none prints.
namespace platform::serial_lines {

// The device is a terminal (isatty and tcgetattr both succeed).
bool isTerminal(int fd);

int applySettings(int fd, const termios &settings);
int readSettings(int fd, termios &settings);

// Raises (TIOCMBIS) DTR and RTS where raised has them and drops (TIOCMBIC)
// them where not; the modem's lines in raised are no business of ours. A
// device without modem lines (a pseudo-terminal answers ENOTTY or EINVAL) is
// not an error.
int setModemOutputs(int fd, ModemLines raised);

// The lines now raised (TIOCMGET). Where the device cannot report them DSR
// and CTS count as raised, and the call succeeds where it has no lines.
int readModemLines(int fd, ModemLines &raised);

// Bytes written but not yet sent by the device (TIOCOUTQ).
int outputQueueLength(int fd, int &bytes);

// The transmitter has sent its last bit (TIOCSERGETLSR): what TIOCOUTQ does
// not count, a UART's FIFO and shift register. Where the device cannot tell
// (a pseudo-terminal, most USB adapters) it counts as idle.
int transmitterIdle(int fd, bool &idle);

// Overrun, parity, framing and break conditions counted by the driver so far
// (TIOCGICOUNT); ENOTTY or EINVAL where the device keeps no such counts.
int lineErrorTotal(int fd, std::uint64_t &total);

// Received bytes nobody has read yet.
int discardInput(int fd);
// Bytes written but not yet sent. On a pseudo-terminal these are the bytes
// the far end has not read, so it is used only for what could not drain.
int discardOutput(int fd);

// True for the errors that mean the device has gone (unplugged, hung up).
bool isDeviceGone(int err);

} // namespace platform::serial_lines
