#include "dialer/modem.h"

#include "console/text.h"
#include "console/timing.h"
#include "serial/serial_driver.h"

namespace dialer {
namespace {

constexpr std::int32_t CHARACTER_PAUSE_US = 20000;

std::int16_t operand(std::int32_t value) {
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(value));
}

} // namespace

void sendModemString(std::string_view text) {
  for (char c : text) {
    serial::serialRequest(serial::SerialCommand::PutChar,
                          static_cast<std::int16_t>(static_cast<unsigned char>(c)));
    console::delayMicroseconds(CHARACTER_PAUSE_US);
  }
}

bool openModemPort(const Dialer &d) {
  auto reply = serial::serialRequest(serial::SerialCommand::Open, 0, d.config.comPort,
                                     operand(d.baud),
                                     static_cast<std::int16_t>(serial::LineFormat::EightNone));
  return reply.status == serial::SerialStatus::Ok;
}

void closeModemPort() {
  serial::serialRequest(serial::SerialCommand::Close);
}

void initialiseModem(const Dialer &d) {
  if (d.config.comPort <= 0 || !openModemPort(d))
    return;
  sendModemString(RESET_COMMAND);
  console::pauseTicks(4);
  sendModemString(SETUP_COMMAND);
  if (!console::isBlank(d.config.initString)) {
    console::pauseTicks(4);
    sendModemString(console::trimBoth(d.config.initString) + "\r");
  }
  closeModemPort();
}

void resetModem(const Dialer &d) {
  if (d.config.comPort <= 0 || !openModemPort(d))
    return;
  sendModemString(RESET_COMMAND);
  closeModemPort();
}

} // namespace dialer
