/*
 * Puts the platform's serial functions behind the Uart interface, so that the driver's logic can
 * run on the host's real device. The object has no fields; calls pass straight through to the
 * platform layer.
 */
#include "serial/host_uart.h"

#include "platform/serial_device/serial_device.h"

namespace serial {
namespace {

struct HostUart final : Uart {
  bool open(int portNumber, std::uint16_t baud, std::uint8_t lineFormat) override {
    return platform::openSerialDevice(portNumber, baud, lineFormat);
  }
  // The callbacks are moved over and matched by position, so their order here must agree with the
  // fields of SerialDeviceHandler.
  bool start(UartEvents events) override {
    return platform::startSerialHandler(platform::SerialDeviceHandler{
        std::move(events.receivedByte),
        std::move(events.transmitterEmpty),
        std::move(events.lineStatus),
    });
  }
  void stop() override { platform::stopSerialHandler(); }
  void close() override { platform::closeSerialDevice(); }
  bool lost() override { return platform::serialDeviceLost(); }
  void drain(const std::function<std::size_t()> &queuedBytes) override {
    platform::waitSerialDrain(queuedBytes);
  }
  void writeByte(std::uint8_t byte) override { platform::serialWriteByte(byte); }
  void setModemControl(bool dtr, bool rts) override { platform::serialSetModemControl(dtr, rts); }
  bool waitForModemLine(ModemLine line) override {
    // Dsr maps to Dsr; whatever else is passed is awaited as Cts.
    return platform::serialAwaitModemLine(line == ModemLine::Dsr ? platform::SerialModemLine::Dsr
                                                                 : platform::SerialModemLine::Cts);
  }
  bool transmitterEmpty() override { return platform::serialTransmitterEmpty(); }
  void setTransmitterEmptyInterrupt(bool on) override {
    platform::serialEnableTransmitterEmpty(on);
  }
  bool transmitterEmptyInterrupt() override { return platform::serialTransmitterEmptyEnabled(); }
  void withInterruptsDisabled(const std::function<void()> &section) override {
    platform::serialWithInterruptsDisabled(section);
  }
};

} // namespace

// Built on the first call, which C++ makes thread-safe, and shared by later callers.
Uart &hostUart() {
  static HostUart uart;
  return uart;
}

} // namespace serial
