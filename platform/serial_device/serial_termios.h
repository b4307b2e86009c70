#pragma once
#include "platform/serial_device/line_format.h"

#include <optional>
#include <termios.h>

// The line settings of a serial device as plain functions of the driver's
// speed and line format, so they can be checked without a device.
namespace platform {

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

// The frame bits of c_cflag (CSIZE, PARENB, PARODD, CMSPAR, CSTOPB).
tcflag_t frameFlagsFor(LineFrame frame);

// Raw settings from scratch: no echo, no line editing, no translation, no
// flow control of the kernel's own (the driver does XON/XOFF itself); the
// receiver on, modem lines ignored for carrier (CLOCAL), DTR dropped at the
// last close (HUPCL).
termios rawLineSettings(LineSpeed speed, LineFormat format);

// The frame as a device reports it.
LineFrame frameOf(const termios &settings);

} // namespace platform
