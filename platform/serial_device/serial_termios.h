#pragma once
#include <cstdint>
#include <optional>
#include <termios.h>

// The line settings of a serial device as plain functions of the driver's
// speed and line format, so they can be checked without a device.
namespace platform {

// Line formats as the driver numbers them; any other value is 8N1.
inline constexpr std::uint8_t LINE_FORMAT_8N1 = 0;
inline constexpr std::uint8_t LINE_FORMAT_7O1 = 1;
inline constexpr std::uint8_t LINE_FORMAT_7E1 = 2;
inline constexpr std::uint8_t LINE_FORMAT_7M1 = 3;

struct LineSpeed {
  unsigned rate = 0; // bits per second
  speed_t code = B0; // the termios constant for it
};

// The standard rate for an asked one: the same rate when termios has it,
// else the nearest by ratio (a tie goes to the slower). nullopt for 0, which
// names no speed at all.
std::optional<LineSpeed> lineSpeedFor(unsigned baud);

// Bits per second of a termios speed constant; 0 when it is not one we know.
unsigned rateOfSpeedCode(speed_t code);

// The frame bits of c_cflag (CSIZE, PARENB, PARODD, CMSPAR) for a format.
tcflag_t frameFlagsFor(std::uint8_t lineFormat);

// Raw settings from scratch: no echo, no line editing, no translation, no
// flow control of the kernel's own (the driver does XON/XOFF itself); the
// receiver on, modem lines ignored for carrier (CLOCAL), DTR dropped at the
// last close (HUPCL).
termios rawLineSettings(LineSpeed speed, std::uint8_t lineFormat);

// Frame as a device reports it, e.g. 8 'N' 1 or 7 'M' 1.
struct LineFrame {
  int dataBits = 8;
  char parity = 'N'; // N, O, E, M (mark) or S (space)
  int stopBits = 1;
};
LineFrame frameOf(const termios &settings);

// Start, data, parity and stop bits of one character in this frame.
unsigned bitsPerCharacter(const termios &settings);

} // namespace platform
