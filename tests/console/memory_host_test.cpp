/*
 * Checks the in-memory host the console tests run on: its key queue, simulated clock, tick hooks
 * and recorded tones. Time moves only when a wait, a sleep, a tone or advanceTicks moves it, so
 * tick counts can be compared exactly. Waiting with no deadline and no key to come throws instead
 * of hanging.
 */
#include "memory_fixture.h"
#include "platform/host.h"

namespace {

using MemoryHost = MemoryHostTest;

// The first discard drops t and spares the script. Looking with keyPending makes a arrive, so the
// second discard takes it and b is left.
TEST_F(MemoryHost, ScriptedKeysSurviveADiscardTypeAheadDoesNot) {
  memhost::pushTypeAhead({'t'});
  memhost::pushKeys({'a', 'b'});
  EXPECT_EQ(memhost::keysLeft(), 3u);
  platform::discardPendingKeys();
  EXPECT_EQ(memhost::keysLeft(), 2u);
  // Scripted keys arrive one at a time, each when the program looks.
  EXPECT_TRUE(platform::keyPending());
  platform::discardPendingKeys();
  EXPECT_EQ(platform::takeKey(), std::optional<platform::KeyCode>('b'));
  EXPECT_EQ(platform::takeKey(), std::nullopt);
}

TEST_F(MemoryHost, WaitForKeyRunsTheClockToTheDeadlineOrTheNextTimedKey) {
  EXPECT_FALSE(platform::waitForKey(40));
  EXPECT_EQ(platform::tickCount(), 40u);
  memhost::pushKeyAt(100, 'k');
  EXPECT_FALSE(platform::waitForKey(60));
  EXPECT_EQ(platform::tickCount(), 60u);
  EXPECT_TRUE(platform::waitForKey());
  EXPECT_EQ(platform::tickCount(), 100u);
  EXPECT_TRUE(platform::waitForKey(10)); // already pending: no time passes
  EXPECT_EQ(platform::tickCount(), 100u);
  EXPECT_EQ(platform::takeKey(), std::optional<platform::KeyCode>('k'));
  EXPECT_THROW(platform::waitForKey(), memhost::ScriptExhausted);
}

TEST_F(MemoryHost, TheHookRunsOncePerTickEdgeInEveryWait) {
  int edges = 0;
  platform::TickHookId hook = platform::addTickHook([&edges] { ++edges; });
  platform::waitTicks(3);
  EXPECT_EQ(edges, 3);
  platform::sleepMicroseconds(27500); // half a tick: no edge yet
  EXPECT_EQ(edges, 3);
  platform::sleepMicroseconds(27500);
  EXPECT_EQ(edges, 4);
  memhost::advanceTicks(2);
  EXPECT_EQ(edges, 6);
  platform::waitForKey(platform::tickCount() + 5);
  EXPECT_EQ(edges, 11);
  platform::removeTickHook(hook);
  // The clock still runs without the hook: 3 + 1 + 2 + 5 + 3 = 14 ticks.
  platform::waitTicks(3);
  EXPECT_EQ(edges, 11);
  EXPECT_EQ(platform::tickCount(), 14u);
}

TEST_F(MemoryHost, TicksFollowTheTimerRate) {
  memhost::advanceTicks(182);
  // 182 ticks of 65536/1193182 s are 9.996424 s; tick 183 begins 54925 us later.
  EXPECT_EQ(memhost::elapsedMicroseconds(), 9996424u);
  platform::sleepMicroseconds(54924);
  EXPECT_EQ(platform::tickCount(), 182u);
  platform::sleepMicroseconds(1);
  EXPECT_EQ(platform::tickCount(), 183u);
}

TEST_F(MemoryHost, TonesAreRecordedAndLastTheirDuration) {
  // The 20 Hz tone is neither recorded nor waited for, so only the two ticks of the second one
  // pass.
  platform::tone(20, 4);
  platform::tone(880, 2);
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, 880);
  EXPECT_EQ(platform::tickCount(), 2u);
  memhost::reset();
  EXPECT_TRUE(memhost::tones().empty());
  EXPECT_EQ(platform::tickCount(), 0u);
}

} // namespace
