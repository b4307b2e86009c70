#pragma once
#include "platform/serial_device/line_format.h"

#include <cstdint>

// The modem port: one serial port at a time, interrupt-driven, with a 128-byte
// ring each way, XON/XOFF flow control and DSR/CTS waits before each byte.
namespace serial {

enum class SerialCommand : std::int16_t {
  Open = 1,
  GetChar = 2,
  PutChar = 3,
  QueueCounts = 4,
  ErrorCounts = 5,
  ToggleXonXoff = 6,
  ToggleDsrWait = 7,
  ToggleCtsWait = 8,
  Close = 9,
};

enum class SerialStatus : std::int16_t {
  Ok = 0,
  BadCommand = 1,
  NotOpen = 2,    // port closed, or absent at Open
  NoData = 5,     // receive ring empty
  Overflowed = 6, // a byte was delivered, and received data was lost before it
  TxFull = 7,     // transmit ring full, byte dropped
};

// Frame of the line: 8N1, or 7 data bits with odd, even or mark parity,
// numbered as the low byte of the format operand.
using LineFormat = platform::LineFormat;

// The low byte of command selects the operation; the status comes back in
// command. Results, where the command has any, come back in the others:
//   Open         uses port (1 to 4 = COM1 to COM4, else COM1), baud, format
//   GetChar      data = next received byte (unchanged when there is none)
//   PutChar      uses the low byte of data
//   QueueCounts  data = bytes received and unread, port = bytes queued to send
//   ErrorCounts  data = received bytes lost, port = bytes refused or
//                overwritten to send, baud = line errors, format = hand-shake
//                waits that ran out
//   Toggle...    data = the option's new value, 0 or 1
//   Close        waits for the queued bytes to leave (bounded), drops DTR/RTS
// QueueCounts, ErrorCounts and the toggles work whether the port is open or not.
void serialDispatch(std::int16_t &command, std::int16_t &data, std::int16_t &port,
                    std::int16_t &baud, std::int16_t &format);

struct SerialReply {
  SerialStatus status = SerialStatus::Ok;
  std::int16_t data = 0;
  std::int16_t port = 0;
  std::int16_t baud = 0;
  std::int16_t format = 0;
};

// Counts the devices Open has found on the host: the same number while it
// finds the device it found last, a new one when the device is another or came
// back after it was gone. 0 before the first Open.
std::uint64_t portAppearance();

// A descriptor that turns readable when received bytes have reached the ring
// (or the port's device vanished), for a caller that sleeps in its own wait
// and reads them with GetChar when it wakes. Clear it before reading, so that
// what arrives meanwhile makes it readable again. -1 when it cannot be made.
int receiveNoticeFd();
void clearReceiveNotice();

// Drops what is still queued to send, so that it never goes out: for a
// caller that gave up on it (a dial held by the peer's XOFF).
void discardUnsentBytes();

// serialDispatch with its operands by value and its results returned.
SerialReply serialRequest(SerialCommand command, std::int16_t data = 0, std::int16_t port = 0,
                          std::int16_t baud = 0, std::int16_t format = 0);

} // namespace serial
