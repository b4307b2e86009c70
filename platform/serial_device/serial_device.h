#pragma once
#include "platform/serial_device/line_format.h"
#include "platform/serial_device/modem_lines.h"
#include "platform/serial_device/serial_events.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

// The host's serial device standing in for the PC's UART. One device is open
// at a time, as the driver serves one port at a time.
//
// COM1 is the device that a file named "COM1" (any case) in the link
// directory points to, else /dev/ttyS0; COM2, COM3 and COM4 likewise with
// their names and /dev/ttyS1 to /dev/ttyS3. The link directory is the
// program's directory unless set.
//
// While open, a handler thread stands in for the interrupt: it reports every
// received byte and, while the transmitter-empty interrupt is enabled, each
// moment the device has room for one more byte. A device that vanishes stops
// the thread; lost() then says so until the device is closed.
namespace platform {

class SerialDevice {
public:
  SerialDevice() = default;
  SerialDevice(const SerialDevice &) = delete;
  SerialDevice &operator=(const SerialDevice &) = delete;
  // Closes the device if it is still open, so the handler never outlives it.
  ~SerialDevice();

  // Where the COM links are looked for; empty means programDir().
  void setLinkDirectory(const std::string &dir);

  // Path to open for port 1 to 4 (COM1 to COM4); any other number is COM1.
  std::string path(int portNumber) const;

  // Opens, checks and locks the device and sets it up: raw at the nearest
  // standard speed, the format's frame, stale input discarded. False when the
  // device is absent, is not a terminal, is held by another program (flock),
  // or baud is 0. Nothing runs until startHandler.
  bool open(int portNumber, std::uint16_t baud, LineFormat format);

  // Starts the handler thread. False (and nothing runs) when it cannot start.
  bool startHandler(SerialEvents events);

  // Stops the handler thread; it is not running when this returns.
  void stopHandler();

  // Waits until queuedBytes() is 0 and the device has sent everything, at
  // most the time those bytes need at the line speed plus one second.
  void drain(const std::function<std::size_t()> &queuedBytes);

  // Discards what is still unsent, closes the device and releases its lock.
  void close();

  bool isOpen() const;
  bool lost() const;

  // Counts the devices open() has found: the same while it finds the device
  // it found last, one more when that is another device, or the same one
  // back after an open failed or it vanished (a link made anew, a USB modem
  // plugged in again). 0 before the first open.
  std::uint64_t appearance() const;

  // Hands one byte to the device; dropped when the device is gone or has had
  // no room for a second.
  void writeByte(std::uint8_t byte);

  // Raises DTR and RTS where raised has them, drops them where not.
  void setModemOutputs(ModemLines raised);

  // Waits, bounded, for DSR or CTS to be raised: at most 1000 reads of the
  // modem lines and at most 10 ms. False when the line stayed low.
  bool awaitModemLine(ModemLine line);

  // The device's output queue is empty.
  bool transmitterEmpty() const;

  void enableTransmitterEmpty(bool on);
  bool transmitterEmptyEnabled() const;

  // Runs section under the one lock that stands for "interrupts disabled":
  // the driver takes it around its sending step and every queue change that
  // must not be split. Sections do not nest.
  void withInterruptsDisabled(const std::function<void()> &section);

  // The speed the open device was set to, in bits per second; 0 when closed.
  unsigned lineRate() const;

  // A descriptor that turns readable once the handler has delivered received
  // bytes, or the device has vanished, so that a reader on another thread can
  // sleep in its own wait until then. It stays the same for the device's
  // life, across open and close; -1 when it cannot be made.
  int receiveNotice();
  // Makes it unreadable again; bytes delivered after this turn it readable.
  void clearReceiveNotice();

private:
  void handlerLoop();
  bool receiveAvailable();
  void reportLineErrors();
  void wakeHandler();
  void clearWake();
  void signalReceived();

  // What tells one appearance of a device from the next: its node, and the
  // moment the node was made or changed.
  struct DeviceIdentity {
    std::uint64_t device = 0, inode = 0, special = 0;
    std::int64_t changedSeconds = 0, changedNanoseconds = 0;
    bool operator==(const DeviceIdentity &) const = default;
  };
  void noteAppearance(int opened);
  // The next device found counts as a new appearance.
  void forgetDevice();
  // A half-made open undone: the device closed, err kept for lastError.
  bool giveUpOpen(int opened, int err);

  std::string linkDirectory;
  std::optional<DeviceIdentity> lastFound; // none after a failed open or a vanished device
  std::uint64_t appearances = 0;
  int fd = -1;
  int wakeFd = -1;
  std::atomic<int> receiveNoticeFd{-1};
  unsigned rate = 0;
  unsigned bitsPerChar = 10;
  std::uint64_t lineErrorsSeen = 0;
  SerialEvents events;
  std::thread handlerThread;
  std::atomic<bool> stopRequested{false};
  std::atomic<bool> vanished{false};
  std::atomic<bool> transmitterEmptyOn{false};
  std::mutex interruptsDisabled;
};

} // namespace platform
