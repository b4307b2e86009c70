#include "platform/serial_device/serial_device.h"

#include "platform/files/data_dir.h"
#include "platform/files/files.h"
#include "platform/serial_device/open_errors.h"
#include "platform/serial_device/serial_lines.h"
#include "platform/serial_device/serial_termios.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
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

void closeDescriptor(int fd) {
  // Linux releases the descriptor even when close reports EINTR.
  if (fd >= 0)
    ::close(fd);
}

bool lockExclusive(int fd) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0)
      return true;
    if (errno != EINTR)
      return false;
  }
}

// The controlling terminal's device number, from the process's own stat
// line (field 7, tty_nr); 0 when it has none.
dev_t controllingTerminal() {
  FILE *stat = std::fopen("/proc/self/stat", "re");
  if (stat == nullptr)
    return 0;
  char line[1024] = {};
  std::size_t n = std::fread(line, 1, sizeof line - 1, stat);
  std::fclose(stat);
  const char *close = std::strrchr(line, ')'); // the name may hold blanks
  if (n == 0 || close == nullptr)
    return 0;
  char state = 0;
  long parent = 0, group = 0, session = 0;
  unsigned long tty = 0;
  if (std::sscanf(close + 1, " %c %ld %ld %ld %lu", &state, &parent, &group, &session, &tty) != 5)
    return 0;
  return ::makedev(static_cast<unsigned>((tty >> 8) & 0xFFF),
                   static_cast<unsigned>((tty & 0xFF) | ((tty >> 12) & 0xFFF00)));
}

// The device opened is the program's own terminal: /dev/tty itself, the
// controlling terminal, or the terminal of a standard descriptor.
bool isOwnTerminal(int opened) {
  struct stat device {};
  if (::fstat(opened, &device) != 0 || !S_ISCHR(device.st_mode))
    return false;
  if (device.st_rdev == ::makedev(5, 0) || device.st_rdev == controllingTerminal())
    return true;
  for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    struct stat st {};
    if (::isatty(standard) && ::fstat(standard, &st) == 0 && st.st_rdev == device.st_rdev)
      return true;
  }
  return false;
}

// Gives up a half-made open: the caller's errno is kept for lastError.
bool abandonOpen(int fd, int err) {
  closeDescriptor(fd);
  setLastError(err);
  return false;
}

} // namespace

SerialDevice::~SerialDevice() {
  close();
  closeDescriptor(receiveNoticeFd.exchange(-1));
}

