// The driver's rules against a scripted UART: rings, flow control, waits,
// statuses and counters.
#include "scripted_uart.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

using serial::RING_SIZE;
using serial::SerialCommand;
using serial::SerialStatus;
using serial::XOFF;
using serial::XON;

namespace {

// Each test gets its own ScriptedDriver, since gtest builds a new fixture object per test, so
// options, counters and the clock start afresh. Queued bytes reach uart.sent only when a test
// calls sendAll, or through the drain when the port is closed; until then they can be inspected in
// the ring.
class SerialLogic : public ::testing::Test {
protected:
  ScriptedDriver d;

  // A failed ASSERT leaves only this helper: the failure is recorded, but the test that called it
  // runs on.
  void openOk(std::int16_t format = 0) { ASSERT_EQ(d.open(1, 1200, format), SerialStatus::Ok); }
  // n received bytes that are not flow-control characters.
  static std::vector<std::uint8_t> plainBytes(int n, std::uint8_t first = 'a') {
    std::vector<std::uint8_t> bytes;
    // With the default first byte the values run from 'a' to 't' and start over, so byte 20 is 'a'
    // again. None of them is 0x11 or 0x13, even with bit 7 masked off.
    for (int i = 0; i < n; ++i)
      bytes.push_back(static_cast<std::uint8_t>(first + i % 20));
    return bytes;
  }
  std::size_t countSent(std::uint8_t byte) const {
    return static_cast<std::size_t>(std::count(d.uart.sent.begin(), d.uart.sent.end(), byte));
  }
};

TEST_F(SerialLogic, PortOperandsOneToFourSelectTheirPortsAndEveryOtherTheFirst) {
  struct Case {
    std::int16_t operand;
    int expected;
  };
  // Only the low byte selects: 0x0102 gives port 2 and 0x0201 gives port 1, although its high byte
  // is 2. A low byte outside 1 to 4, such as the 0xFF of -1, falls back to the first port.
  for (Case c : {Case{0, 1},
                 {1, 1},
                 {2, 2},
                 {3, 3},
                 {4, 4},
                 {5, 1},
                 {-1, 1},
                 {0x0102, 2},
                 {0x0104, 4},
                 {0x0201, 1}}) {
    // A new driver per case keeps the port number of one case from passing for the result of the
    // next, and avoids the implicit close that Open does on an open port.
    ScriptedDriver fresh;
    EXPECT_EQ(fresh.open(c.operand), SerialStatus::Ok);
    EXPECT_EQ(fresh.uart.openedPort, c.expected) << "operand " << c.operand;
    EXPECT_EQ(fresh.port.portNumber, c.expected);
  }
}

TEST_F(SerialLogic, OpenHandsSpeedAndFormatToTheUartAndRaisesDtrAndRts) {
  ASSERT_EQ(d.open(1, 9600, 0x0103), SerialStatus::Ok);
  EXPECT_EQ(d.uart.openedBaud, 9600);
  EXPECT_EQ(d.uart.openedFormat, platform::LineFormat::SevenMark); // the low byte, 3
  EXPECT_TRUE(d.uart.running);
  EXPECT_TRUE(d.uart.dtr && d.uart.rts);
  // The operand is 16 bits unsigned to the driver: 57600 does not fit an int16.
  ScriptedDriver fast;
  // The cast turns 57600 into -7936 (57600 - 65536); read back as 16 bits unsigned it is 57600
  // again.
  fast.open(1, static_cast<std::int16_t>(57600));
  EXPECT_EQ(fast.uart.openedBaud, 57600);
}

TEST_F(SerialLogic, AfterAFailedOpenEveryCallThatNeedsThePortIsNotOpen) {
  d.uart.present = false;
  EXPECT_EQ(d.open(), SerialStatus::NotOpen);
  EXPECT_FALSE(d.uart.running);
  EXPECT_EQ(d.get().status, SerialStatus::NotOpen);
  EXPECT_EQ(d.get().data, -1); // untouched
  EXPECT_EQ(d.put('A'), SerialStatus::NotOpen);
  EXPECT_EQ(d.close(), SerialStatus::NotOpen);
  // The rest works on a closed port.
  EXPECT_EQ(d.counts().status, SerialStatus::Ok);
  EXPECT_EQ(d.errors().status, SerialStatus::Ok);
  EXPECT_EQ(d.call(SerialCommand::ToggleXonXoff).status, SerialStatus::Ok);
}

TEST_F(SerialLogic, UnknownCommandsAreBadCommandAndOnlyTheLowByteSelects) {
  // The low bytes here are 0, 10, 11, 255, 255 and 0: 0x7F00 is refused for its low byte, whatever
  // the high one holds. The operands must come back as they went in.
  for (std::int16_t command : {0, 10, 11, 255, -1, 0x7F00}) {
    auto reply = d.callRaw(command, 7, 8, 9, 10);
    EXPECT_EQ(reply.status, SerialStatus::BadCommand) << command;
    EXPECT_EQ(reply.data, 7);
    EXPECT_EQ(reply.port, 8);
  }
  EXPECT_EQ(d.callRaw(0x0104).status, SerialStatus::Ok); // QueueCounts
}

TEST_F(SerialLogic, BytesLeaveInOrderAcrossTheRingsWrap) {
  openOk();
  std::vector<std::uint8_t> expected;
  for (int round = 0; round < 3; ++round) {
    for (int i = 0; i < 100; ++i) {
      // The cast wraps at 256, so the last 44 of the 300 values repeat 0 to 43. The ring is
      // emptied after each 100, so no byte is refused while the indexes keep moving forward.
      auto byte = static_cast<std::uint8_t>(round * 100 + i);
      ASSERT_EQ(d.put(byte), SerialStatus::Ok);
      expected.push_back(byte);
    }
    EXPECT_EQ(d.counts().port, 100);
    d.uart.sendAll();
    EXPECT_EQ(d.counts().port, 0);
  }
  EXPECT_EQ(d.uart.sent, expected);
  // The write index is not set back when the ring runs empty; it goes on from where it stood,
  // which is what carries the later rounds across the wrap.
  EXPECT_EQ(d.port.txWrite, 300 % RING_SIZE);
  EXPECT_FALSE(d.uart.txInterrupt); // off once the ring is empty
}

TEST_F(SerialLogic, AFullTransmitRingRefusesTheByteAndCountsIt) {
  openOk();
  for (std::size_t i = 0; i < RING_SIZE; ++i)
    ASSERT_EQ(d.put(static_cast<std::uint8_t>(i)), SerialStatus::Ok);
  EXPECT_EQ(d.put(0xEE), SerialStatus::TxFull);
  EXPECT_EQ(d.put(0xEF), SerialStatus::TxFull);
  EXPECT_EQ(d.errors().port, 2);
  EXPECT_EQ(d.counts().port, static_cast<std::int16_t>(RING_SIZE));
  d.uart.sendAll();
  ASSERT_EQ(d.uart.sent.size(), RING_SIZE);
  // Each byte sent is compared with its own position, which works only while the ring has at most
  // 256 slots. The exact size above already shows that 0xEE and 0xEF were not queued.
  for (std::size_t i = 0; i < RING_SIZE; ++i)
    EXPECT_EQ(d.uart.sent[i], i);
}

TEST_F(SerialLogic, QueueJumpAtSlotZeroPutsTheCharacterInTheLastSlot) {
  openOk();
  // Nothing has been sent, so the read index is still 0 and the letters lie in slots 0 to 2. The
  // XOFF has to go ahead of 'A', so the index steps back from 0 to the last slot and the count
  // goes from 3 to 4.
  d.put("ABC");
  d.uart.receive(plainBytes(65)); // asks the peer to stop
  EXPECT_EQ(d.port.txRead, RING_SIZE - 1);
  EXPECT_EQ(d.port.txRing[RING_SIZE - 1], XOFF);
  EXPECT_EQ(d.counts().port, 4);
  d.uart.sendAll();
  EXPECT_EQ(d.uart.sent, (std::vector<std::uint8_t>{XOFF, 'A', 'B', 'C'}));
}

TEST_F(SerialLogic, QueueJumpIntoAFullRingReplacesTheByteDueNext) {
  openOk();
  for (std::size_t i = 0; i < RING_SIZE; ++i)
    d.put(static_cast<std::uint8_t>('0' + i % 10));
  // With no free slot the XOFF overwrites the '0' that was due next. The count therefore stays at
  // RING_SIZE, the lost '0' counts as one refused byte, and '1' follows the XOFF.
  d.uart.receive(plainBytes(65));
  EXPECT_EQ(d.counts().port, static_cast<std::int16_t>(RING_SIZE));
  EXPECT_EQ(d.errors().port, 1);
  d.uart.sendAll();
  ASSERT_EQ(d.uart.sent.size(), RING_SIZE);
  EXPECT_EQ(d.uart.sent[0], XOFF);
  EXPECT_EQ(d.uart.sent[1], '1');
}

TEST_F(SerialLogic, XoffGoesOutOnceAtThe65thUnreadByteAndXonWhenReadingBringsItTo11) {
  openOk();
  d.uart.receive(plainBytes(64));
  d.uart.sendAll();
  EXPECT_TRUE(d.uart.sent.empty()) << "64 unread bytes are no reason to stop the peer";
  d.uart.receive(plainBytes(1));
  d.uart.sendAll();
  EXPECT_EQ(d.uart.sent, std::vector<std::uint8_t>{XOFF});
  // These bring the unread bytes to 85, well past the threshold, but the XOFF already sent is
  // remembered and not repeated.
  d.uart.receive(plainBytes(20));
  d.uart.sendAll();
  EXPECT_EQ(countSent(XOFF), 1u);

  // 85 unread; read down to 12: the peer is still held.
  while (d.counts().data > 12)
    ASSERT_EQ(d.get().status, SerialStatus::Ok);
  d.uart.sendAll();
  EXPECT_EQ(countSent(XON), 0u);
  EXPECT_EQ(d.get().status, SerialStatus::Ok); // now 11
  // The read itself queued the XON, so it is waiting before the handler has run. The wide gap
  // between 65 and 11 keeps a reader near one threshold from sending XOFF and XON in turn.
  EXPECT_EQ(d.counts().port, 1);
  d.uart.sendAll();
  EXPECT_EQ(d.uart.sent, (std::vector<std::uint8_t>{XOFF, XON}));
  EXPECT_FALSE(d.port.xoffSent.load());
}

TEST_F(SerialLogic, LostInputIsReportedOnceByTheReadThatReleasesThePeer) {
  openOk();
  // The ring keeps the first RING_SIZE bytes and drops the 3 that come after.
  d.uart.receive(plainBytes(static_cast<int>(RING_SIZE) + 3));
  auto errors = d.errors();
  EXPECT_EQ(errors.data, 3); // rxOverflowCount
  EXPECT_EQ(d.counts().data, static_cast<std::int16_t>(RING_SIZE));
  int overflowed = 0;
  while (d.counts().data > 0) {
    auto reply = d.get();
    // The loss is reported by the read that takes the unread count from 12 to 11, the same one
    // that releases the peer. The reads before and after it are plain Ok, so a caller has to look
    // at the status of each read to learn of the loss.
    if (reply.status == SerialStatus::Overflowed) {
      ++overflowed;
      EXPECT_EQ(d.counts().data, 11);
    } else {
      EXPECT_EQ(reply.status, SerialStatus::Ok);
    }
  }
  EXPECT_EQ(overflowed, 1);
  EXPECT_EQ(d.errors().data, 3); // the count stays
}

TEST_F(SerialLogic, WithoutFlowControlLostInputShowsOnlyInTheCount) {
  openOk();
  // With flow control off no XOFF is outstanding, so no read ever releases the peer, and the
  // Overflowed status that goes with the release does not appear.
  d.setOption(SerialCommand::ToggleXonXoff, false);
  d.uart.receive(plainBytes(static_cast<int>(RING_SIZE) + 1));
  d.uart.sendAll();
  EXPECT_TRUE(d.uart.sent.empty()) << "no XOFF without flow control";
  while (d.counts().data > 0)
    EXPECT_EQ(d.get().status, SerialStatus::Ok);
  EXPECT_EQ(d.errors().data, 1);
}

TEST_F(SerialLogic, AReceivedXoffWithBit7SetHoldsTransmissionAndIsStillStored) {
  openOk();
  // 0x93 without bit 7 is 0x13, XOFF. The mask serves only the comparison: the ring stores the
  // byte whole, and the 8-bit format gives it back as 0x93.
  d.uart.receive({0x93});
  d.put('A');
  d.uart.sendAll();
  EXPECT_TRUE(d.uart.sent.empty());
  // The interrupt is off although 'A' is still queued, so something has to switch it on again once
  // the hold is lifted.
  EXPECT_FALSE(d.uart.txInterrupt);
  auto reply = d.get();
  EXPECT_EQ(reply.status, SerialStatus::Ok);
  EXPECT_EQ(reply.data, 0x93);

  // XON only lifts the hold; the next byte queued starts the line again.
  d.uart.receive({XON});
  d.uart.sendAll();
  EXPECT_TRUE(d.uart.sent.empty());
  d.put('B');
  d.uart.sendAll();
  EXPECT_EQ(d.uart.sent, (std::vector<std::uint8_t>{'A', 'B'}));
}

TEST_F(SerialLogic, WhenBothSidesHoldEachOtherWeSendXonFirst) {
  openOk();
  d.uart.receive(plainBytes(65));
  d.uart.sendAll(); // our XOFF is out
  d.uart.receive({XOFF});
  // Each side now waits for the other. Queuing a byte breaks the tie: XON goes out ahead of 'A'
  // and both holds are cleared, even though the unread bytes are still far above the 11 that
  // normally release the peer.
  d.put('A');
  d.uart.sendAll();
  EXPECT_EQ(d.uart.sent, (std::vector<std::uint8_t>{XOFF, XON, 'A'}));
  EXPECT_FALSE(d.port.heldByPeer.load());
  EXPECT_FALSE(d.port.xoffSent.load());
}

// A lone XOFF (noise) holds our sending only until the peer has been quiet
// for HOLD_LAPSE; whatever the peer sends meanwhile keeps the hold.
TEST_F(SerialLogic, AnXoffFollowedByNothingLapses) {
  using std::chrono::milliseconds;
  openOk();
  d.uart.receive({XOFF});
  d.put('A');
  d.uart.sendAll();
  // The quiet time counts from the last byte received, not from the XOFF. 'R' arrives at 2000 ms,
  // so at 4999 ms the peer has been quiet for 2999 ms and the hold stands; at 5000 ms it lapses.
  // Counted from the XOFF it would have ended at 3000 ms.
  d.uart.advance(milliseconds(2000));
  d.uart.receive({'R'}); // the peer is still talking: still held
  d.uart.advance(milliseconds(2999));
  d.put('B');
  d.uart.sendAll();
  EXPECT_TRUE(d.uart.sent.empty()) << "sent while the peer held us";
  d.uart.advance(milliseconds(1));
  d.put('C');
  d.uart.sendAll();
  EXPECT_EQ(d.uart.sent, (std::vector<std::uint8_t>{'A', 'B', 'C'}));
  EXPECT_FALSE(d.port.heldByPeer.load());
}

// What a caller gave up on never goes out, also once the peer lets go.
TEST_F(SerialLogic, DiscardedBytesNeverGoOut) {
  openOk();
  d.uart.receive({XOFF});
  d.put("ATDT555\r");
  d.uart.sendAll();
  // The eight bytes are held but still queued. Switching the interrupt off without emptying the
  // ring would not do, because the 'Z' queued after the XON would then send them out ahead of
  // itself.
  serial::discardTransmitQueue(d.port, d.uart);
  EXPECT_EQ(d.counts().port, 0);
  EXPECT_FALSE(d.uart.txInterrupt);
  d.uart.receive({XON});
  d.put('Z');
  d.uart.sendAll();
  EXPECT_EQ(d.uart.sent, std::vector<std::uint8_t>{'Z'});
  EXPECT_EQ(d.counts().port, 0);
}

TEST_F(SerialLogic, WithoutFlowControlXoffIsJustAByte) {
  openOk();
  d.setOption(SerialCommand::ToggleXonXoff, false);
  d.uart.receive({XOFF});
  d.put('A');
  d.uart.sendAll();
  EXPECT_EQ(d.uart.sent, std::vector<std::uint8_t>{'A'});
}

TEST_F(SerialLogic, GetCharStripsBit7OnlyForTheSevenBitFormats) {
  struct Case {
    std::int16_t format;
    std::int16_t expected;
  };
  // 0xC1 without bit 7 is 0x41. Formats 1 to 3 strip it, 0 and 4 do not, and again only the low
  // byte counts: 0x0102 acts as 2 and 0x0100 as 0.
  for (Case c : {Case{0, 0xC1},
                 {1, 0x41},
                 {2, 0x41},
                 {3, 0x41},
                 {4, 0xC1},
                 {0x0102, 0x41},
                 {0x0100, 0xC1}}) {
    ScriptedDriver fresh;
    ASSERT_EQ(fresh.open(1, 1200, c.format), SerialStatus::Ok);
    fresh.uart.receive({0xC1});
    auto reply = fresh.get();
    EXPECT_EQ(reply.status, SerialStatus::Ok);
    EXPECT_EQ(reply.data, c.expected) << "format " << c.format;
  }
}

TEST_F(SerialLogic, GetCharOnAnEmptyRingLeavesDataAlone) {
  openOk();
  auto reply = d.get();
  EXPECT_EQ(reply.status, SerialStatus::NoData);
  EXPECT_EQ(reply.data, -1);
  // A zero byte is real data and 0xFF comes back as 255, not as the -1 that get() passes in. Only
  // the status tells an empty ring from a byte.
  d.uart.receive({0x00, 0xFF});
  EXPECT_EQ(d.get().data, 0x00);
  EXPECT_EQ(d.get().data, 0xFF);
  EXPECT_EQ(d.get().status, SerialStatus::NoData);
}

TEST_F(SerialLogic, TogglesReturnTheNewValueAndWorkWhileClosed) {
  for (SerialCommand toggle :
       {SerialCommand::ToggleXonXoff, SerialCommand::ToggleDsrWait, SerialCommand::ToggleCtsWait}) {
    EXPECT_EQ(d.call(toggle).data, 0); // all start on
    EXPECT_EQ(d.call(toggle).data, 1);
    EXPECT_EQ(d.call(toggle).data, 0);
  }
  // They outlive Open and Close.
  openOk();
  d.close();
  // The loop left this option at 0, so a 1 here shows that neither Open nor Close put it back to
  // its default.
  EXPECT_EQ(d.call(SerialCommand::ToggleXonXoff).data, 1);
}

TEST_F(SerialLogic, CountersStayReadableAfterCloseAndTheNextOpenZeroesThem) {
  openOk();
  d.setOption(SerialCommand::ToggleXonXoff, false);
  // With DSR down each byte drained by Close adds one timeout and skips the CTS wait, so a full
  // ring gives exactly RING_SIZE timeouts.
  d.uart.dsr = false;
  for (std::size_t i = 0; i <= RING_SIZE; ++i)
    d.put('x');                                                // one refused
  d.uart.receive(plainBytes(static_cast<int>(RING_SIZE) + 2)); // two lost
  d.uart.events.lineStatus();
  ASSERT_EQ(d.close(), SerialStatus::Ok); // drains: each byte times out on DSR
  // ErrorCounts reuses the operands: data holds the received bytes lost, port the bytes refused
  // for sending, baud the line status events and format the handshake timeouts.
  auto errors = d.errors();
  EXPECT_EQ(errors.status, SerialStatus::Ok);
  EXPECT_EQ(errors.data, 2);
  EXPECT_EQ(errors.port, 1);
  EXPECT_EQ(errors.baud, 1);
  EXPECT_EQ(errors.format, static_cast<std::int16_t>(RING_SIZE));
  auto counts = d.counts();
  EXPECT_EQ(counts.status, SerialStatus::Ok);
  EXPECT_EQ(counts.data, static_cast<std::int16_t>(RING_SIZE));

  openOk();
  errors = d.errors();
  EXPECT_EQ(errors.data, 0);
  EXPECT_EQ(errors.port, 0);
  EXPECT_EQ(errors.baud, 0);
  EXPECT_EQ(errors.format, 0);
  EXPECT_EQ(d.counts().data, 0);
  EXPECT_EQ(d.counts().port, 0);
}

TEST_F(SerialLogic, AFailedOpenStillZeroesTheCounters) {
  openOk();
  d.uart.receive(plainBytes(static_cast<int>(RING_SIZE) + 1));
  d.close();
  d.uart.present = false;
  // The counters are cleared before the outcome of the open is known, so the 1 left by the lost
  // byte is gone although no device answered.
  EXPECT_EQ(d.open(), SerialStatus::NotOpen);
  EXPECT_EQ(d.errors().data, 0);
}

TEST_F(SerialLogic, HandShakeWaitsDelayEachByteAndCountTheirTimeouts) {
  struct Case {
    bool dsr, cts, lineEmpty, dsrWait, ctsWait;
    int dsrWaits, ctsWaits, timeouts; // per byte
  };
  // DSR, CTS and a busy transmitter can each add one timeout per byte. With all three down the sum
  // is 2, not 3, because a failed DSR wait skips the CTS wait. With the DSR wait switched off, CTS
  // is waited for even while DSR is down.
  const Case cases[] = {
      {true, true, true, true, true, 1, 1, 0},
      {false, true, true, true, true, 1, 0, 1}, // no DSR: the CTS wait is skipped
      {false, false, true, true, true, 1, 0, 1},
      {true, false, true, true, true, 1, 1, 1},
      {true, true, false, true, true, 1, 1, 1}, // transmitter still busy
      {false, false, false, true, true, 1, 0, 2},
      {false, false, true, false, true, 0, 1, 1},
      {false, false, true, false, false, 0, 0, 0},
  };
  for (const Case &c : cases) {
    ScriptedDriver fresh;
    // The options are set before Open, which works because the toggles need no open port and Open
    // leaves them alone.
    fresh.setOption(SerialCommand::ToggleDsrWait, c.dsrWait);
    fresh.setOption(SerialCommand::ToggleCtsWait, c.ctsWait);
    ASSERT_EQ(fresh.open(), SerialStatus::Ok);
    fresh.uart.dsr = c.dsr;
    fresh.uart.cts = c.cts;
    fresh.uart.lineEmpty = c.lineEmpty;
    fresh.put("AT");
    fresh.uart.sendAll();
    SCOPED_TRACE(testing::Message() << "dsr " << c.dsr << " cts " << c.cts << " empty "
                                    << c.lineEmpty << " waits " << c.dsrWait << c.ctsWait);
    EXPECT_EQ(fresh.uart.sent, (std::vector<std::uint8_t>{'A', 'T'})) << "waits never cancel";
    // Two bytes are sent, so each per-byte figure in the table is doubled.
    EXPECT_EQ(fresh.uart.dsrWaits, 2 * c.dsrWaits);
    EXPECT_EQ(fresh.uart.ctsWaits, 2 * c.ctsWaits);
    EXPECT_EQ(fresh.errors().format, 2 * c.timeouts);
  }
}

TEST_F(SerialLogic, EachByteRaisesDtrAndRtsAgain) {
  openOk();
  // The lines are lowered directly in the UART, without the driver, so only the sending of the
  // byte can have raised them again.
  d.uart.dtr = d.uart.rts = false;
  d.put('A');
  d.uart.sendAll();
  EXPECT_TRUE(d.uart.dtr && d.uart.rts);
}

TEST_F(SerialLogic, CloseDrainsThenDropsTheLinesAfterTheHandlerStopped) {
  openOk();
  d.put("ATH0\r");
  d.uart.steps.clear();
  EXPECT_EQ(d.close(), SerialStatus::Ok);
  // The drain has to come first, since the handler can send only while it runs and the device is
  // open. The lines drop after that, so the peer does not see a hang-up before the last byte.
  EXPECT_EQ(d.uart.steps, (std::vector<std::string>{"drain", "stop", "lines down", "close"}));
  EXPECT_EQ(d.uart.sent, (std::vector<std::uint8_t>{'A', 'T', 'H', '0', '\r'}));
  EXPECT_FALSE(d.uart.isOpen);
  EXPECT_EQ(d.close(), SerialStatus::NotOpen);
  EXPECT_EQ(d.put('A'), SerialStatus::NotOpen);
}

TEST_F(SerialLogic, ReceiveRingKeepsOrderAcrossItsWrap) {
  openOk();
  // The values pass through 0x11 and 0x13; with flow control off they are plain data and hold
  // nothing.
  d.setOption(SerialCommand::ToggleXonXoff, false);
  std::vector<std::uint8_t> got;
  for (int round = 0; round < 3; ++round) {
    std::vector<std::uint8_t> bytes;
    for (int i = 0; i < 100; ++i)
      bytes.push_back(static_cast<std::uint8_t>(round * 100 + i));
    d.uart.receive(bytes);
    for (serial::SerialReply r = d.get(); r.status == SerialStatus::Ok; r = d.get())
      got.push_back(static_cast<std::uint8_t>(r.data));
  }
  ASSERT_EQ(got.size(), 300u);
  for (int i = 0; i < 300; ++i)
    EXPECT_EQ(got[static_cast<std::size_t>(i)], static_cast<std::uint8_t>(i));
}

TEST_F(SerialLogic, AVanishedDeviceLeavesThePortClosedUntilTheNextOpen) {
  openOk();
  d.put('A');
  d.uart.vanished = true;
  // The driver notices the loss on the next call that needs the device: it refuses 'B', stops the
  // handler and closes the UART. The later Close therefore finds nothing open.
  EXPECT_EQ(d.put('B'), SerialStatus::NotOpen);
  EXPECT_FALSE(d.uart.isOpen) << "the device is released";
  EXPECT_FALSE(d.uart.running);
  EXPECT_EQ(d.get().status, SerialStatus::NotOpen);
  EXPECT_EQ(d.close(), SerialStatus::NotOpen);
  EXPECT_EQ(d.counts().status, SerialStatus::Ok);
  openOk();
  // The 'A' queued before the device vanished is not carried over into the new session.
  EXPECT_EQ(d.counts().port, 0);
  EXPECT_EQ(d.put('C'), SerialStatus::Ok);
  EXPECT_EQ(d.close(), SerialStatus::Ok);
}

TEST_F(SerialLogic, OpenWhileOpenClosesFirstAndTakesTheNewSettings) {
  openOk();
  d.put('A');
  ASSERT_EQ(d.open(2, 2400, 0), SerialStatus::Ok);
  // No test call ran the handler, so 'A' went out through the drain of the implicit close, before
  // the second port was opened.
  EXPECT_EQ(d.uart.sent, std::vector<std::uint8_t>{'A'});
  EXPECT_EQ(d.uart.openedPort, 2);
  EXPECT_EQ(d.uart.openedBaud, 2400);
}

} // namespace
