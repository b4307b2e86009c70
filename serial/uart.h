#pragma once
#include "platform/serial_device/line_format.h"
#include "platform/serial_device/modem_lines.h"
#include "platform/serial_device/serial_events.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>

// What the driver needs of the UART under it. The host's serial device
// provides the real one; tests script their own. Its events are the UART's
// interrupts, delivered on its own context (the handler).
namespace serial {

struct Uart {
  virtual ~Uart() = default;

  // Finds and sets up the port (1 to 4) at the speed and frame; no events yet.
  // False when the port is absent.
  virtual bool open(int portNumber, std::uint16_t baud, platform::LineFormat format) = 0;
  // Starts delivering events. False when the handler cannot run.
  virtual bool start(platform::SerialEvents events) = 0;
  // No event runs once this returns.
  virtual void stop() = 0;
  virtual void close() = 0;
  // The device went away while open; it stays so until close.
  virtual bool lost() = 0;

  // Waits, bounded, until queuedBytes() is 0 and the line has sent all.
  virtual void drain(const std::function<std::size_t()> &queuedBytes) = 0;

  virtual void writeByte(std::uint8_t byte) = 0;
  // Raises DTR and RTS where raised has them, drops them where not.
  virtual void setModemControl(platform::ModemLines raised) = 0;
  // Reads the modem status until the line (DSR or CTS) is raised, a bounded
  // number of times. False when it never was.
  virtual bool waitForModemLine(platform::ModemLine line) = 0;
  virtual bool transmitterEmpty() = 0;
  virtual void setTransmitterEmptyInterrupt(bool on) = 0;
  virtual bool transmitterEmptyInterrupt() = 0;

  // The caller's steps run with the handler's sending step held off.
  virtual void withInterruptsDisabled(const std::function<void()> &section) = 0;

  // The time, for how long the peer has been quiet.
  virtual std::chrono::steady_clock::time_point now() { return std::chrono::steady_clock::now(); }
};

} // namespace serial
