#include "serial/serial_driver.h"

#include "serial/host_uart.h"
#include "serial/serial_logic.h"

namespace serial {
namespace {

// The driver's state, one per process for the whole run: the port block and
// the host's UART under it. The UART goes first at exit (members are
// destroyed in reverse), since its handler thread uses the port block until
// the UART closes.
struct DriverContext {
  SerialPort port;
  HostUart uart;
};

DriverContext &driverContext() {
  static DriverContext context;
  return context;
}

} // namespace

Uart &hostUart() {
  return driverContext().uart;
}

platform::SerialDevice &hostSerialDevice() {
  return driverContext().uart.device;
}

std::uint64_t portAppearance() {
  return driverContext().uart.device.appearance();
}

void serialDispatch(std::int16_t &command, std::int16_t &data, std::int16_t &port,
                    std::int16_t &baud, std::int16_t &format) {
  DriverContext &context = driverContext();
  dispatch(context.port, context.uart, command, data, port, baud, format);
}

int receiveNoticeFd() {
  return driverContext().uart.device.receiveNotice();
}

void clearReceiveNotice() {
  driverContext().uart.device.clearReceiveNotice();
}

void discardUnsentBytes() {
  DriverContext &context = driverContext();
  discardTransmitQueue(context.port, context.uart);
}

SerialReply serialRequest(SerialCommand command, std::int16_t data, std::int16_t port,
                          std::int16_t baud, std::int16_t format) {
  auto code = static_cast<std::int16_t>(command);
  serialDispatch(code, data, port, baud, format);
  return SerialReply{static_cast<SerialStatus>(code), data, port, baud, format};
}

} // namespace serial
