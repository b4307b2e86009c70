#pragma once
#include "serial/uart.h"

namespace serial {

// The UART of the host: the serial device of platform/.
Uart &hostUart();

} // namespace serial
