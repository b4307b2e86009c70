#pragma once
#include "serial/serial_driver.h"
#include "serial/serial_logic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

// A UART whose lines and device are set by the test. The handler's events run
// only when the test calls them, so every interleaving is the test's choice.
struct ScriptedUart : serial::Uart {
  // What the test sets.
  bool present = true;
  bool dsr = true;
  bool cts = true;
  bool lineEmpty = true;
  bool vanished = false;

  // What the driver did.
  bool isOpen = false;
  bool running = false;
  int openedPort = 0;
  std::uint16_t openedBaud = 0;
  platform::LineFormat openedFormat = platform::LineFormat::EightNone;
  bool dtr = false;
  bool rts = false;
  bool txInterrupt = false;
  int dsrWaits = 0;
  int ctsWaits = 0;
  std::vector<std::uint8_t> sent;
  std::vector<std::string> steps; // open, start, drain, stop, lines down, close
  platform::SerialEvents events;

  bool open(int portNumber, std::uint16_t baud, platform::LineFormat format) override {
    openedPort = portNumber;
    openedBaud = baud;
    openedFormat = format;
    if (!present)
      return false;
    isOpen = true;
    vanished = false;
    steps.push_back("open");
    return true;
  }
  bool start(platform::SerialEvents e) override {
    events = std::move(e);
    running = true;
    steps.push_back("start");
    return true;
  }
  void stop() override {
    running = false;
    steps.push_back("stop");
  }
  void close() override {
    isOpen = false;
    txInterrupt = false;
    steps.push_back("close");
  }
  bool lost() override { return vanished; }
  void drain(const std::function<std::size_t()> &queuedBytes) override {
    steps.push_back("drain");
    // The line takes what is queued, as far as flow control lets it.
    sendAll();
    drainLeft = queuedBytes();
  }
  void writeByte(std::uint8_t byte) override {
    EXPECT_TRUE(isOpen && running) << "byte written with no device";
    sent.push_back(byte);
  }
  void setModemControl(platform::ModemLines raised) override {
    dtr = raised.has(platform::ModemLine::Dtr);
    rts = raised.has(platform::ModemLine::Rts);
    if (!dtr && !rts)
      steps.push_back("lines down");
  }
  bool waitForModemLine(platform::ModemLine line) override {
    if (line == platform::ModemLine::Dsr) {
      ++dsrWaits;
      return dsr;
    }
    ++ctsWaits;
    return cts;
  }
  bool transmitterEmpty() override { return lineEmpty; }
  void setTransmitterEmptyInterrupt(bool on) override { txInterrupt = on; }
  bool transmitterEmptyInterrupt() override { return txInterrupt; }
  void withInterruptsDisabled(const std::function<void()> &section) override {
    // The host's lock is not recursive: a nested section would deadlock.
    EXPECT_FALSE(interruptsDisabled) << "nested interrupts-disabled section";
    interruptsDisabled = true;
    section();
    interruptsDisabled = false;
  }

  // The transmitter-empty interrupt, once.
  void transmitterReady() {
    if (txInterrupt)
      events.transmitterEmpty();
  }
  // Lets the handler send until it switches the interrupt off.
  void sendAll() {
    for (int guard = 0; txInterrupt && guard < 10000; ++guard)
      events.transmitterEmpty();
  }
  void receive(const std::vector<std::uint8_t> &bytes) {
    for (std::uint8_t b : bytes)
      events.receivedByte(b);
  }

  // The time as the test sets it.
  std::chrono::steady_clock::time_point now() override { return clock; }
  void advance(std::chrono::milliseconds span) { clock += span; }

  std::size_t drainLeft = 0;
  bool interruptsDisabled = false;
  std::chrono::steady_clock::time_point clock{std::chrono::hours(1)};
};

// The driver on its own state block and a scripted UART, called through the
// same five operands as serialDispatch.
struct ScriptedDriver {
  serial::SerialPort port;
  ScriptedUart uart;

  serial::SerialReply call(serial::SerialCommand command, std::int16_t data = 0,
                           std::int16_t portOperand = 0, std::int16_t baud = 0,
                           std::int16_t format = 0) {
    return callRaw(static_cast<std::int16_t>(command), data, portOperand, baud, format);
  }
  serial::SerialReply callRaw(std::int16_t command, std::int16_t data = 0,
                              std::int16_t portOperand = 0, std::int16_t baud = 0,
                              std::int16_t format = 0) {
    serial::dispatch(port, uart, command, data, portOperand, baud, format);
    return {static_cast<serial::SerialStatus>(command), data, portOperand, baud, format};
  }
  serial::SerialStatus open(std::int16_t portOperand = 1, std::int16_t baud = 1200,
                            std::int16_t format = 0) {
    return call(serial::SerialCommand::Open, 0, portOperand, baud, format).status;
  }
  serial::SerialStatus put(std::uint8_t byte) {
    return call(serial::SerialCommand::PutChar, byte).status;
  }
  void put(const std::string &text) {
    for (char c : text)
      put(static_cast<std::uint8_t>(c));
  }
  serial::SerialReply get() { return call(serial::SerialCommand::GetChar, -1); }
  serial::SerialReply counts() { return call(serial::SerialCommand::QueueCounts); }
  serial::SerialReply errors() { return call(serial::SerialCommand::ErrorCounts); }
  serial::SerialStatus close() { return call(serial::SerialCommand::Close).status; }
  // Sets an option to the wanted value through its toggle.
  void setOption(serial::SerialCommand toggle, bool on) {
    if ((call(toggle).data != 0) != on)
      call(toggle);
  }
};
