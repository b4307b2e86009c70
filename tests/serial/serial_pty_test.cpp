// The driver over the host's serial device, on real pseudo-terminals. A pty
// has no modem lines (they count as raised) and keeps 8 data bits whatever is
// asked; its speed is stored as set.
#include "serial/host_uart.h"
#include "serial/serial_driver.h"
#include "serial/serial_port.h"
#include "tests/support/line_pty.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/file.h>
#include <termios.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using serial::SerialCommand;
using serial::SerialStatus;
using test_support::Bytes;
using test_support::Pty;
using Clock = std::chrono::steady_clock;

// How long a test waits for something the other side will do. A cap against
// hanging, not a measure of speed.
constexpr auto PATIENCE = std::chrono::seconds(5);

using test_support::bytesOf;

// Which reply field matters depends on the command: QueueCounts gives the received bytes in data
// and the bytes still to send in port, GetChar gives its byte in data.
serial::SerialReply request(SerialCommand command, std::int16_t data = 0, std::int16_t port = 0,
                            std::int16_t baud = 0, std::int16_t format = 0) {
  return serial::serialRequest(command, data, port, baud, format);
}

std::string devicePath(int portNumber) {
  return serial::hostSerialDevice().path(portNumber);
}

SerialStatus openPort(std::int16_t port, std::int16_t baud, std::int16_t format = 0) {
  return request(SerialCommand::Open, 0, port, baud, format).status;
}

// ASSERT_EQ leaves only this helper, so after a refused byte the rest are not queued but the
// calling test runs on.
void putAll(const Bytes &bytes) {
  for (std::uint8_t b : bytes)
    ASSERT_EQ(request(SerialCommand::PutChar, b).status, SerialStatus::Ok);
}

// A toggle replies with the state it has just made, so the only way to learn the state is to
// change it. With an option already on and wanted on, the first request turns it off and the
// second turns it on again.
void setOption(SerialCommand toggle, bool on) {
  if ((request(toggle).data != 0) != on)
    request(toggle);
}

