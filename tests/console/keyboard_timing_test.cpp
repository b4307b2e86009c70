/*
 * Checks key reading, pauses, tones and interruptible waits on the memory host, where keys are
 * scripted and time is a simulated clock. A key is either there already, comes when the program
 * waits, or arrives at a given tick; waiting moves the clock forward, so the tests can compare
 * exact tick counts. When a wait has no limit and no key is left, the host throws ScriptExhausted,
 * which turns an endless wait into a checkable result. The wait tests add real pipes as wake
 * sources beside the scripted keys.
 */
#include "console/keyboard.h"
#include "console/timing.h"
#include "console/waits.h"
#include "memory_fixture.h"
#include "platform/host.h"

#include <optional>
#include <unistd.h>

namespace {

using KeyboardTest = MemoryHostTest;
using TimingTest = MemoryHostTest;

TEST_F(KeyboardTest, ReadKeyReturnsScriptedKeysInOrder) {
  memhost::pushKeys(
      {console::key::F10, console::key::ENTER, console::key::CTRL_ENTER, console::key::ALT_C, 'y'});
  EXPECT_EQ(console::readKey(), console::key::F10);
  EXPECT_EQ(console::readKey(), 13);
  EXPECT_EQ(console::readKey(), 10);
  EXPECT_EQ(console::readKey(), console::key::ALT_C);
  EXPECT_EQ(console::readKey(), 'y');
  EXPECT_EQ(memhost::keysLeft(), 0u);
  EXPECT_THROW(console::readKey(), memhost::ScriptExhausted);
}

TEST_F(KeyboardTest, ReadKeyTakesKeysTypedAheadInOrder) {
  memhost::pushTypeAhead({'a', 'b'});
  memhost::pushKeys({'c'});
  EXPECT_EQ(console::readKey(), 'a');
  EXPECT_EQ(console::readKey(), 'b');
  EXPECT_EQ(console::readKey(), 'c');
  EXPECT_EQ(memhost::keysLeft(), 0u);
}

TEST_F(KeyboardTest, AKeyThatArrivedDuringAPauseIsTheNextReadKeys) {
  memhost::pushKeyAt(5, 'a');
  memhost::pushKeyAt(20, 'b');
  // The pause runs its full 10 ticks although a arrives at tick 5. That key stays queued, so
  // reading it takes no more time, while b moves the clock on to 20.
  console::pauseTicks(10);
  EXPECT_EQ(console::readKey(), 'a');
  EXPECT_EQ(platform::tickCount(), 10u);
  EXPECT_EQ(console::readKey(), 'b');
  EXPECT_EQ(platform::tickCount(), 20u);
}

TEST_F(KeyboardTest, DiscardTypedKeysDropsWhatHasArrivedAndNothingLater) {
  memhost::pushTypeAhead({' ', 'x'});
  memhost::pushKeyAt(5, 'y');
  console::discardTypedKeys();
  EXPECT_EQ(console::readKey(), 'y');
}

TEST_F(KeyboardTest, AnAnswerTypedAheadAnswersButAPasteAnswersNothing) {
  memhost::pushTypeAhead({'y'});
  EXPECT_EQ(console::readAnswer(), 'y');
  // The whole paste is passed over, including its leading y, which would count as an answer if
  // typed.
  memhost::pushPaste({'y', 'e', 's'});
  memhost::pushKeys({'n'});
  EXPECT_EQ(console::readAnswer(), 'n');
}

TEST_F(KeyboardTest, WaitWithTwoSecondsAndNoKeyReturnsAfter36Ticks) {
  memhost::pushTypeAhead({'x'}); // emptied first, so it cannot end the wait
  // A second counts as 18 ticks here, so two make 36.
  console::waitKeyOrTimeout(2);
  EXPECT_EQ(platform::tickCount(), 36u);
  EXPECT_FALSE(platform::keyPending());
}

TEST_F(KeyboardTest, KeyEndsTheWaitAndIsLeftUnread) {
  memhost::pushKeyAt(10, 'k');
  console::waitKeyOrTimeout(2);
  EXPECT_EQ(platform::tickCount(), 10u);
  EXPECT_EQ(platform::takeKey(), std::optional<console::KeyCode>('k'));
}

TEST_F(KeyboardTest, TheKeyThatEndsAWaitIsDroppedAndOnlyThatKey) {
  // These keys come when the program waits for them, so the emptying at the start of the wait does
  // not take them as it takes keys typed ahead.
  memhost::pushKeys({'a', 'b'});
  // Zero seconds means no time limit: only a key ends this wait.
  console::waitKeyOrTimeout(0);
  console::dropWaitingKey();
  EXPECT_EQ(console::readKey(), 'b');

  // Typed ahead together: the keys after the one dropped stay.
  memhost::pushKeyAt(platform::tickCount() + 3, 'c');
  console::waitKeyOrTimeout(0);
  // Added after the wait has ended, because a wait first discards what was typed ahead. Dropping c
  // must then leave J and Enter.
  memhost::pushTypeAhead({'J', 13});
  console::dropWaitingKey();
  EXPECT_EQ(console::readKey(), 'J');
  EXPECT_EQ(console::readKey(), 13);

  // A paste that ends the wait goes whole: its text is no command.
  memhost::pushPaste({'x', 'y', 'z'});
  memhost::pushKeys({'k'});
  console::waitKeyOrTimeout(0);
  console::dropWaitingKey();
  EXPECT_EQ(console::readKey(), 'k');
}

TEST_F(KeyboardTest, OnlyTheLow16BitsOfTheSecondsCount) {
  // 0x10002 keeps only its low 16 bits, which are 2, so this waits 36 ticks like a plain 2.
  console::waitKeyOrTimeout(0x10002);
  EXPECT_EQ(platform::tickCount(), 36u);
  // 0x10000 is 0: no limit, so with no key to come the script runs out.
  EXPECT_THROW(console::waitKeyOrTimeout(0x10000), memhost::ScriptExhausted);
}

TEST_F(TimingTest, PauseTicksWaitsThatManyTicks) {
  console::pauseTicks(0);
  // Zero and negative counts return at once.
  console::pauseTicks(-3);
  EXPECT_EQ(memhost::elapsedMicroseconds(), 0u);
  console::pauseTicks(5);
  EXPECT_EQ(platform::tickCount(), 5u);
}

TEST_F(TimingTest, DelayMicrosecondsWaitsOnlyUpTo27500) {
  struct Case {
    std::int32_t asked;
    std::uint64_t waited;
  };
  // 27500 is the longest delay carried out. A longer or negative request is not shortened to fit
  // but waits not at all.
  const Case cases[] = {
      {0, 0}, {1, 1}, {20000, 20000}, {27500, 27500}, {27501, 0}, {1000000, 0}, {-1, 0},
  };
  for (const Case &c : cases) {
    // Sets the clock back to zero, so each case measures its own delay alone.
    memhost::reset();
    console::delayMicroseconds(c.asked);
    EXPECT_EQ(memhost::elapsedMicroseconds(), c.waited) << c.asked;
  }
}

TEST_F(TimingTest, ToneBelow37HertzIsSilentAndTakesNoTime) {
  // A tone that is too low skips its duration as well, so the 5 ticks do not pass.
  console::tone(36, 5);
  EXPECT_TRUE(memhost::tones().empty());
  EXPECT_EQ(memhost::elapsedMicroseconds(), 0u);

  console::tone(37, 5);
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, 37);
  EXPECT_EQ(memhost::tones()[0].ticks, 5u);
  EXPECT_EQ(platform::tickCount(), 5u);
}

} // namespace

