#pragma once
#include "serial/serial_port.h"
#include "serial/uart.h"

#include <cstdint>

// The driver's logic over a given state block and UART, so that a scripted
// UART can drive it. serialDispatch runs it on the static block and the host.
namespace serial {

void dispatch(SerialPort &port, Uart &uart, std::int16_t &command, std::int16_t &data,
              std::int16_t &portOperand, std::int16_t &baud, std::int16_t &format);

// Drops every byte still queued to send (a dial the line did not take, which
// must not go out later). Runs with interrupts disabled.
void discardTransmitQueue(SerialPort &port, Uart &uart);

// The interrupt handler, one entry per UART condition.
void onReceivedByte(SerialPort &port, Uart &uart, std::uint8_t byte);
void onTransmitterEmpty(SerialPort &port, Uart &uart);
void onLineStatus(SerialPort &port);

// Puts a flow-control character ahead of everything queued. Runs with
// interrupts disabled.
void queueJump(SerialPort &port, Uart &uart, std::uint8_t control);

// Before each byte goes out: DTR and RTS up, then the DSR and CTS waits.
void waitModemReady(SerialPort &port, Uart &uart);

} // namespace serial