// Waits until the driver holds `count` received bytes.
bool waitForReceived(std::int16_t count) {
  // Only looks at the count and takes nothing out, so the bytes are still there for GetChar. More
  // than `count` may have arrived when it returns true.
  for (Clock::time_point end = Clock::now() + PATIENCE; Clock::now() < end;) {
    if (request(SerialCommand::QueueCounts).data >= count)
      return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// Gives a test a fresh directory of COM links with COM1 leading to a new pty. The driver and its
// host device outlive the single test, so SetUp brings the options to a known state and TearDown
// closes the port.
class SerialOnPty : public ::testing::Test {
protected:
  test_support::TempDir tmp{"zam-serial"};
  // Initialised from tmp, so it must stay declared after it.
  fs::path dir = tmp.path;
  std::unique_ptr<Pty> pty;

  void SetUp() override {
    serial::hostSerialDevice().setLinkDirectory(dir.string());
    newPty();
    for (SerialCommand option :
         {SerialCommand::ToggleXonXoff, SerialCommand::ToggleDsrWait, SerialCommand::ToggleCtsWait})
      setOption(option, true);
  }

  void TearDown() override {
    // Closed while the pty still exists, so that queued bytes have somewhere to go. The status is
    // ignored, as many tests have closed the port already.
    request(SerialCommand::Close);
    serial::hostSerialDevice().setLinkDirectory("");
    pty.reset();
  }

  void newPty(const std::string &linkName = "COM1") {
    // The new pty is made before the assignment destroys the old one, so the two never share a
    // device name unless the caller resets pty first.
    pty = std::make_unique<Pty>();
    ASSERT_TRUE(pty->ok());
    link(linkName, pty->slavePath);
  }

  void link(const std::string &name, const std::string &target) {
    // create_symlink throws when the name is taken, so the old entry goes first. remove takes away
    // the link itself, not the device it points to.
    std::error_code ignored;
    fs::remove(dir / name, ignored);
    fs::create_symlink(target, dir / name);
  }
};

TEST_F(SerialOnPty, TheComLinkLeadsToItsDevice) {
  EXPECT_EQ(devicePath(1), fs::canonical(pty->slavePath).string());
  EXPECT_EQ(devicePath(5), devicePath(1)) << "a number past COM4 is COM1";
  // Only COM1 is linked so far. A port without a link falls back to the system's own serial
  // device, numbered one lower: port 2 is ttyS1.
  EXPECT_EQ(devicePath(2), "/dev/ttyS1");
  EXPECT_EQ(devicePath(3), "/dev/ttyS2");
  EXPECT_EQ(devicePath(4), "/dev/ttyS3");
  link("com2", pty->slavePath); // found whatever its case
  EXPECT_EQ(devicePath(2), fs::canonical(pty->slavePath).string());
  link("COM3", pty->slavePath);
  link("Com4", pty->slavePath);
  EXPECT_EQ(devicePath(3), fs::canonical(pty->slavePath).string());
  EXPECT_EQ(devicePath(4), fs::canonical(pty->slavePath).string());
  fs::remove(dir / "COM1");
  EXPECT_EQ(devicePath(1), "/dev/ttyS0");
}

// The dialer prepares a modem once per appearance of its device.
TEST_F(SerialOnPty, AnAppearanceLastsWhileOpenFindsTheSameDevice) {
  ASSERT_EQ(openPort(1, 1200), SerialStatus::Ok);
  const std::uint64_t first = serial::portAppearance();
  request(SerialCommand::Close);
  ASSERT_EQ(openPort(1, 1200), SerialStatus::Ok);
  EXPECT_EQ(serial::portAppearance(), first) << "the same device again";
  request(SerialCommand::Close);

  // The link dangling (socat ended) and back to the same device: a new one.
  link("COM1", (dir / "gone").string());
  // This failed open is what lets the driver see that the device was gone. The next open finds the
  // same path as before and must still count as a new appearance.
  EXPECT_EQ(openPort(1, 1200), SerialStatus::NotOpen);
  link("COM1", pty->slavePath);
  ASSERT_EQ(openPort(1, 1200), SerialStatus::Ok);
  const std::uint64_t back = serial::portAppearance();
  EXPECT_GT(back, first);
  request(SerialCommand::Close);

  // Another device behind the link, found without a failed open between;
  // also when it is made under the old one's name, as a pty often is.
  std::unique_ptr<Pty> old = std::move(pty);
  newPty();
  ASSERT_EQ(openPort(1, 1200), SerialStatus::Ok);
  const std::uint64_t other = serial::portAppearance();
  EXPECT_GT(other, back);
  request(SerialCommand::Close);
  const std::string oldName = old->slavePath;
  // With both ptys closed their names are free, so the next pty may get the name of the one last
  // opened. The path alone then cannot tell the two apart.
  old.reset();
  pty.reset();
  newPty();
  ASSERT_EQ(openPort(1, 1200), SerialStatus::Ok);
  EXPECT_GT(serial::portAppearance(), other) << oldName << " then " << pty->slavePath;
}

TEST_F(SerialOnPty, TheDeviceRunsAtTheSpeedAskedOrTheNearestStandardOne) {
  struct Case {
    std::int16_t baud;
    speed_t expected;
  };
  // 1000 is 200 away from 1200 but 400 away from 600, so it becomes B1200. 57600 does not fit a
  // signed 16-bit value and travels as -7936, which the driver has to read as unsigned.
  for (Case c : {Case{300, B300},
                 {1200, B1200},
                 {2400, B2400},
                 {9600, B9600},
                 {19200, B19200},
                 {1000, B1200},
                 {static_cast<std::int16_t>(57600), B57600}}) {
    ASSERT_EQ(openPort(1, c.baud), SerialStatus::Ok) << c.baud;
    // Read through the test's own slave descriptor while the port is open; terminal settings
    // belong to the device, not to the descriptor that made them.
    termios t = pty->settings();
    EXPECT_EQ(cfgetospeed(&t), c.expected) << c.baud;
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u) << "raw";
    // The XON/XOFF option is on, yet the terminal must not act on those bytes: with IXON set it
    // would swallow them before the driver could see them.
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_EQ(request(SerialCommand::Close).status, SerialStatus::Ok);
  }
  EXPECT_EQ(openPort(1, 0), SerialStatus::NotOpen) << "0 is no speed";
}

TEST_F(SerialOnPty, BytesQueuedBeforeCloseAllReachTheLineInOrder) {
  ASSERT_EQ(openPort(1, 9600), SerialStatus::Ok);
  Bytes expected;
  // The values wrap at 256: i = 36 gives 255 and i = 37 gives 6. As 7 is odd, none of the 120
  // repeats, so a lost or swapped byte shows. 17 and 19, the usual XON and XOFF codes, are among
  // them and must pass as data.
  for (int i = 0; i < 120; ++i)
    expected.push_back(static_cast<std::uint8_t>(i * 7 + 3)); // control bytes and 8-bit ones
  Bytes hangUp = bytesOf("ATH0\r");
  expected.insert(expected.end(), hangUp.begin(), hangUp.end());
  putAll(expected);
  ASSERT_EQ(request(SerialCommand::Close).status, SerialStatus::Ok);
  EXPECT_EQ(request(SerialCommand::QueueCounts).port, 0) << "Close waited for the ring";
  EXPECT_EQ(pty->receive(expected.size()), expected);
  auto errors = request(SerialCommand::ErrorCounts);
  EXPECT_EQ(errors.port, 0);
  EXPECT_EQ(errors.format, 0) << "a pty's lines count as raised";
}

TEST_F(SerialOnPty, TheDialerCanOpenAndCloseAgainAndAgain) {
  Bytes expected;
  for (int round = 0; round < 20; ++round) {
    ASSERT_EQ(openPort(1, 2400), SerialStatus::Ok) << round;
    Bytes command = bytesOf("AT" + std::to_string(round) + "\r");
    putAll(command);
    expected.insert(expected.end(), command.begin(), command.end());
    ASSERT_EQ(request(SerialCommand::Close).status, SerialStatus::Ok);
  }
  // Read only now, after the last Close: the 90 bytes of all 20 rounds wait in the pty's buffer,
  // so a later open must not flush what an earlier one sent.
  EXPECT_EQ(pty->receive(expected.size()), expected);
}

TEST_F(SerialOnPty, ReceivedBytesComeOutOfGetChar) {
  ASSERT_EQ(openPort(1, 1200), SerialStatus::Ok);
  pty->send(bytesOf("OK\r\n"));
  // GetChar does not wait, so without this the loop below could meet NoData between two bytes and
  // stop early.
  ASSERT_TRUE(waitForReceived(4));
  Bytes got;
  for (auto r = request(SerialCommand::GetChar); r.status == SerialStatus::Ok;
       r = request(SerialCommand::GetChar))
    got.push_back(static_cast<std::uint8_t>(r.data));
  EXPECT_EQ(got, bytesOf("OK\r\n"));
  EXPECT_EQ(request(SerialCommand::GetChar).status, SerialStatus::NoData);
}

// Whether fd turns readable within the test's patience.
bool readableSoon(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1,
                static_cast<int>(
                    std::chrono::duration_cast<std::chrono::milliseconds>(PATIENCE).count())) == 1;
}