namespace {

using WaitsTest = MemoryHostTest;

// A pipe stands in for a device's notice: its callback reads it, as a wake
// source must, and says whether the program's loop has news.
struct Notice {
  int fds[2] = {-1, -1};
  // EXPECT rather than ASSERT, because a failing ASSERT returns from the function, which a
  // constructor does not allow.
  Notice() { EXPECT_EQ(::pipe(fds), 0); }
  ~Notice() {
    ::close(fds[0]);
    ::close(fds[1]);
  }
  void ring() const { EXPECT_EQ(::write(fds[1], "x", 1), 1); }
  // Takes exactly the one byte that ring wrote. A byte left behind would keep the pipe readable
  // and wake the wait again; a read without a ring before it would block.
  void clear() const {
    char byte;
    EXPECT_EQ(::read(fds[0], &byte, 1), 1);
  }
};

TEST_F(WaitsTest, AWakeSourceEndsTheKeyWaitOnlyWhenItsCallbackSaysSo) {
  Notice notice;
  int served = 0;
  bool news = false;
  // The callback holds references to this test's locals, so the source has to be removed before
  // they go.
  auto id = console::addWakeSource(notice.fds[0], [&] {
    notice.clear();
    ++served;
    if (news)
      console::endKeyWait();
  });
  memhost::pushKeyAt(10, 'a');
  // The byte is in the pipe before the wait begins and is served during it.
  notice.ring(); // no news: the wait goes on to the key
  EXPECT_EQ(console::readKeyOrWake(), std::optional<console::KeyCode>('a'));
  EXPECT_EQ(served, 1);

  news = true;
  memhost::pushKeyAt(30, 'b');
  notice.ring();
  EXPECT_EQ(console::readKeyOrWake(), std::nullopt);
  EXPECT_EQ(served, 2);
  // Ending the wait early took no key: b is still to come and answers the next call.
  EXPECT_EQ(console::readKeyOrWake(), std::optional<console::KeyCode>('b'));

  console::removeWakeSource(id);
  // Nobody reads this byte now; it stays in the pipe until the notice closes it.
  notice.ring();
  memhost::pushKeyAt(40, 'c');
  EXPECT_EQ(console::readKeyOrWake(), std::optional<console::KeyCode>('c'));
  EXPECT_EQ(served, 2) << "a removed source is not served";
}

TEST_F(WaitsTest, AHookEndsTheKeyWaitAtItsTickAndOrdinaryReadsWaitOn) {
  auto hook = console::addTickHook([] {
    // The comparison is for one exact tick, so the second wait, from tick 20 to the key at 50, is
    // not ended again.
    if (console::tickCount() == 20)
      console::endKeyWait();
  });
  memhost::pushKeyAt(50, 'a');
  EXPECT_EQ(console::readKeyOrWake(), std::nullopt);
  EXPECT_EQ(console::tickCount(), 20u);
  EXPECT_EQ(console::readKeyOrWake(), std::optional<console::KeyCode>('a'));
  console::removeTickHook(hook);

  // readKey is not ended by it: it waits for its key.
  console::endKeyWait();
  // The request to end the wait was made before this read began; readKey still waits on until tick
  // 60.
  memhost::pushKeyAt(60, 'b');
  EXPECT_EQ(console::readKey(), 'b');
}

} // namespace
