#pragma once
#include <cstdint>
#include <initializer_list>

// The modem lines of a serial port, for the driver and the device alike. DTR
// and RTS are the port's to raise; DSR and CTS are the modem's answer.
namespace platform {

enum class ModemLine : std::uint8_t {
  Dtr = 1 << 0,
  Rts = 1 << 1,
  Dsr = 1 << 2,
  Cts = 1 << 3,
};

// The lines that are raised; the rest are low.
struct ModemLines {
  std::uint8_t bits = 0;

  constexpr ModemLines() = default;
  constexpr ModemLines(std::initializer_list<ModemLine> raised) {
    for (ModemLine line : raised)
      this->raise(line);
  }
  constexpr bool has(ModemLine line) const { return (bits & static_cast<std::uint8_t>(line)) != 0; }
  constexpr void raise(ModemLine line) {
    bits = static_cast<std::uint8_t>(bits | static_cast<std::uint8_t>(line));
  }
  friend constexpr bool operator==(ModemLines, ModemLines) = default;
};

} // namespace platform