int SerialDevice::receiveNotice() {
  if (receiveNoticeFd.load() < 0)
    receiveNoticeFd.store(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  return receiveNoticeFd.load();
}

void SerialDevice::clearReceiveNotice() {
  int notice = receiveNoticeFd.load();
  if (notice < 0)
    return;
  std::uint64_t count = 0;
  while (::read(notice, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

void SerialDevice::signalReceived() {
  int notice = receiveNoticeFd.load();
  if (notice < 0)
    return;
  std::uint64_t one = 1;
  // A full counter already means "readable".
  while (::write(notice, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void SerialDevice::wakeHandler() {
  if (wakeFd < 0)
    return;
  std::uint64_t one = 1;
  // A full counter already means "wake up"; nothing else can go wrong here.
  while (::write(wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
  }
}

void SerialDevice::clearWake() {
  std::uint64_t count = 0;
  while (::read(wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
  }
}

// One read of what has arrived. False when the device has gone.
bool SerialDevice::receiveAvailable() {
  std::uint8_t buffer[256];
  for (;;) {
    ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      for (ssize_t i = 0; i < n; ++i)
        events.receivedByte(buffer[i]);
      return true;
    }
    if (n == 0)
      return false; // a terminal reads end-of-file only after a hang-up
    if (errno == EINTR)
      continue;
    return errno == EAGAIN || errno == EWOULDBLOCK;
  }
}

void SerialDevice::reportLineErrors() {
  std::uint64_t total = 0;
  if (serial_lines::lineErrorTotal(fd, total) != 0 || total <= lineErrorsSeen)
    return;
  std::uint64_t fresh = std::min<std::uint64_t>(total - lineErrorsSeen, 65535);
  lineErrorsSeen = total;
  if (events.lineStatus)
    for (std::uint64_t i = 0; i < fresh; ++i)
      events.lineStatus();
}

void SerialDevice::handlerLoop() {
  while (!stopRequested.load()) {
    bool wantRoom = transmitterEmptyOn.load();
    pollfd fds[2] = {
        {fd, static_cast<short>(POLLIN | (wantRoom ? POLLOUT : 0)), 0},
        {wakeFd, POLLIN, 0},
    };
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR)
        continue;
      vanished.store(true);
      signalReceived();
      return;
    }
    if (fds[1].revents & POLLIN)
      clearWake();
    if (stopRequested.load())
      return;
    short ready = fds[0].revents;
    if (ready & POLLNVAL) {
      vanished.store(true);
      signalReceived();
      return;
    }
    if (ready & POLLIN) {
      if (!receiveAvailable()) {
        vanished.store(true);
        signalReceived();
        return;
      }
      signalReceived();
      reportLineErrors();
    } else if (ready & (POLLHUP | POLLERR)) {
      vanished.store(true);
      signalReceived();
      return;
    }
    if ((ready & POLLOUT) && transmitterEmptyOn.load() && events.transmitterEmpty)
      events.transmitterEmpty();
    if (vanished.load()) {
      signalReceived();
      return; // the sending step found the device gone
    }
  }
}

void SerialDevice::setLinkDirectory(const std::string &dir) {
  linkDirectory = dir;
}

std::string SerialDevice::path(int portNumber) const {
  const int index = portNumber >= 1 && portNumber <= 4 ? portNumber - 1 : 0;
  std::string dir = linkDirectory.empty() ? programDir() : linkDirectory;
  if (!dir.empty()) {
    if (dir.back() != '/')
      dir += '/';
    std::string link = resolvePath(dir + "COM" + std::to_string(index + 1));
    struct stat st {};
    if (::lstat(link.c_str(), &st) == 0) {
      char target[PATH_MAX];
      // A dangling link stays as it is: opening it fails, the port is absent.
      return ::realpath(link.c_str(), target) != nullptr ? std::string(target) : link;
    }
  }
  return "/dev/ttyS" + std::to_string(index);
}

void SerialDevice::forgetDevice() {
  lastFound.reset();
}

bool SerialDevice::giveUpOpen(int opened, int err) {
  forgetDevice();
  return abandonOpen(opened, err);
}

void SerialDevice::noteAppearance(int opened) {
  struct stat st {};
  if (::fstat(opened, &st) != 0) {
    forgetDevice();
    ++appearances; // cannot tell: taken for another device
    return;
  }
  DeviceIdentity found{static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino),
                       static_cast<std::uint64_t>(st.st_rdev), st.st_ctim.tv_sec,
                       st.st_ctim.tv_nsec};
  if (!lastFound || *lastFound != found)
    ++appearances;
  lastFound = found;
}

std::uint64_t SerialDevice::appearance() const {
  return appearances;
}

bool SerialDevice::open(int portNumber, std::uint16_t baud, LineFormat format) {
  if (fd >= 0)
    close();
  std::optional<LineSpeed> speed = lineSpeedFor(baud);
  if (!speed) {
    setLastError(EINVAL);
    return false;
  }
  std::string devicePath = path(portNumber);
  int opened = -1;
  do {
    opened = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  } while (opened < 0 && errno == EINTR);
  if (opened < 0) {
    setLastError(errno);
    forgetDevice();
    return false;
  }
  if (!serial_lines::isTerminal(opened))
    return giveUpOpen(opened, ENOTTY);
  if (isOwnTerminal(opened))
    return giveUpOpen(opened, OWN_TERMINAL_ERROR);
  if (!lockExclusive(opened))
    return giveUpOpen(opened, errno);
  if (int err = serial_lines::applySettings(opened, rawLineSettings(*speed, format)); err != 0)
    return giveUpOpen(opened, err);
  // Whatever arrived before we were listening is stale. The output side is
  // left alone: a pseudo-terminal's peer may not have read the last session.
  serial_lines::discardInput(opened);
  int wake = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (wake < 0)
    return giveUpOpen(opened, errno);

  noteAppearance(opened);
  fd = opened;
  wakeFd = wake;
  rate = speed->rate;
  termios actual{};
  bitsPerChar =
      serial_lines::readSettings(fd, actual) == 0 ? bitsPerCharacter(frameOf(actual)) : 10;
  lineErrorsSeen = 0;
  serial_lines::lineErrorTotal(fd, lineErrorsSeen);
  stopRequested.store(false);
  vanished.store(false);
  transmitterEmptyOn.store(false);
  return true;
}

bool SerialDevice::startHandler(SerialEvents handlerEvents) {
  if (fd < 0 || handlerThread.joinable())
    return false;
  events = std::move(handlerEvents);
  stopRequested.store(false);
  // The thread starts with every signal blocked, so the terminal's signals
  // always reach the main thread.
  sigset_t all, previous;
  sigfillset(&all);
  pthread_sigmask(SIG_BLOCK, &all, &previous);
  bool started = true;
  try {
    handlerThread = std::thread(&SerialDevice::handlerLoop, this);
  } catch (const std::system_error &e) {
    setLastError(e.code().value());
    started = false;
  }
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  return started;
}

void SerialDevice::stopHandler() {
  if (!handlerThread.joinable())
    return;
  stopRequested.store(true);
  wakeHandler();
  handlerThread.join();
}

void SerialDevice::drain(const std::function<std::size_t()> &queuedBytes) {
  if (fd < 0 || rate == 0)
    return;
  int inDevice = 0;
  serial_lines::outputQueueLength(fd, inDevice);
  std::uint64_t pending = queuedBytes() + static_cast<std::uint64_t>(std::max(inDevice, 0));
  auto lineTime = std::chrono::microseconds(pending * bitsPerChar * 1'000'000u / rate);
  Clock::time_point deadline = Clock::now() + lineTime + DRAIN_GRACE;
  for (;;) {
    // Without the handler the ring cannot move.
    if (vanished.load() || !handlerThread.joinable())
      return;
    int left = 0;
    int err = serial_lines::outputQueueLength(fd, left);
    if (err != 0 && serial_lines::isDeviceGone(err))
      return;
    // The kernel's queue empties into the UART's FIFO: DTR must not fall
    // while the end of the hang-up command is still in there.
    bool idle = true;
    if (queuedBytes() == 0 && (err != 0 || left == 0) &&
        (serial_lines::transmitterIdle(fd, idle) != 0 || idle))
      return;
    Clock::time_point now = Clock::now();
    if (now >= deadline)
      return;
    std::this_thread::sleep_for(std::min<Clock::duration>(DRAIN_POLL, deadline - now));
  }
}

void SerialDevice::close() {
  stopHandler();
  if (vanished.load())
    forgetDevice();
  if (fd >= 0) {
    // What did not leave in time is dropped, so close never waits on it.
    int left = 0;
    if (serial_lines::outputQueueLength(fd, left) == 0 && left > 0)
      serial_lines::discardOutput(fd);
    ::flock(fd, LOCK_UN);
    closeDescriptor(fd);
  }
  closeDescriptor(wakeFd);
  fd = -1;
  wakeFd = -1;
  rate = 0;
  events = SerialEvents{};
  vanished.store(false);
  transmitterEmptyOn.store(false);
}

bool SerialDevice::isOpen() const {
  return fd >= 0;
}

bool SerialDevice::lost() const {
  return vanished.load();
}

void SerialDevice::writeByte(std::uint8_t byte) {
  if (fd < 0 || vanished.load())
    return;
  bool waited = false;
  for (;;) {
    ssize_t n = ::write(fd, &byte, 1);
    if (n == 1)
      return;
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && !waited) {
      pollfd room{fd, POLLOUT, 0};
      ::poll(&room, 1, WRITE_ROOM_WAIT_MS);
      waited = true;
      continue;
    }
    if (n < 0 && serial_lines::isDeviceGone(errno))
      vanished.store(true);
    return; // dropped
  }
}

void SerialDevice::setModemOutputs(ModemLines raised) {
  if (fd >= 0)
    serial_lines::setModemOutputs(fd, raised);
}

bool SerialDevice::awaitModemLine(ModemLine line) {
  Clock::time_point deadline = Clock::now() + MODEM_WAIT_LIMIT;
  for (int poll = 0; poll < MODEM_WAIT_POLLS; ++poll) {
    ModemLines raised;
    // A device that cannot tell (or has gone) counts as ready.
    if (fd < 0 || serial_lines::readModemLines(fd, raised) != 0)
      return true;
    if (raised.has(line))
      return true;
    if (Clock::now() >= deadline)
      return false;
    std::this_thread::sleep_for(MODEM_POLL_PAUSE);
  }
  return false;
}

bool SerialDevice::transmitterEmpty() const {
  int left = 0;
  if (fd < 0 || serial_lines::outputQueueLength(fd, left) != 0)
    return true;
  return left == 0;
}

void SerialDevice::enableTransmitterEmpty(bool on) {
  bool was = transmitterEmptyOn.exchange(on);
  if (on && !was)
    wakeHandler();
}

bool SerialDevice::transmitterEmptyEnabled() const {
  return transmitterEmptyOn.load();
}

void SerialDevice::withInterruptsDisabled(const std::function<void()> &section) {
  std::lock_guard<std::mutex> hold(interruptsDisabled);
  section();
}

unsigned SerialDevice::lineRate() const {
  return rate;
}

} // namespace platform
