#pragma once
#include <cstdint>

// The frame of a serial line, for the driver and the device alike: the four
// formats the driver offers, and any frame spelled out bit by bit.
namespace platform {

// Numbered as the driver's format operand.
enum class LineFormat : std::uint8_t {
  EightNone = 0,
  SevenOdd = 1,
  SevenEven = 2,
  SevenMark = 3,
};

// The format a number names; any other number is 8N1.
constexpr LineFormat lineFormatNumbered(std::uint8_t number) {
  return number <= static_cast<std::uint8_t>(LineFormat::SevenMark)
             ? static_cast<LineFormat>(number)
             : LineFormat::EightNone;
}

// Spelled as the letters of "8N1" or "7M1".
enum class Parity : char {
  None = 'N',
  Odd = 'O',
  Even = 'E',
  Mark = 'M',  // always 1
  Space = 'S', // always 0
};

struct LineFrame {
  int dataBits = 8;
  Parity parity = Parity::None;
  int stopBits = 1;

  friend constexpr bool operator==(const LineFrame &, const LineFrame &) = default;
};

constexpr LineFrame frameOf(LineFormat format) {
  switch (format) {
  case LineFormat::SevenOdd:
    return {7, Parity::Odd, 1};
  case LineFormat::SevenEven:
    return {7, Parity::Even, 1};
  case LineFormat::SevenMark:
    return {7, Parity::Mark, 1};
  case LineFormat::EightNone:
    break;
  }
  return {8, Parity::None, 1};
}

// Start, data, parity and stop bits of one character.
constexpr unsigned bitsPerCharacter(LineFrame frame) {
  return 1u + static_cast<unsigned>(frame.dataBits) + (frame.parity == Parity::None ? 0u : 1u) +
         static_cast<unsigned>(frame.stopBits);
}

} // namespace platform