bool readableNow(int fd) {
  pollfd p{fd, POLLIN, 0};
  return ::poll(&p, 1, 0) == 1;
}

TEST_F(SerialOnPty, TheReceiveNoticeWakesAReaderForBytesInTheRingAndForAVanishedDevice) {
  int notice = serial::receiveNoticeFd();
  ASSERT_GE(notice, 0);
  ASSERT_EQ(openPort(1, 1200), SerialStatus::Ok);
  // The descriptor is shared by all opens, so a notice raised earlier could still be pending.
  serial::clearReceiveNotice();
  EXPECT_FALSE(readableNow(notice)) << "nothing arrived: nothing to wake for";

  pty->send(bytesOf("RING\r\n"));
  ASSERT_TRUE(readableSoon(notice));
  // Cleared before reading, so a byte that comes meanwhile wakes again.
  serial::clearReceiveNotice();
  EXPECT_FALSE(readableNow(notice));
  // The notice tells that something came, not how much; the rest of the six bytes may still be on
  // the way.
  ASSERT_TRUE(waitForReceived(6));
  std::string got;
  for (auto r = request(SerialCommand::GetChar); r.status == SerialStatus::Ok;
       r = request(SerialCommand::GetChar))
    got += static_cast<char>(r.data);
  EXPECT_EQ(got, "RING\r\n");

  pty.reset(); // the device goes away
  EXPECT_TRUE(readableSoon(notice)) << "a vanished device wakes the reader too";
  EXPECT_EQ(request(SerialCommand::GetChar).status, SerialStatus::NotOpen);
  serial::clearReceiveNotice();
  EXPECT_EQ(serial::receiveNoticeFd(), notice) << "one notice for the device's life";
}

