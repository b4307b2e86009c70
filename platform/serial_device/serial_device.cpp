#include "platform/serial_device/serial_device.h"

#include "platform/files/files.h"
#include "platform/serial_device/serial_lines.h"
#include "platform/serial_device/serial_termios.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {
namespace {

using Clock = std::chrono::steady_clock;

// A PC read the modem-status register 1000 times, about a millisecond. A host
// read can cost a USB round trip, so the wait is bounded in time as well.
constexpr int MODEM_WAIT_POLLS = 1000;
constexpr auto MODEM_WAIT_LIMIT = std::chrono::milliseconds(10);
constexpr auto MODEM_POLL_PAUSE = std::chrono::microseconds(10);

// The handler writes only after poll() reported room, so a full device is a
// rare race; it gets a moment, not a hang.
constexpr int WRITE_ROOM_WAIT_MS = 100;

constexpr auto DRAIN_GRACE = std::chrono::seconds(1);
constexpr auto DRAIN_POLL = std::chrono::milliseconds(2);

struct SerialDeviceState {
  std::string linkDirectory;
  int fd = -1;
  int wakeFd = -1;
  unsigned rate = 0;
  unsigned bitsPerChar = 10;
  std::uint64_t lineErrorsSeen = 0;
  SerialDeviceHandler handler;
  std::thread handlerThread;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> lost{false};
  std::atomic<bool> transmitterEmptyEnabled{false};
  std::mutex interruptsDisabled;
};

SerialDeviceState &state() {
  static SerialDeviceState s;
  return s;
}

void closeDescriptor(int fd) {
  // Linux releases the descriptor even when close reports EINTR.
  if (fd >= 0)
    ::close(fd);
}

void wakeHandler(SerialDeviceState &s) {
  if (s.wakeFd < 0)
    return;
  std::uint64_t one = 1;
  // A full counter already means "wake up"; nothing else can go wrong here.
  while (::write(s.wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void clearWake(SerialDeviceState &s) {
  std::uint64_t count = 0;
  while (::read(s.wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

// One read of what has arrived. False when the device has gone.
bool receiveAvailable(SerialDeviceState &s) {
  std::uint8_t buffer[256];
  for (;;) {
    ssize_t n = ::read(s.fd, buffer, sizeof buffer);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i)
        s.handler.receivedByte(buffer[i]);
      return true;
    }
    if (n == 0)
      return false; // a terminal reads end-of-file only after a hang-up
    if (errno == EINTR)
      continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void reportLineErrors(SerialDeviceState &s) {
  std::uint64_t total = 0;
  if (serial_lines::lineErrorTotal(s.fd, total) != 0 || total <= s.lineErrorsSeen)
    return;
  std::uint64_t fresh = std::min<std::uint64_t>(total - s.lineErrorsSeen, 65535);
  s.lineErrorsSeen = total;
  if (s.handler.lineStatus)
    for (std::uint64_t i = 0; i < fresh; ++i)
      s.handler.lineStatus();
}

void handlerLoop(SerialDeviceState &s) {
  while (!s.stopRequested.load()) {
    bool wantRoom = s.transmitterEmptyEnabled.load();
    pollfd fds[2] = {
        {s.fd, static_cast<short>(POLLIN | (wantRoom ? POLLOUT : 0)), 0},
        {s.wakeFd, POLLIN, 0},
    };
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      s.lost.store(true);
      return;
    }
    if (fds[1].revents & POLLIN)
      clearWake(s);
    if (s.stopRequested.load())
      return;
    short events = fds[0].revents;
    if (events & POLLNVAL) {
      s.lost.store(true);
      return;
    }
    if (events & POLLIN) {
      if (!receiveAvailable(s)) {
        s.lost.store(true);
        return;
      }
      reportLineErrors(s);
    } else if (events & (POLLHUP | POLLERR)) {
      s.lost.store(true);
      return;
    }
    if ((events & POLLOUT) && s.transmitterEmptyEnabled.load() && s.handler.transmitterEmpty)
      s.handler.transmitterEmpty();
    if (s.lost.load())
      return; // the sending step found the device gone
  }
}

bool lockExclusive(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

// Gives up a half-made open: the caller's errno is kept for lastError.
bool abandonOpen(int fd, int err) {
  closeDescriptor(fd);
  setLastError(err);
  return false;
}

} // namespace

void setSerialLinkDirectory(const std::string &dir) {
  state().linkDirectory = dir;
}

std::string serialDevicePath(int portNumber) {
  bool second = portNumber == 2;
  const SerialDeviceState &s = state();
  std::string dir = s.linkDirectory.empty() ? programDir() : s.linkDirectory;
  if (!dir.empty()) {
    if (dir.back() != '/')
      dir += '/';
    std::string link = resolvePath(dir + (second ? "COM2" : "COM1"));
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
      char target[PATH_MAX];
      // A dangling link stays as it is: opening it fails, the port is absent.
      return ::realpath(link.c_str(), target) != nullptr ? std::string(target) : link;
    }
  }
  return second ? "/dev/ttyS1" : "/dev/ttyS0";
}

bool openSerialDevice(int portNumber, std::uint16_t baud, std::uint8_t lineFormat) {
  SerialDeviceState &s = state();
  if (s.fd >= 0)
    closeSerialDevice();
  std::optional<LineSpeed> speed = lineSpeedFor(baud);
  if (!speed) {
    setLastError(EINVAL);
    return false;
  }
  std::string path = serialDevicePath(portNumber);
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    setLastError(errno);
    return false;
  }
  if (!serial_lines::isTerminal(fd))
    return abandonOpen(fd, ENOTTY);
  if (!lockExclusive(fd))
    return abandonOpen(fd, errno);
  if (int err = serial_lines::applySettings(fd, rawLineSettings(*speed, lineFormat)); err != 0)
    return abandonOpen(fd, err);
  // Whatever arrived before we were listening is stale. The output side is
  // left alone: a pseudo-terminal's peer may not have read the last session.
  serial_lines::discardInput(fd);
  int wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wakeFd < 0)
    return abandonOpen(fd, errno);

  s.fd = fd;
  s.wakeFd = wakeFd;
  s.rate = speed->rate;
  termios actual{};
  s.bitsPerChar = serial_lines::readSettings(fd, actual) == 0 ? bitsPerCharacter(actual) : 10;
  s.lineErrorsSeen = 0;
  serial_lines::lineErrorTotal(fd, s.lineErrorsSeen);
  s.stopRequested.store(false);
  s.lost.store(false);
  s.transmitterEmptyEnabled.store(false);
  return true;
}

bool startSerialHandler(SerialDeviceHandler handler) {
  SerialDeviceState &s = state();
  if (s.fd < 0 || s.handlerThread.joinable())
    return false;
  s.handler = std::move(handler);
  s.stopRequested.store(false);
  // The thread starts with every signal blocked, so the terminal's signals
  // always reach the main thread.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  bool started = true;
  try {
    s.handlerThread = std::thread(handlerLoop, std::ref(s));
  } catch (const std::system_error &e) {
    setLastError(e.code().value());
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

void stopSerialHandler() {
  SerialDeviceState &s = state();
  if (!s.handlerThread.joinable())
    return;
  s.stopRequested.store(true);
  wakeHandler(s);
  s.handlerThread.join();
}

void waitSerialDrain(const std::function<std::size_t()> &queuedBytes) {
  SerialDeviceState &s = state();
  if (s.fd < 0 || s.rate == 0)
    return;
  int inDevice = 0;
  serial_lines::outputQueueLength(s.fd, inDevice);
  std::uint64_t pending = queuedBytes() + static_cast<std::uint64_t>(std::max(inDevice, 0));
  auto lineTime = std::chrono::microseconds(pending * s.bitsPerChar * 1'000'000u / s.rate);
  Clock::time_point deadline = Clock::now() + lineTime + DRAIN_GRACE;
  for (;;) {
    // Without the handler the ring cannot move.
    if (s.lost.load() || !s.handlerThread.joinable())
      return;
    int left = 0;
    int err = serial_lines::outputQueueLength(s.fd, left);
    if (err != 0 && serial_lines::isDeviceGone(err))
      return;
    // The kernel's queue empties into the UART's FIFO: DTR must not fall
    // while the end of the hang-up command is still in there.
    bool idle = true;
    if (queuedBytes() == 0 && (err != 0 || left == 0) &&
        (serial_lines::transmitterIdle(s.fd, idle) != 0 || idle))
      return;
    Clock::time_point now = Clock::now();
    if (now >= deadline)
      return;
    std::this_thread::sleep_for(std::min<Clock::duration>(DRAIN_POLL, deadline - now));
  }
}

void closeSerialDevice() {
  SerialDeviceState &s = state();
  stopSerialHandler();
  if (s.fd >= 0) {
    // What did not leave in time is dropped, so close never waits on it.
    int left = 0;
    if (serial_lines::outputQueueLength(s.fd, left) == 0 && left > 0)
      serial_lines::discardOutput(s.fd);
    ::flock(s.fd, LOCK_UN);
    closeDescriptor(s.fd);
  }
  closeDescriptor(s.wakeFd);
  s.fd = -1;
  s.wakeFd = -1;
  s.rate = 0;
  s.handler = SerialDeviceHandler{};
  s.lost.store(false);
  s.transmitterEmptyEnabled.store(false);
}

bool serialDeviceOpen() {
  return state().fd >= 0;
}

bool serialDeviceLost() {
  return state().lost.load();
}

void serialWriteByte(std::uint8_t byte) {
  SerialDeviceState &s = state();
  if (s.fd < 0 || s.lost.load())
    return;
  bool waited = false;
  for (;;) {
    ssize_t n = ::write(s.fd, &byte, 1);
    if (n == 1)
      return;
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !waited) {
      pollfd room{s.fd, POLLOUT, 0};
      ::poll(&room, 1, WRITE_ROOM_WAIT_MS);
      waited = true;
      continue;
    }
    if (n < 0 && serial_lines::isDeviceGone(errno))
      s.lost.store(true);
    return; // dropped
  }
}

void serialSetModemControl(bool dtr, bool rts) {
  SerialDeviceState &s = state();
  if (s.fd >= 0)
    serial_lines::setDtrRts(s.fd, dtr, rts);
}

bool serialAwaitModemLine(SerialModemLine line) {
  SerialDeviceState &s = state();
  Clock::time_point deadline = Clock::now() + MODEM_WAIT_LIMIT;
  for (int poll = 0; poll < MODEM_WAIT_POLLS; ++poll) {
    serial_lines::ModemStatus status;
    // A device that cannot tell (or has gone) counts as ready.
    if (s.fd < 0 || serial_lines::readModemStatus(s.fd, status) != 0)
      return true;
    if (line == SerialModemLine::Dsr ? status.dsr : status.cts)
      return true;
    if (Clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(MODEM_POLL_PAUSE);
  }
  return false;
}

bool serialTransmitterEmpty() {
  SerialDeviceState &s = state();
  int left = 0;
  if (s.fd < 0 || serial_lines::outputQueueLength(s.fd, left) != 0)
    return true;
  return left == 0;
}

void serialEnableTransmitterEmpty(bool on) {
  SerialDeviceState &s = state();
  bool was = s.transmitterEmptyEnabled.exchange(on);
  if (on && !was)
    wakeHandler(s);
}

bool serialTransmitterEmptyEnabled() {
  return state().transmitterEmptyEnabled.load();
}

void serialWithInterruptsDisabled(const std::function<void()> &section) {
  std::lock_guard<std::mutex> hold(state().interruptsDisabled);
  section();
}

unsigned serialLineRate() {
  return state().rate;
}

} // namespace platform
