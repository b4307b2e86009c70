#pragma once
#include "platform/serial_device/serial_device.h"
#include "serial/uart.h"

namespace serial {

// The UART of the host: the serial device of platform/, which it owns.
Uart &hostUart();

// The device under hostUart(), e.g. to say where its COM links are.
platform::SerialDevice &hostSerialDevice();

} // namespace serial
