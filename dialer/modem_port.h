#pragma once
#include "platform/serial_device/line_format.h"
#include "platform/serial_device/open_errors.h"

#include <cstddef>
#include <cstdint>

// The dialer's one way to the modem's serial port: open it with its port,
// speed and frame, put a byte, take a byte (or nothing, or word that the
// port is not open), close it; and what the dialer waits on while it
// listens. The driver's command block stays behind this file.
namespace dialer {

struct PortSettings {
  int port = 1; // 1 to 4: COM1 to COM4 (the driver takes any other for COM1)
  int baud = 1200;
  platform::LineFormat format = platform::LineFormat::EightNone;
};

// False when the port is absent: the device's error is console::lastError(),
// platform::OWN_TERMINAL_ERROR when the port leads to the dialer's own
// terminal.
bool openPort(const PortSettings &settings);

// Queues one byte to send; false when the port is not open or its ring is full.
bool putByte(std::uint8_t byte);

enum class Received { Byte, Nothing, NotOpen };

struct TakenByte {
  Received what = Received::Nothing;
  std::uint8_t byte = 0; // when `what` is Byte
};

// The next received byte, if any.
TakenByte takeByte();

// Bytes queued and not yet handed to the line.
std::size_t unsentBytes();

// Drops what is queued and not yet sent: it never goes out.
void discardUnsent();

// Waits (bounded) for what is queued to leave, then drops DTR and closes.
void closePort();

// Changes when the port's device is another than at the last open, or came
// back; 0 before the first open.
std::uint64_t portAppearance();

// A descriptor that turns readable when received bytes wait (or the device
// vanished), -1 when there is none; cleared before the bytes are taken.
int receiveNoticeFd();
void clearReceiveNotice();

} // namespace dialer
