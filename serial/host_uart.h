#pragma once
#include "platform/serial_device/serial_device.h"
#include "serial/uart.h"

namespace serial {

// The UART of the host: the serial device of platform/, which it owns. The
// driver's one HostUart is in its context (serial_driver.cpp).
struct HostUart final : Uart {
  platform::SerialDevice device;

  bool open(int portNumber, std::uint16_t baud, platform::LineFormat format) override {
    return device.open(portNumber, baud, format);
  }
  bool start(platform::SerialEvents events) override {
    return device.startHandler(std::move(events));
  }
  void stop() override { device.stopHandler(); }
  void close() override { device.close(); }
  bool lost() override { return device.lost(); }
  void drain(const std::function<std::size_t()> &queuedBytes) override {
    device.drain(queuedBytes);
  }
  void writeByte(std::uint8_t byte) override { device.writeByte(byte); }
  void setModemControl(platform::ModemLines raised) override { device.setModemOutputs(raised); }
  bool waitForModemLine(platform::ModemLine line) override { return device.awaitModemLine(line); }
  bool transmitterEmpty() override { return device.transmitterEmpty(); }
  void setTransmitterEmptyInterrupt(bool on) override { device.enableTransmitterEmpty(on); }
  bool transmitterEmptyInterrupt() override { return device.transmitterEmptyEnabled(); }
  void withInterruptsDisabled(const std::function<void()> &section) override {
    device.withInterruptsDisabled(section);
  }
};

Uart &hostUart();

// The device under hostUart(), e.g. to say where its COM links are.
platform::SerialDevice &hostSerialDevice();

} // namespace serial
