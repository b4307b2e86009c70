/*
 * Turns the dialer's port calls into requests to the serial driver, and the driver's replies into
 * plain results. It keeps no state of its own.
 */
#include "dialer/modem_port.h"

#include "serial/serial_driver.h"

namespace dialer {
namespace {

// The driver's operands are 16-bit words; a speed above 32767 keeps its bits.
std::int16_t word(std::int32_t value) {
  // Narrowing through the unsigned type keeps the low 16 bits: 57600 travels as -7936, which holds
  // the same bits.
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

} // namespace

bool openPort(const PortSettings &settings) {
  serial::SerialReply reply =
      serial::serialRequest(serial::SerialCommand::Open, 0, word(settings.port),
                            word(settings.baud), static_cast<std::int16_t>(settings.format));
  return reply.status == serial::SerialStatus::Ok;
}

bool putByte(std::uint8_t byte) {
  return serial::serialRequest(serial::SerialCommand::PutChar, static_cast<std::int16_t>(byte))
             .status == serial::SerialStatus::Ok;
}

TakenByte takeByte() {
  serial::SerialReply reply = serial::serialRequest(serial::SerialCommand::GetChar);
  switch (reply.status) {
  case serial::SerialStatus::Ok:
  case serial::SerialStatus::Overflowed: // a byte came; some before it were lost
    return {Received::Byte, static_cast<std::uint8_t>(reply.data & 0xFF)};
  case serial::SerialStatus::NotOpen:
    return {Received::NotOpen, 0};
  // Any other status reads as no byte, which ends a caller's draining loop without reporting the
  // port as closed.
  default:
    return {Received::Nothing, 0};
  }
}

std::size_t unsentBytes() {
  // The count comes back in the reply's port word, which is signed. Without the unsigned cast a
  // count of 40000 would arrive as -25536 and widen to a huge size.
  return static_cast<std::uint16_t>(serial::serialRequest(serial::SerialCommand::QueueCounts).port);
}

void discardUnsent() { serial::discardUnsentBytes(); }

void closePort() { serial::serialRequest(serial::SerialCommand::Close); }

std::uint64_t portAppearance() { return serial::portAppearance(); }

int receiveNoticeFd() { return serial::receiveNoticeFd(); }

void clearReceiveNotice() { serial::clearReceiveNotice(); }

} // namespace dialer
