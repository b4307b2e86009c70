/*
 * Runs the platform and console calls against a scripted in-memory host, where keys, scan codes,
 * tones and time come from or go to memhost. A test queues input or adds tick hooks first, then
 * makes the calls and checks what was consumed and where the tick count stands. Waiting itself
 * moves the simulated clock, so tick counts are compared exactly, and as absolute values they rely
 * on each test starting at tick 0.
 */
#include "console/keyboard.h"
#include "tests/console/memory_fixture.h"
#include "platform/host.h"

namespace {

using MemoryHost = MemoryHostTest;

TEST_F(MemoryHost, ScriptedKeysSurviveADiscardTypeAheadDoesNot) {
  memhost::pushTypeAhead({'t'});
  memhost::pushKeys({'a', 'b'});
  EXPECT_EQ(memhost::keysLeft(), 3u);
  platform::discardPendingKeys();
  EXPECT_EQ(memhost::keysLeft(), 2u);
  // Scripted keys arrive one at a time, each when the program looks.
  EXPECT_TRUE(platform::keyPending());
  // The keyPending() call above made 'a' arrive, so this discard drops it, while 'b' is still only
  // scripted and survives.
  platform::discardPendingKeys();
  EXPECT_EQ(platform::takeKey(), std::optional<platform::KeyCode>('b'));
  EXPECT_EQ(platform::takeKey(), std::nullopt);
}

TEST_F(MemoryHost, WaitForKeyRunsTheClockToTheDeadlineOrTheNextTimedKey) {
  EXPECT_FALSE(platform::waitForKey(40));
  EXPECT_EQ(platform::tickCount(), 40u);
  memhost::pushKeyAt(100, 'k');
  // The argument is an absolute tick, not a length: from tick 40 this stops at 60, not at 100.
  EXPECT_FALSE(platform::waitForKey(60));
  EXPECT_EQ(platform::tickCount(), 60u);
  EXPECT_TRUE(platform::waitForKey());
  EXPECT_EQ(platform::tickCount(), 100u);
  EXPECT_TRUE(platform::waitForKey(10)); // already pending: no time passes
  EXPECT_EQ(platform::tickCount(), 100u);
  EXPECT_EQ(platform::takeKey(), std::optional<platform::KeyCode>('k'));
  // With no key left and no deadline nothing could end this wait, so the host throws instead of
  // hanging.
  EXPECT_THROW(platform::waitForKey(), memhost::ScriptExhausted);
}

TEST_F(MemoryHost, TheHookRunsOncePerTickEdgeInEveryWait) {
  int edges = 0;
  platform::TickHookId hook = platform::addTickHook([&edges] { ++edges; });
  platform::waitTicks(3);
  EXPECT_EQ(edges, 3);
  platform::sleepMicroseconds(27500); // half a tick: no edge yet
  EXPECT_EQ(edges, 3);
  // The two halves make 55000 us, just over one tick of about 54925 us, so the edge comes only if
  // part ticks carry over between sleeps.
  platform::sleepMicroseconds(27500);
  EXPECT_EQ(edges, 4);
  memhost::advanceTicks(2);
  EXPECT_EQ(edges, 6);
  platform::waitForKey(platform::tickCount() + 5);
  EXPECT_EQ(edges, 11);
  platform::removeTickHook(hook);
  platform::waitTicks(3);
  EXPECT_EQ(edges, 11);
  // Time goes on without the hook: 3 + 1 + 2 + 5 ticks, then 3 more.
  EXPECT_EQ(platform::tickCount(), 14u);
}

TEST_F(MemoryHost, EachTickHookIsAddedAndRemovedOnItsOwn) {
  std::string order;
  platform::TickHookId a = platform::addTickHook([&order] { order += 'a'; });
  platform::TickHookId b = platform::addTickHook([&order] { order += 'b'; });
  EXPECT_NE(a, b);
  platform::waitTicks(2);
  EXPECT_EQ(order, "abab");
  platform::removeTickHook(a);
  platform::removeTickHook(a); // twice: no harm, and b stays
  platform::waitTicks(1);
  EXPECT_EQ(order, "ababb");
  platform::removeTickHook(b);
  platform::waitTicks(1);
  EXPECT_EQ(order, "ababb");
}

TEST_F(MemoryHost, AHookThatRemovesItselfOrAddsAnotherLeavesTheRestAlone) {
  std::string order;
  // Declared before the hook is added because the lambda captures it by reference and needs the id
  // when it runs.
  platform::TickHookId once = 0;
  once = platform::addTickHook([&] {
    order += '1';
    platform::removeTickHook(once);
    platform::addTickHook([&order] { order += 'n'; });
  });
  platform::addTickHook([&order] { order += 'k'; });
  // Edge by edge the hooks write "1k", "kn", "kn".
  platform::waitTicks(3);
  // The new hook starts at the edge after it was added.
  EXPECT_EQ(order, "1kknkn");
}

TEST_F(MemoryHost, AnIdFromBeforeAResetNamesNoNewHook) {
  platform::TickHookId old = platform::addTickHook([] {});
  memhost::reset();
  int edges = 0;
  platform::addTickHook([&edges] { ++edges; });
  // If ids started over after a reset, this could remove the new hook and edges would stay 0.
  platform::removeTickHook(old);
  platform::waitTicks(2);
  EXPECT_EQ(edges, 2);
}

TEST_F(MemoryHost, AfterAHangUpEveryReadGivesHangupAndNoKeyWaitWaits) {
  platform::startSession(15);
  memhost::pushKeys({'a', console::key::HANGUP, 'b'});
  // The hang-up takes effect only when its turn in the script comes, so 'a' is still delivered
  // first.
  EXPECT_EQ(console::readKey(), 'a');
  EXPECT_FALSE(platform::terminalHungUp());
  EXPECT_EQ(console::readKey(), console::key::HANGUP);
  EXPECT_TRUE(platform::terminalHungUp());
  EXPECT_FALSE(platform::sessionActive());
  EXPECT_EQ(console::readKey(), console::key::HANGUP) << "the key typed after it never arrives";
  console::waitKeyOrTimeout(0); // would throw if it waited for the script
  EXPECT_TRUE(platform::waitForKey(platform::tickCount() + 50));
  EXPECT_EQ(platform::tickCount(), 0u);
  // Timed waits still keep their time.
  platform::waitTicks(3);
  EXPECT_EQ(platform::tickCount(), 3u);
  platform::startSession(15);
  EXPECT_FALSE(platform::terminalHungUp()) << "a new session starts on a terminal that is there";
}

TEST_F(MemoryHost, AHangUpDuringAWaitEndsTheWait) {
  memhost::pushKeyAt(10, console::key::HANGUP);
  // The hang-up counts as a key: the wait ends at tick 10, not at the deadline, and leaves it to
  // be taken.
  EXPECT_TRUE(platform::waitForKey(platform::tickCount() + 100));
  EXPECT_EQ(platform::tickCount(), 10u);
  EXPECT_EQ(platform::takeKey(), std::optional<platform::KeyCode>(console::key::HANGUP));
}

TEST_F(MemoryHost, TicksFollowTheTimerRate) {
  memhost::advanceTicks(182);
  // 182 ticks of 65536/1193182 s are 9.996424 s; tick 183 begins 54925 us later.
  EXPECT_EQ(memhost::elapsedMicroseconds(), 9996424u);
  // One microsecond short of the next edge, so the count must not move yet.
  platform::sleepMicroseconds(54924);
  EXPECT_EQ(platform::tickCount(), 182u);
  platform::sleepMicroseconds(1);
  EXPECT_EQ(platform::tickCount(), 183u);
}

TEST_F(MemoryHost, TonesAreRecordedAndLastTheirDuration) {
  // This tone is neither recorded nor timed; otherwise the clock would read 6 below, not 2.
  platform::tone(20, 4);
  platform::tone(880, 2);
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, 880);
  EXPECT_EQ(platform::tickCount(), 2u);
  memhost::reset();
  EXPECT_TRUE(memhost::tones().empty());
  EXPECT_EQ(platform::tickCount(), 0u);
}

TEST_F(MemoryHost, ScanCodesAndKeysAreSeparateScripts) {
  memhost::pushKeys({'a'});
  memhost::pushScanCodes({56, 57});
  EXPECT_EQ(console::captureScanCode(), 56);
  EXPECT_EQ(console::readKey(), 'a');
  EXPECT_EQ(console::captureScanCode(), 57);
  EXPECT_THROW(console::captureScanCode(), memhost::ScriptExhausted);
}

TEST_F(MemoryHost, AScriptedZeroScanCodeIsTheTerminalGoing) {
  memhost::pushScanCodes({0, 30});
  EXPECT_EQ(console::captureScanCode(), 0);
  EXPECT_TRUE(console::terminalHungUp());
  EXPECT_EQ(console::captureScanCode(), 0) << "nothing is captured once it has gone";
  // The zero scan code ends key input too, though no key was scripted.
  EXPECT_EQ(console::readKey(), console::key::HANGUP);
}

} // namespace
