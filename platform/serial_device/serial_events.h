#pragma once
#include <cstdint>
#include <functional>

namespace platform {

// What a serial device reports, as a UART's interrupts would: called on the
// device's handler thread.
struct SerialEvents {
  std::function<void(std::uint8_t)> receivedByte;
  std::function<void()> transmitterEmpty; // room to send one byte, while enabled
  std::function<void()> lineStatus;       // one overrun, parity, framing or break
};

} // namespace platform
