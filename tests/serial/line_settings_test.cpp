// The line settings a serial device gets, as functions of speed and format.
#include "platform/serial_device/serial_termios.h"

#include <gtest/gtest.h>

namespace {

using platform::frameFlagsFor;
using platform::frameOf;
using platform::lineFormatNumbered;
using platform::lineSpeedFor;
using platform::Parity;
using platform::rawLineSettings;

TEST(LineSettings, EachFormatGivesItsFrame) {
  struct Case {
    std::uint8_t format;
    tcflag_t flags;
    int dataBits;
    Parity parity;
  };
  // Only 1, 2 and 3 select 7 data bits with a parity. 4 and 255 show that a number past the known
  // ones falls back to the same frame as 0.
  const Case cases[] = {
      {0, CS8, 8, Parity::None},          {1, CS7 | PARENB | PARODD, 7, Parity::Odd},
      {2, CS7 | PARENB, 7, Parity::Even}, {3, CS7 | PARENB | PARODD | CMSPAR, 7, Parity::Mark},
      {4, CS8, 8, Parity::None},          {255, CS8, 8, Parity::None},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "format " << int(c.format));
    EXPECT_EQ(frameFlagsFor(frameOf(lineFormatNumbered(c.format))), c.flags);
    termios t = rawLineSettings(*lineSpeedFor(1200), lineFormatNumbered(c.format));
    // The mask is needed because c_cflag holds other bits as well, such as CREAD.
    EXPECT_EQ(t.c_cflag & (CSIZE | PARENB | PARODD | CMSPAR), c.flags);
    platform::LineFrame f = frameOf(t);
    EXPECT_EQ(f.dataBits, c.dataBits);
    EXPECT_EQ(f.parity, c.parity);
    EXPECT_EQ(f.stopBits, 1);
    // A start bit, 8 data bits and a stop bit make 10, and so do a start bit, 7 data bits, parity
    // and a stop bit.
    EXPECT_EQ(platform::bitsPerCharacter(f), 10u); // 7 data bits bring a parity bit
  }
}

TEST(LineSettings, RawWithModemControlAndNoFlowControlOfTheKernels) {
  termios t = rawLineSettings(*lineSpeedFor(2400), platform::LineFormat::EightNone);
  // CLOCAL makes the kernel ignore the carrier line, HUPCL lowers the modem control lines on the
  // last close, and CREAD enables the receiver.
  EXPECT_EQ(t.c_cflag & (CLOCAL | HUPCL | CREAD), CLOCAL | HUPCL | CREAD);
  EXPECT_EQ(t.c_cflag & CRTSCTS, 0u);
  EXPECT_EQ(t.c_cflag & CSTOPB, 0u);
  // Any of these flags would let the kernel drop, alter or act on bytes of the data.
  EXPECT_EQ(t.c_iflag & (IXON | IXOFF | IXANY | ISTRIP | ICRNL | INLCR | IGNCR), 0u);
  EXPECT_EQ(t.c_oflag & OPOST, 0u);
  EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
  EXPECT_EQ(t.c_cc[VMIN], 1);
  EXPECT_EQ(cfgetospeed(&t), static_cast<speed_t>(B2400));
  EXPECT_EQ(cfgetispeed(&t), static_cast<speed_t>(B2400));
}

TEST(LineSettings, SpeedsMapToTheirConstantOrTheNearestStandardRate) {
  struct Case {
    unsigned baud;
    unsigned rate;
    speed_t code;
  };
  // 1000 goes to 1200, which is 200 away, and not to 600, which is 400 away. 14400 lies midway
  // between 9600 and 19200, and 28800 midway between 19200 and 38400; such ties go to the higher
  // rate.
  const Case cases[] = {
      {300, 300, B300},       {1200, 1200, B1200},    {2400, 2400, B2400}, {9600, 9600, B9600},
      {19200, 19200, B19200}, {57600, 57600, B57600}, {1000, 1200, B1200}, {14400, 19200, B19200},
      {28800, 38400, B38400}, {65535, 57600, B57600}, {1, 50, B50},        {100, 110, B110},
  };
  for (const Case &c : cases) {
    auto speed = lineSpeedFor(c.baud);
    ASSERT_TRUE(speed.has_value()) << c.baud;
    EXPECT_EQ(speed->rate, c.rate) << c.baud;
    EXPECT_EQ(speed->code, c.code) << c.baud;
    EXPECT_EQ(platform::rateOfSpeedCode(c.code), c.rate);
  }
  EXPECT_FALSE(lineSpeedFor(0).has_value()) << "0 names no speed";
}

TEST(LineSettings, AnyFrameSurvivesTheWayIntoTermiosAndBack) {
  // Covers 5 to 8 data bits, the five parities and both stop bit counts.
  const platform::LineFrame frames[] = {
      {5, Parity::None, 1}, {6, Parity::Even, 2}, {7, Parity::Space, 1},
      {7, Parity::Mark, 2}, {8, Parity::Odd, 1},  {8, Parity::None, 2},
  };
  for (const platform::LineFrame &frame : frames) {
    termios t{};
    t.c_cflag = frameFlagsFor(frame);
    platform::LineFrame back = frameOf(t);
    EXPECT_EQ(back.dataBits, frame.dataBits);
    EXPECT_EQ(back.parity, frame.parity) << frame.dataBits;
    EXPECT_EQ(back.stopBits, frame.stopBits) << frame.dataBits;
  }
}

TEST(LineSettings, FrameOfReadsSpaceParityAndTwoStopBits) {
  termios t{};
  // CMSPAR with PARENB means space parity when PARODD is absent and mark parity when it is set.
  t.c_cflag = CS7 | PARENB | CMSPAR | CSTOPB;
  platform::LineFrame f = frameOf(t);
  EXPECT_EQ(f.parity, Parity::Space);
  EXPECT_EQ(f.stopBits, 2);
  // 1 start, 7 data, 1 parity and 2 stop bits make 11.
  EXPECT_EQ(platform::bitsPerCharacter(f), 11u);
}

} // namespace
