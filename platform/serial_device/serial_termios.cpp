#include "platform/serial_device/serial_termios.h"

#include <array>
#include <cstring>

namespace platform {
namespace {

// The rates termios names, slowest first. The driver's speed operand is 16
// bits wide, so rates above 57600 cannot be asked for; the higher constants
// are listed so that reading a device's speed still gives its number.
constexpr std::array<LineSpeed, 22> STANDARD_SPEEDS{{
    {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
    {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
    {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
    {576000, B576000}, {921600, B921600},
}};

} // namespace

std::optional<LineSpeed> lineSpeedFor(unsigned baud) {
  if (baud == 0)
    return std::nullopt;
  // How far a rate lies from the asked one, as a ratio of at least 1.
  auto distance = [baud](unsigned rate) {
    return rate > baud ? static_cast<double>(rate) / baud : static_cast<double>(baud) / rate;
  };
  const LineSpeed *best = &STANDARD_SPEEDS.front();
  for (const LineSpeed &s : STANDARD_SPEEDS)
    if (distance(s.rate) < distance(best->rate))
      best = &s;
  return *best;
}

unsigned rateOfSpeedCode(speed_t code) {
  for (const LineSpeed &s : STANDARD_SPEEDS)
    if (s.code == code)
      return s.rate;
  return 0;
}

tcflag_t frameFlagsFor(LineFrame frame) {
  tcflag_t flags = 0;
  switch (frame.dataBits) {
  case 5:
    flags = CS5;
    break;
  case 6:
    flags = CS6;
    break;
  case 7:
    flags = CS7;
    break;
  default:
    flags = CS8;
    break;
  }
  switch (frame.parity) {
  case Parity::None:
    break;
  case Parity::Odd:
    flags |= PARENB | PARODD;
    break;
  case Parity::Even:
    flags |= PARENB;
    break;
  case Parity::Mark:
    // Stick parity: with PARODD the parity bit is always 1.
    flags |= PARENB | PARODD | CMSPAR;
    break;
  case Parity::Space:
    flags |= PARENB | CMSPAR;
    break;
  }
  if (frame.stopBits == 2)
    flags |= CSTOPB;
  return flags;
}

termios rawLineSettings(LineSpeed speed, LineFormat format) {
  termios t;
  std::memset(&t, 0, sizeof t);
  t.c_iflag = 0;
  t.c_oflag = 0;
  t.c_lflag = 0;
  t.c_cflag = CREAD | CLOCAL | HUPCL | frameFlagsFor(frameOf(format));
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  cfsetispeed(&t, speed.code);
  cfsetospeed(&t, speed.code);
  return t;
}

LineFrame frameOf(const termios &settings) {
  LineFrame f;
  switch (settings.c_cflag & CSIZE) {
  case CS5:
    f.dataBits = 5;
    break;
  case CS6:
    f.dataBits = 6;
    break;
  case CS7:
    f.dataBits = 7;
    break;
  default:
    f.dataBits = 8;
    break;
  }
  if ((settings.c_cflag & PARENB) == 0)
    f.parity = Parity::None;
  else if (settings.c_cflag & CMSPAR)
    f.parity = (settings.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
  else
    f.parity = (settings.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
  f.stopBits = (settings.c_cflag & CSTOPB) ? 2 : 1;
  return f;
}

} // namespace platform
