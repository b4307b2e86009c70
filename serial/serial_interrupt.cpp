#include "serial/serial_logic.h"

// The interrupt handler's side of the driver: it fills the receive ring and
// drains the transmit ring, one byte per transmitter-empty condition.
namespace serial {

void queueJump(SerialPort &port, Uart &uart, std::uint8_t control) {
  if (port.txCount.load() >= RING_SIZE) {
    // The byte that was due next gives way.
    port.txOverflowCount.fetch_add(1);
    port.txRing[port.txRead] = control;
  } else {
    port.txRead = previousSlot(port.txRead);
    port.txRing[port.txRead] = control;
    port.txCount.fetch_add(1);
  }
  if (!uart.transmitterEmptyInterrupt())
    uart.setTransmitterEmptyInterrupt(true);
}

void discardTransmitQueue(SerialPort &port, Uart &uart) {
  uart.withInterruptsDisabled([&] {
    port.txRead = port.txWrite;
    port.txCount.store(0);
    uart.setTransmitterEmptyInterrupt(false);
  });
}

void waitModemReady(SerialPort &port, Uart &uart) {
  uart.setModemControl(DTR_AND_RTS);
  bool dsrReady = true;
  if (port.dsrWaitEnabled.load() && !uart.waitForModemLine(platform::ModemLine::Dsr)) {
    port.txWaitTimeouts.fetch_add(1);
    dsrReady = false;
  }
  if (dsrReady && port.ctsWaitEnabled.load() && !uart.waitForModemLine(platform::ModemLine::Cts))
    port.txWaitTimeouts.fetch_add(1);
  if (!uart.transmitterEmpty())
    port.txWaitTimeouts.fetch_add(1);
}

void onReceivedByte(SerialPort &port, Uart &uart, std::uint8_t byte) {
  port.lastReceived.store(uart.now().time_since_epoch().count());
  bool flowControl = port.xonXoffEnabled.load();
  if (flowControl) {
    // 7-bit frames may bring the parity bit along.
    std::uint8_t character = byte & 0x7F;
    if (character == XOFF)
      port.heldByPeer.store(true);
    else if (character == XON)
      port.heldByPeer.store(false);
  }
  if (port.rxCount.load() >= RING_SIZE) {
    port.rxOverflowCount.fetch_add(1);
    port.rxOverflowed.store(true);
    return;
  }
  port.rxRing[port.rxWrite] = byte;
  port.rxWrite = nextSlot(port.rxWrite);
  std::uint16_t unread = static_cast<std::uint16_t>(port.rxCount.fetch_add(1) + 1);
  if (flowControl && unread > XOFF_ABOVE && !port.xoffSent.load())
    uart.withInterruptsDisabled([&] {
      if (!port.xoffSent.load()) {
        queueJump(port, uart, XOFF);
        port.xoffSent.store(true);
      }
    });
}

namespace {

// The peer has sent nothing for HOLD_LAPSE since its XOFF.
bool holdLapsed(const SerialPort &port, Uart &uart) {
  std::chrono::steady_clock::time_point last{
      std::chrono::steady_clock::duration(port.lastReceived.load())};
  return uart.now() - last >= HOLD_LAPSE;
}

} // namespace

void onTransmitterEmpty(SerialPort &port, Uart &uart) {
  bool send = false;
  uart.withInterruptsDisabled([&] {
    if (port.heldByPeer.load() && holdLapsed(port, uart))
      port.heldByPeer.store(false);
    if (port.heldByPeer.load()) {
      if (!port.xoffSent.load()) {
        uart.setTransmitterEmptyInterrupt(false);
        return;
      }
      // Each side holds the other: we let go first.
      port.heldByPeer.store(false);
      port.xoffSent.store(false);
      queueJump(port, uart, XON);
    }
    if (port.txCount.load() == 0) {
      uart.setTransmitterEmptyInterrupt(false);
      return;
    }
    send = true;
  });
  if (!send)
    return;
  // Outside the lock: the waits may take a while. Only this handler takes
  // bytes out, but a caller may discard them all meanwhile. Whatever is at
  // the head when the waits end goes next.
  waitModemReady(port, uart);
  uart.withInterruptsDisabled([&] {
    if (port.txCount.load() == 0) {
      uart.setTransmitterEmptyInterrupt(false);
      return;
    }
    std::uint8_t byte = port.txRing[port.txRead];
    port.txRead = nextSlot(port.txRead);
    port.txCount.fetch_sub(1);
    uart.writeByte(byte);
    if (port.txCount.load() == 0)
      uart.setTransmitterEmptyInterrupt(false);
  });
}

void onLineStatus(SerialPort &port) {
  port.lineStatusCount.fetch_add(1);
}

} // namespace serial
