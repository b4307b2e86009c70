/*
 * Wraps ioctl and termios calls on a descriptor that the caller owns and keeps open, handing each
 * outcome back as a return value. Nothing is remembered between calls. The modem-line, queue and
 * counter requests share one retry loop, so a signal does not show up there as a failure. ENOTTY
 * and EINVAL are then either forgiven, with a usable value left in the output, or passed on, as
 * for the error counters.
 */
#include "platform/serial_device/serial_lines.h"

#include <cerrno>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace platform::serial_lines {
namespace {

// The modem-line ioctls that a device without such lines refuses.
bool hasNoModemLines(int err) {
  return err == ENOTTY || err == EINVAL;
}

int ioctlRetrying(int fd, unsigned long request, void *arg) {
  for (;;) {
    if (::ioctl(fd, request, arg) == 0)
      return 0;
    if (errno != EINTR)
      return errno;
  }
}

} // namespace

bool isTerminal(int fd) {
  termios t{};
  return ::isatty(fd) == 1 && ::tcgetattr(fd, &t) == 0;
}

int applySettings(int fd, const termios &settings) {
  for (;;) {
    if (::tcsetattr(fd, TCSANOW, &settings) == 0)
      return 0;
    // A signal cut the call short, so the same settings are applied again.
    if (errno != EINTR)
      return errno;
  }
}

int readSettings(int fd, termios &settings) {
  return ::tcgetattr(fd, &settings) == 0 ? 0 : errno;
}

int setModemOutputs(int fd, ModemLines raised) {
  bool dtr = raised.has(ModemLine::Dtr);
  bool rts = raised.has(ModemLine::Rts);
  // Each line lands in exactly one mask: with only DTR in raised, raise is TIOCM_DTR and drop is
  // TIOCM_RTS.
  int raise = (dtr ? TIOCM_DTR : 0) | (rts ? TIOCM_RTS : 0);
  int drop = (dtr ? 0 : TIOCM_DTR) | (rts ? 0 : TIOCM_RTS);
  int err = 0;
  if (raise != 0)
    err = ioctlRetrying(fd, TIOCMBIS, &raise);
  // A failed raise skips the drop, so its errno is the one judged below.
  if (err == 0 && drop != 0)
    err = ioctlRetrying(fd, TIOCMBIC, &drop);
  return hasNoModemLines(err) ? 0 : err;
}

int readModemLines(int fd, ModemLines &raised) {
  int lines = 0;
  int err = ioctlRetrying(fd, TIOCMGET, &lines);
  if (err != 0) {
    // Set before the error is judged, so even EIO leaves DSR and CTS raised while the errno is
    // returned.
    raised = ModemLines{ModemLine::Dsr, ModemLine::Cts};
    return hasNoModemLines(err) ? 0 : err;
  }
  struct Bit {
    int mask;
    ModemLine line;
  };
  raised = ModemLines{};
  for (Bit b : {Bit{TIOCM_DTR, ModemLine::Dtr}, Bit{TIOCM_RTS, ModemLine::Rts},
                Bit{TIOCM_DSR, ModemLine::Dsr}, Bit{TIOCM_CTS, ModemLine::Cts}})
    if ((lines & b.mask) != 0)
      raised.raise(b.line);
  return 0;
}

int outputQueueLength(int fd, int &bytes) {
  bytes = 0;
  return ioctlRetrying(fd, TIOCOUTQ, &bytes);
}

int transmitterIdle(int fd, bool &idle) {
  // Presumed idle first, so a refused request leaves true behind.
  idle = true;
  int lineStatus = 0;
  int err = ioctlRetrying(fd, TIOCSERGETLSR, &lineStatus);
  if (err != 0)
    return hasNoModemLines(err) ? 0 : err;
  idle = (lineStatus & TIOCSER_TEMT) != 0;
  return 0;
}

int lineErrorTotal(int fd, std::uint64_t &total) {
  serial_icounter_struct counts{};
  int err = ioctlRetrying(fd, TIOCGICOUNT, &counts);
  if (err != 0)
    return err;
  // The counters are ints; widening each before adding keeps the sum from overflowing.
  total = static_cast<std::uint64_t>(counts.frame) + static_cast<std::uint64_t>(counts.overrun) +
          static_cast<std::uint64_t>(counts.parity) + static_cast<std::uint64_t>(counts.brk) +
          static_cast<std::uint64_t>(counts.buf_overrun);
  return 0;
}

int discardInput(int fd) {
  return ::tcflush(fd, TCIFLUSH) == 0 ? 0 : errno;
}

int discardOutput(int fd) {
  return ::tcflush(fd, TCOFLUSH) == 0 ? 0 : errno;
}

bool isDeviceGone(int err) {
  return err == EIO || err == ENXIO || err == ENODEV;
}

} // namespace platform::serial_lines
