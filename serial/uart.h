#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>

// What the driver needs of the UART under it. The host's serial device
// provides the real one; tests script their own.
namespace serial {

enum class ModemLine { Dsr, Cts };

// The UART's interrupts, delivered on its own context (the handler).
struct UartEvents {
  std::function<void(std::uint8_t)> receivedByte;
  std::function<void()> transmitterEmpty; // room to send one byte, while enabled
  std::function<void()> lineStatus;       // overrun, parity, framing or break
};

struct Uart {
  virtual ~Uart() = default;

  // Finds and sets up the port (1 or 2) at the speed and frame; no events yet.
  // False when the port is absent.
  virtual bool open(int portNumber, std::uint16_t baud, std::uint8_t lineFormat) = 0;
  // Starts delivering events. False when the handler cannot run.
  virtual bool start(UartEvents events) = 0;
  // No event runs once this returns.
  virtual void stop() = 0;
  virtual void close() = 0;
  // The device went away while open; it stays so until close.
  virtual bool lost() = 0;

  // Waits, bounded, until queuedBytes() is 0 and the line has sent all.
  virtual void drain(const std::function<std::size_t()> &queuedBytes) = 0;

  virtual void writeByte(std::uint8_t byte) = 0;
  virtual void setModemControl(bool dtr, bool rts) = 0;
  // Reads the modem status until the line is raised, a bounded number of
  // times. False when it never was.
  virtual bool waitForModemLine(ModemLine line) = 0;
  virtual bool transmitterEmpty() = 0;
  virtual void setTransmitterEmptyInterrupt(bool on) = 0;
  virtual bool transmitterEmptyInterrupt() = 0;

  // The caller's steps run with the handler's sending step held off.
  virtual void withInterruptsDisabled(const std::function<void()> &section) = 0;
};

} // namespace serial
