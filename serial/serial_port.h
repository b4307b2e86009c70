#pragma once
#include "platform/serial_device/line_format.h"
#include "platform/serial_device/modem_lines.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>

// The driver's state block. The caller's thread and the UART's handler share
// it: each ring has one producer and one consumer, counts change atomically,
// and every change to the transmit queue happens with interrupts disabled.
namespace serial {

inline constexpr std::size_t RING_SIZE = 128;

// Raised while the port is open, dropped at Close.
inline constexpr platform::ModemLines DTR_AND_RTS{platform::ModemLine::Dtr,
                                                  platform::ModemLine::Rts};

inline constexpr std::uint8_t XON = 0x11;
inline constexpr std::uint8_t XOFF = 0x13;

// A peer's XOFF holds our sending until its XON, or until the peer has sent
// nothing for this long: a lone XOFF (noise on the line, a stray byte while
// the port is kept open for caller ID) does not hold it for good.
inline constexpr std::chrono::seconds HOLD_LAPSE{3};

// More unread bytes than this ask the peer to stop; fewer than the other let
// it go on.
inline constexpr std::uint16_t XOFF_ABOVE = 64;
inline constexpr std::uint16_t XON_BELOW = 12;

struct SerialPort {
  bool isOpen = false;
  std::uint8_t portNumber = 1;
  std::uint16_t baud = 1200;
  platform::LineFormat lineFormat = platform::LineFormat::EightNone;

  // Options; they keep their values across Open and Close.
  std::atomic<bool> xonXoffEnabled{true};
  std::atomic<bool> dsrWaitEnabled{true};
  std::atomic<bool> ctsWaitEnabled{true};

  std::atomic<bool> xoffSent{false};     // we sent XOFF and no XON since
  std::atomic<bool> heldByPeer{false};   // the peer sent XOFF and no XON since
  // When the last byte came (steady clock, in its own ticks), for HOLD_LAPSE.
  std::atomic<std::int64_t> lastReceived{0};
  std::atomic<bool> rxOverflowed{false}; // a received byte was dropped; cleared when reported

  std::array<std::uint8_t, RING_SIZE> txRing{};
  std::uint16_t txRead = 0;
  std::uint16_t txWrite = 0;
  std::atomic<std::uint16_t> txCount{0};

  std::array<std::uint8_t, RING_SIZE> rxRing{};
  std::uint16_t rxRead = 0;
  std::uint16_t rxWrite = 0;
  std::atomic<std::uint16_t> rxCount{0};

  // Wrap from 65535 to 0.
  std::atomic<std::uint16_t> rxOverflowCount{0};
  std::atomic<std::uint16_t> txOverflowCount{0};
  std::atomic<std::uint16_t> lineStatusCount{0};
  std::atomic<std::uint16_t> txWaitTimeouts{0};
};

inline std::uint16_t nextSlot(std::uint16_t slot) {
  return static_cast<std::uint16_t>((slot + 1) % RING_SIZE);
}
inline std::uint16_t previousSlot(std::uint16_t slot) {
  return static_cast<std::uint16_t>((slot + RING_SIZE - 1) % RING_SIZE);
}

} // namespace serial
