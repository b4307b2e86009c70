// The dialer's typed way to its port, on a real pseudo-terminal through a
// COM link: what it puts arrives, what arrives it takes in order, and a port
// that is not open says so.
#include "base/file_helpers.h"
#include "dialer/modem_port.h"
#include "serial/host_uart.h"
#include "tests/support/line_pty.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;
using dialer::Received;
using test_support::bytesOf;

struct ModemPortTest : ::testing::Test {
  test_support::TempDir tmp{"zam-port"};
  test_support::Pty pty;

  void SetUp() override {
    ASSERT_TRUE(pty.ok());
    fs::create_symlink(pty.slavePath, tmp.path / "COM1");
    serial::hostSerialDevice().setLinkDirectory(tmp.path.string());
  }
  void TearDown() override {
    dialer::closePort();
    serial::hostSerialDevice().setLinkDirectory("");
  }

  // Everything received, waiting a little for the first byte.
  std::string takeAll() {
    std::string got;
    for (int i = 0; i < 500; ++i) {
      dialer::TakenByte taken = dialer::takeByte();
      if (taken.what == Received::Byte) {
        got += static_cast<char>(taken.byte);
        continue;
      }
      if (!got.empty() || taken.what == Received::NotOpen)
        break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return got;
  }
};

TEST_F(ModemPortTest, BytesGoOutAndComeInInOrderWhileOpen) {
  EXPECT_EQ(dialer::takeByte().what, Received::NotOpen);
  EXPECT_FALSE(dialer::putByte('A'));
  ASSERT_TRUE(dialer::openPort({1, 9600, platform::LineFormat::EightNone}));
  EXPECT_EQ(dialer::takeByte().what, Received::Nothing);
  for (char c : std::string("ATZ\r"))
    EXPECT_TRUE(dialer::putByte(static_cast<std::uint8_t>(c)));
  EXPECT_EQ(pty.receive(4), bytesOf("ATZ\r"));
  pty.send(bytesOf("\r\nOK\r\n"));
  EXPECT_EQ(takeAll(), "\r\nOK\r\n");
  EXPECT_EQ(dialer::takeByte().what, Received::Nothing);
  dialer::closePort();
  EXPECT_EQ(dialer::takeByte().what, Received::NotOpen);
}

TEST_F(ModemPortTest, AnAbsentDeviceDoesNotOpenAndSaysWhy) {
  fs::remove(tmp.path / "COM1");
  fs::create_symlink(tmp.path / "gone", tmp.path / "COM1");
  EXPECT_FALSE(dialer::openPort({1, 1200, platform::LineFormat::EightNone}));
  EXPECT_EQ(console::lastError(), ENOENT);
  EXPECT_EQ(dialer::takeByte().what, Received::NotOpen);
}

} // namespace
