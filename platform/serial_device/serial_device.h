#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The host's serial device standing in for the PC's UART. One device is open
// at a time, as the driver serves one port at a time.
//
// COM1 is the device that a file named "COM1" (any case) in the link
// directory points to, else /dev/ttyS0; COM2 likewise with "COM2" and
// /dev/ttyS1. The link directory is the program's directory unless set.
//
// While open, a handler thread stands in for the interrupt: it reports every
// received byte and, while the transmitter-empty interrupt is enabled, each
// moment the device has room for one more byte. A device that vanishes stops
// the thread; serialDeviceLost() then says so until the device is closed.
namespace platform {

// Where the COM1/COM2 links are looked for; empty means programDir().
void setSerialLinkDirectory(const std::string &dir);

// Path to open for port 2 (COM2) or any other number (COM1).
std::string serialDevicePath(int portNumber);

// Called on the handler thread.
struct SerialDeviceHandler {
  std::function<void(std::uint8_t)> receivedByte;
  std::function<void()> transmitterEmpty; // room for one byte to send
  std::function<void()> lineStatus;       // one overrun, parity, framing or break
};

enum class SerialModemLine { Dsr, Cts };

// Opens, checks and locks the device and sets it up: raw at the nearest
// standard speed, the line format's frame, stale input discarded. False
// when the device is absent, is not a terminal, is held by another program
// (flock), or baud is 0. Nothing runs until startSerialHandler.
bool openSerialDevice(int portNumber, std::uint16_t baud, std::uint8_t lineFormat);

// Starts the handler thread. False (and nothing runs) when it cannot start.
bool startSerialHandler(SerialDeviceHandler handler);

// Stops the handler thread; it is not running when this returns.
void stopSerialHandler();

// Waits until queuedBytes() is 0 and the device has sent everything, at most
// the time those bytes need at the line speed plus one second.
void waitSerialDrain(const std::function<std::size_t()> &queuedBytes);

// Discards what is still unsent, closes the device and releases its lock.
void closeSerialDevice();

bool serialDeviceOpen();
bool serialDeviceLost();

// Hands one byte to the device; dropped when the device is gone or has had
// no room for a second.
void serialWriteByte(std::uint8_t byte);

void serialSetModemControl(bool dtr, bool rts);

// Waits, bounded, for DSR or CTS to be raised: at most 1000 reads of the
// modem lines and at most 10 ms. False when the line stayed low.
bool serialAwaitModemLine(SerialModemLine line);

// The device's output queue is empty.
bool serialTransmitterEmpty();

void serialEnableTransmitterEmpty(bool on);
bool serialTransmitterEmptyEnabled();

// Runs section under the one lock that stands for "interrupts disabled": the
// driver takes it around its sending step and every queue change that must
// not be split. Sections do not nest.
void serialWithInterruptsDisabled(const std::function<void()> &section);

// The speed the open device was set to, in bits per second; 0 when closed.
unsigned serialLineRate();

} // namespace platform
