/*
 * Carries out one command on the port block and its UART, handing results back through the
 * caller's operands. Opening, closing, reading and writing first release a device that has
 * vanished, and only then trust isOpen. Reads empty the ring that onReceivedByte fills; writes
 * fill the ring that onTransmitterEmpty empties. While the handler runs, changes to the transmit
 * ring are made with interrupts disabled.
 */
#include "serial/serial_driver.h"
#include "serial/serial_logic.h"

// The caller's side of the driver: the nine commands.
namespace serial {
namespace {

std::uint8_t lowByte(std::int16_t value) {
  return static_cast<std::uint8_t>(value & 0xFF);
}

// A device that vanished leaves the port closed: its handler has stopped and
// what is left of it is released here, on the caller's side.
void forgetVanishedDevice(SerialPort &port, Uart &uart) {
  if (!port.isOpen || !uart.lost())
    return;
  uart.stop();
  uart.close();
  port.isOpen = false;
}

// Needs the handler not to be running, since the indices are plain integers: openPort calls it
// before start. Old bytes stay in the rings, but zero counts put them out of reach.
void resetQueues(SerialPort &port) {
  port.xoffSent.store(false);
  port.heldByPeer.store(false);
  port.txRead = 0;
  port.txWrite = 0;
  port.txCount.store(0);
  port.rxRead = 0;
  port.rxWrite = 0;
  port.rxCount.store(0);
}

SerialStatus closePort(SerialPort &port, Uart &uart) {
  forgetVanishedDevice(port, uart);
  if (!port.isOpen)
    return SerialStatus::NotOpen;
  // The hang-up command must reach the modem before DTR falls.
  uart.drain([&port] { return static_cast<std::size_t>(port.txCount.load()); });
  // The handler may go only now, because the drain relies on onTransmitterEmpty to take bytes out
  // of the ring.
  uart.setTransmitterEmptyInterrupt(false);
  uart.stop();
  uart.setModemControl(platform::ModemLines{});
  uart.close();
  port.isOpen = false;
  return SerialStatus::Ok;
}

SerialStatus openPort(SerialPort &port, Uart &uart, std::int16_t portOperand, std::int16_t baud,
                      std::int16_t format) {
  // Callers never open twice; if one does, the new settings win.
  forgetVanishedDevice(port, uart);
  if (port.isOpen)
    closePort(port, uart);
  // Only the low byte counts: 0x0102 opens port 2, while 0 and 5 both fall back to port 1.
  const std::uint8_t asked = lowByte(portOperand);
  port.portNumber = asked >= 1 && asked <= 4 ? asked : 1;
  port.rxOverflowCount.store(0);
  port.txOverflowCount.store(0);
  port.lineStatusCount.store(0);
  port.txWaitTimeouts.store(0);

  // Rates above 32767 arrive negative: 38400 comes in as -27136, and the cast restores it.
  auto speed = static_cast<std::uint16_t>(baud);
  platform::LineFormat lineFormat = platform::lineFormatNumbered(lowByte(format));
  if (!uart.open(port.portNumber, speed, lineFormat))
    return SerialStatus::NotOpen;
  port.baud = speed;
  port.lineFormat = lineFormat;
  resetQueues(port);
  // The callbacks hold references, so port and uart must outlive the handler.
  platform::SerialEvents events{
      [&port, &uart](std::uint8_t byte) { onReceivedByte(port, uart, byte); },
      [&port, &uart] { onTransmitterEmpty(port, uart); },
      [&port] { onLineStatus(port); },
  };
  if (!uart.start(std::move(events))) {
    uart.close();
    return SerialStatus::NotOpen;
  }
  port.isOpen = true;
  uart.setModemControl(DTR_AND_RTS);
  return SerialStatus::Ok;
}

SerialStatus getChar(SerialPort &port, Uart &uart, std::int16_t &data) {
  forgetVanishedDevice(port, uart);
  if (!port.isOpen)
    return SerialStatus::NotOpen;
  if (port.rxCount.load() == 0)
    return SerialStatus::NoData;
  // The byte is read before rxCount drops, because a lower count lets onReceivedByte reuse the
  // slot.
  std::uint8_t byte = port.rxRing[port.rxRead];
  if (platform::frameOf(port.lineFormat).dataBits == 7)
    byte &= 0x7F; // the parity bit
  data = byte;
  port.rxRead = nextSlot(port.rxRead);
  // fetch_sub returns the old count, so 12 gives 11 unread, the first value low enough to release
  // the peer.
  std::uint16_t unread = static_cast<std::uint16_t>(port.rxCount.fetch_sub(1) - 1);

  SerialStatus status = SerialStatus::Ok;
  if (port.xonXoffEnabled.load() && unread < XON_BELOW && port.xoffSent.load()) {
    bool released = false;
    // xoffSent is tested again here because onTransmitterEmpty may have cleared it and queued its
    // own XON since the first test.
    uart.withInterruptsDisabled([&] {
      if (port.xoffSent.load()) {
        port.xoffSent.store(false);
        queueJump(port, uart, XON);
        released = true;
      }
    });
    // Lost input is reported once, by the read that lets the peer go on.
    if (released && port.rxOverflowed.exchange(false))
      status = SerialStatus::Overflowed;
  }
  return status;
}

SerialStatus putChar(SerialPort &port, Uart &uart, std::int16_t data) {
  forgetVanishedDevice(port, uart);
  if (!port.isOpen)
    return SerialStatus::NotOpen;
  SerialStatus status = SerialStatus::Ok;
  // With 127 bytes queued a queueJump from the handler would take the very
  // slot filled here, so the test, the store and the count go together.
  uart.withInterruptsDisabled([&] {
    if (port.txCount.load() >= RING_SIZE) {
      port.txOverflowCount.fetch_add(1);
      status = SerialStatus::TxFull;
      return;
    }
    port.txRing[port.txWrite] = lowByte(data);
    port.txWrite = nextSlot(port.txWrite);
    port.txCount.fetch_add(1);
    // The handler switches this interrupt off when the ring runs empty or the peer holds us, so a
    // new byte has to switch it on again.
    if (!uart.transmitterEmptyInterrupt())
      uart.setTransmitterEmptyInterrupt(true);
  });
  return status;
}

// Load and store are separate steps, which is enough while the handler only reads the options.
std::int16_t toggle(std::atomic<bool> &option) {
  bool now = !option.load();
  option.store(now);
  return now ? 1 : 0;
}

// Keeps the bit pattern, so a count of 40000 reaches the caller as -25536.
std::int16_t asOperand(std::uint16_t value) {
  return static_cast<std::int16_t>(value);
}

} // namespace

void dispatch(SerialPort &port, Uart &uart, std::int16_t &command, std::int16_t &data,
              std::int16_t &portOperand, std::int16_t &baud, std::int16_t &format) {
  SerialStatus status = SerialStatus::Ok;
  // The high byte is ignored: 0x0203 is a PutChar. Unknown codes reach the default case.
  switch (static_cast<SerialCommand>(lowByte(command))) {
  case SerialCommand::Open:
    status = openPort(port, uart, portOperand, baud, format);
    break;
  case SerialCommand::GetChar:
    status = getChar(port, uart, data);
    break;
  case SerialCommand::PutChar:
    status = putChar(port, uart, data);
    break;
  case SerialCommand::QueueCounts:
    data = asOperand(port.rxCount.load());
    portOperand = asOperand(port.txCount.load());
    break;
  case SerialCommand::ErrorCounts:
    data = asOperand(port.rxOverflowCount.load());
    portOperand = asOperand(port.txOverflowCount.load());
    baud = asOperand(port.lineStatusCount.load());
    format = asOperand(port.txWaitTimeouts.load());
    break;
  case SerialCommand::ToggleXonXoff:
    data = toggle(port.xonXoffEnabled);
    break;
  case SerialCommand::ToggleDsrWait:
    data = toggle(port.dsrWaitEnabled);
    break;
  case SerialCommand::ToggleCtsWait:
    data = toggle(port.ctsWaitEnabled);
    break;
  case SerialCommand::Close:
    status = closePort(port, uart);
    break;
  default:
    status = SerialStatus::BadCommand;
    break;
  }
  // The status replaces the command code, so a caller must set command again before the next call.
  command = static_cast<std::int16_t>(status);
}

} // namespace serial
