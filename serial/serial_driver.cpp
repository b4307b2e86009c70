#include "serial/serial_driver.h"

#include "serial/host_uart.h"
#include "serial/serial_logic.h"

namespace serial {
namespace {

// The one state block of the driver, for the whole run.
SerialPort &portBlock() {
  static SerialPort port;
  return port;
}

} // namespace

void serialDispatch(std::int16_t &command, std::int16_t &data, std::int16_t &port,
                    std::int16_t &baud, std::int16_t &format) {
  // The port block first, so it is destroyed after the UART, whose handler
  // thread uses it until the UART closes.
  SerialPort &block = portBlock();
  Uart &uart = hostUart();
  dispatch(block, uart, command, data, port, baud, format);
}

SerialReply serialRequest(SerialCommand command, std::int16_t data, std::int16_t port,
                          std::int16_t baud, std::int16_t format) {
  auto code = static_cast<std::int16_t>(command);
  serialDispatch(code, data, port, baud, format);
  return SerialReply{static_cast<SerialStatus>(code), data, port, baud, format};
}

} // namespace serial