TEST_F(SerialOnPty, AFloodingPeerIsToldToStopAndThenToGoOn) {
  ASSERT_EQ(openPort(1, 9600), SerialStatus::Ok);
  // By 65 unread bytes the driver must have sent XOFF. The loop then takes 54 bytes out, down to
  // 11, by which point XON must have followed. Comparing with a single byte also catches a
  // repeated XOFF.
  pty->send(Bytes(65, 'x'));
  ASSERT_TRUE(waitForReceived(65));
  EXPECT_EQ(pty->receive(1), Bytes{serial::XOFF});
  while (request(SerialCommand::QueueCounts).data > 11)
    request(SerialCommand::GetChar);
  EXPECT_EQ(pty->receive(1), Bytes{serial::XON});
}

TEST_F(SerialOnPty, APeerThatSendsXoffAndNeverXonDoesNotHoldCloseForever) {
  ASSERT_EQ(openPort(1, 9600), SerialStatus::Ok);
  pty->send(Bytes{serial::XOFF});
  // The XOFF is itself counted as a received byte. Waiting for it makes sure the driver has seen
  // it before there is anything to send.
  ASSERT_TRUE(waitForReceived(1));
  putAll(bytesOf("ATH0\r"));
  EXPECT_EQ(request(SerialCommand::Close).status, SerialStatus::Ok);
  EXPECT_EQ(request(SerialCommand::QueueCounts).port, 5) << "held bytes stay in the ring";
  // Silence is the expected result, so the whole wait is spent; hence 200 ms in place of the
  // default 2000.
  EXPECT_TRUE(pty->receive(1, std::chrono::milliseconds(200)).empty());
}

TEST_F(SerialOnPty, ADeviceAnotherProgramHoldsIsAbsent) {
  // A flock belongs to one opening of the file, so the test's descriptor and the driver's conflict
  // although both are in the same process.
  ASSERT_EQ(::flock(pty->slave, LOCK_EX | LOCK_NB), 0);
  EXPECT_EQ(openPort(1, 1200), SerialStatus::NotOpen);
  EXPECT_EQ(request(SerialCommand::PutChar, 'A').status, SerialStatus::NotOpen);
  EXPECT_EQ(request(SerialCommand::Close).status, SerialStatus::NotOpen);
  ASSERT_EQ(::flock(pty->slave, LOCK_UN), 0);

  ASSERT_EQ(openPort(1, 1200), SerialStatus::Ok);
  EXPECT_NE(::flock(pty->slave, LOCK_EX | LOCK_NB), 0) << "the driver holds the device";
  ASSERT_EQ(request(SerialCommand::Close).status, SerialStatus::Ok);
  EXPECT_EQ(::flock(pty->slave, LOCK_EX | LOCK_NB), 0) << "Close released it";
  ::flock(pty->slave, LOCK_UN);
}

TEST_F(SerialOnPty, ALinkToSomethingThatIsNoTerminalMeansNoPort) {
  std::ofstream(dir / "plain.txt") << "not a tty\n";
  fs::create_directory(dir / "folder");
  for (std::string target : {(dir / "plain.txt").string(), (dir / "folder").string(),
                             (dir / "missing").string(), std::string("/dev/null")}) {
    link("COM1", target);
    EXPECT_EQ(openPort(1, 1200), SerialStatus::NotOpen) << target;
    EXPECT_EQ(request(SerialCommand::PutChar, 'A').status, SerialStatus::NotOpen) << target;
  }
  // Opening the name for writing would follow the link, so it must go before a regular file can
  // take its place.
  fs::remove(dir / "COM1");
  std::ofstream(dir / "COM1") << "a regular file named COM1\n";
  EXPECT_EQ(openPort(1, 1200), SerialStatus::NotOpen);
}

TEST_F(SerialOnPty, PortTwoOpensTheCom2Device) {
  // COM1 still links to the pty here. Left in place, the text below would be written to the line
  // and turn up in the final receive.
  fs::remove(dir / "COM1");
  std::ofstream(dir / "COM1") << "no port\n";
  link("COM2", pty->slavePath);
  EXPECT_EQ(openPort(1, 1200), SerialStatus::NotOpen);
  ASSERT_EQ(openPort(2, 1200), SerialStatus::Ok);
  putAll(bytesOf("ATZ\r"));
  ASSERT_EQ(request(SerialCommand::Close).status, SerialStatus::Ok);
  EXPECT_EQ(pty->receive(4), bytesOf("ATZ\r"));
}

TEST_F(SerialOnPty, ADeviceThatVanishesWhileSendingLeavesThePortAbsentUntilReopened) {
  ASSERT_EQ(openPort(1, 9600), SerialStatus::Ok);
  putAll(Bytes(100, 'a'));
  pty->hangUp();
  SerialStatus status = SerialStatus::Ok;
  // The driver learns of the hang-up in its own time, so early requests may still be accepted; the
  // loop goes on until one is refused.
  for (Clock::time_point end = Clock::now() + PATIENCE;
       status != SerialStatus::NotOpen && Clock::now() < end;) {
    status = request(SerialCommand::PutChar, 'b').status;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  EXPECT_EQ(status, SerialStatus::NotOpen);
  EXPECT_EQ(request(SerialCommand::GetChar).status, SerialStatus::NotOpen);
  EXPECT_EQ(request(SerialCommand::Close).status, SerialStatus::NotOpen);
  // The counts can still be asked for when the device is gone.
  EXPECT_EQ(request(SerialCommand::QueueCounts).status, SerialStatus::Ok);

  // The dangling link: still absent. A test running beside this one may have
  // been given the same pty number by now; its device is left alone.
  if (!fs::exists(fs::read_symlink(dir / "COM1"))) {
    EXPECT_EQ(openPort(1, 9600), SerialStatus::NotOpen);
  }
  // Points COM1 at a live device again; an explicit Open is then enough to bring the port back.
  newPty();
  ASSERT_EQ(openPort(1, 9600), SerialStatus::Ok);
  putAll(bytesOf("AT\r"));
  ASSERT_EQ(request(SerialCommand::Close).status, SerialStatus::Ok);
  EXPECT_EQ(pty->receive(3), bytesOf("AT\r"));
}

TEST_F(SerialOnPty, ADeviceDroppedWhileOpenStopsItsHandlerAndReleasesTheDevice) {
  {
    // A device of the test's own, apart from the one the driver uses. Nothing closes it
    // explicitly: leaving the block must end the handler and drop the lock.
    platform::SerialDevice device;
    device.setLinkDirectory(dir.string());
    ASSERT_TRUE(device.open(1, 2400, platform::LineFormat::EightNone));
    std::atomic<int> received{0};
    ASSERT_TRUE(device.startHandler({[&](std::uint8_t) { ++received; }, {}, {}}));
    pty->send(bytesOf("AT"));
    for (Clock::time_point end = Clock::now() + PATIENCE; received < 2 && Clock::now() < end;)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(received.load(), 2);
    EXPECT_NE(::flock(pty->slave, LOCK_EX | LOCK_NB), 0);
  }
  EXPECT_EQ(::flock(pty->slave, LOCK_EX | LOCK_NB), 0) << "the lock went with the device";
  ::flock(pty->slave, LOCK_UN);
}

TEST_F(SerialOnPty, CloseRightAfterTheDeviceVanishedReturns) {
  ASSERT_EQ(openPort(1, 300), SerialStatus::Ok);
  putAll(Bytes(120, 'z'));
  pty->hangUp();
  SerialStatus status = request(SerialCommand::Close).status;
  // Whether the driver notices the hang-up before or during Close is a matter of timing, so both
  // answers are right. What counts is that Close returns and the port is absent afterwards.
  EXPECT_TRUE(status == SerialStatus::Ok || status == SerialStatus::NotOpen);
  EXPECT_EQ(request(SerialCommand::PutChar, 'A').status, SerialStatus::NotOpen);
}

} // namespace
