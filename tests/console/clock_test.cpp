/*
 * Checks the on-screen clock, which setClock switches on and off and which a tick hook then
 * redraws every 18 ticks. Switching on reads the local time, so a test sets that time first, then
 * moves the ticks forward by hand and reads the cells back from the screen in memory. The text
 * runs one second ahead of the time read: a start at 9:05:06 shows 09:05:07 at once. The last
 * tests look at when the hook asks an idle wait to wake.
 */
#include "console/clock.h"
#include "console/screen_output.h"
#include "memory_fixture.h"

namespace {

constexpr int ROW = 15;
constexpr int COL = 56;
constexpr int ATTR = 0x1E;

class ClockTest : public MemoryHostTest {
protected:
  static std::string shown() { return textAt(ROW, COL, 11); }
  // The time has to be set before the switch, because the first text is drawn during setClock.
  static void startAt(int hour, int minute, int second) {
    memhost::setLocalTime(1994, 3, 1, hour, minute, second);
    console::setClock(ROW, COL, ATTR, console::CLOCK_ON);
  }
};

// Hours 0 and 12 both show as 12, with am and pm telling them apart; 13 becomes 01.
TEST(ClockText, TwelveHourDialWithLeadingZeros) {
  struct Case {
    int h, m, s;
    const char *text;
  };
  const Case cases[] = {
      {9, 5, 7, "09:05:07 am"},  {0, 0, 0, "12:00:00 am"},  {11, 59, 59, "11:59:59 am"},
      {12, 0, 0, "12:00:00 pm"}, {13, 1, 2, "01:01:02 pm"}, {23, 59, 59, "11:59:59 pm"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(console::clockText(c.h, c.m, c.s), c.text) << c.h << ":" << c.m << ":" << c.s;
}

TEST_F(ClockTest, SwitchOnShowsTheTimeOneSecondOnAtOnce) {
  startAt(9, 5, 6);
  EXPECT_TRUE(console::clockRunning());
  EXPECT_EQ(shown(), "09:05:07 am");
  for (int col = COL; col < COL + 11; ++col)
    EXPECT_EQ(attrAt(ROW, col), ATTR);
  // The text takes 11 cells; the ones on either side must still be blank in attribute 7.
  EXPECT_EQ(platform::readCell(ROW, COL + 11), platform::makeCell(' ', 7));
  EXPECT_EQ(platform::readCell(ROW, COL - 1), platform::makeCell(' ', 7));
}

// Each start also replaces the clock left running by the case before. The half of the day changes
// at 12:00:00 and not at 01:00:00, so 12:59:59 pm is followed by 01:00:00 pm.
TEST_F(ClockTest, NoonAndMidnightRollOver) {
  struct Case {
    int h, m, s;
    const char *atStart;
    const char *after18Ticks;
  };
  const Case cases[] = {
      {11, 59, 58, "11:59:59 am", "12:00:00 pm"},
      {23, 59, 58, "11:59:59 pm", "12:00:00 am"},
      {12, 59, 58, "12:59:59 pm", "01:00:00 pm"},
      {9, 59, 59, "10:00:00 am", "10:00:01 am"},
  };
  for (const Case &c : cases) {
    startAt(c.h, c.m, c.s);
    EXPECT_EQ(shown(), c.atStart);
    memhost::advanceTicks(18);
    EXPECT_EQ(shown(), c.after18Ticks);
  }
}

// 3600 * 18 = 64800 ticks make 3600 redraws, one shown hour, taking 12:00:00 am to 01:00:00 am.
TEST_F(ClockTest, AnHourAfterMidnightShowsOneAm) {
  startAt(23, 59, 59);
  EXPECT_EQ(shown(), "12:00:00 am");
  memhost::advanceTicks(3600 * 18);
  EXPECT_EQ(shown(), "01:00:00 am");
}

TEST_F(ClockTest, RewritesItsElevenCellsEvery18Ticks) {
  startAt(10, 0, 0);
  // Thirteen characters from one column to the left cover the clock's 11 cells and one neighbour
  // on each side, so a redraw that is too wide or too early shows.
  auto overwrite = [] { console::printAt(std::string(13, 'X'), ROW, COL - 1, 0x07); };
  overwrite();
  memhost::advanceTicks(17);
  EXPECT_EQ(textAt(ROW, COL - 1, 13), std::string(13, 'X'));
  memhost::advanceTicks(1);
  EXPECT_EQ(textAt(ROW, COL - 1, 13), "X10:00:02 amX");
  EXPECT_EQ(attrAt(ROW, COL), ATTR);
  EXPECT_EQ(attrAt(ROW, COL - 1), 0x07);
  overwrite();
  memhost::advanceTicks(18);
  EXPECT_EQ(shown(), "10:00:03 am");
}

// Forty ticks are more than two redraw periods, so a hook still at work would have changed the
// text.
TEST_F(ClockTest, SwitchZeroStopsItAndLeavesTheLastText) {
  startAt(10, 0, 0);
  console::setClock(ROW, COL, ATTR, console::CLOCK_OFF);
  EXPECT_FALSE(console::clockRunning());
  EXPECT_EQ(shown(), "10:00:01 am");
  memhost::advanceTicks(40);
  EXPECT_EQ(shown(), "10:00:01 am");
}

// A switch value of 2 neither starts a stopped clock nor touches a running one, and the position
// and colour passed with it are ignored.
TEST_F(ClockTest, SwitchTwoChangesNothing) {
  auto blank = snapshot();
  console::setClock(ROW, COL, ATTR, 2);
  EXPECT_FALSE(console::clockRunning());
  memhost::advanceTicks(18);
  EXPECT_EQ(snapshot(), blank);

  startAt(10, 0, 0);
  console::setClock(1, 1, 0x4F, 2); // running: neither moved nor stopped
  EXPECT_TRUE(console::clockRunning());
  memhost::advanceTicks(18);
  EXPECT_EQ(shown(), "10:00:02 am");
  EXPECT_EQ(textAt(1, 1, 11), std::string(11, ' '));
}

// The second start replaces the place, the colour and the time together, and only the new place is
// redrawn from then on.
TEST_F(ClockTest, SwitchingOnAgainMovesItAndReadsTheTimeAgain) {
  startAt(10, 0, 0);
  memhost::setLocalTime(1994, 3, 1, 14, 30, 0);
  console::setClock(2, 70, 0x4F, console::CLOCK_ON);
  EXPECT_EQ(textAt(2, 70, 11), "02:30:01 pm");
  EXPECT_EQ(attrAt(2, 70), 0x4F);
  memhost::advanceTicks(18);
  EXPECT_EQ(textAt(2, 70, 11), "02:30:02 pm");
  EXPECT_EQ(shown(), "10:00:01 am"); // the old place is left as it was
}

// The clock may still believe that its hook is installed, so switching on has to register one that
// works whatever it remembers.
TEST_F(ClockTest, SwitchingOnAfterTheHostDroppedTheHookRunsAgain) {
  startAt(10, 0, 0);
  memhost::reset(); // removes the tick hook behind the clock's back
  startAt(10, 0, 0);
  memhost::advanceTicks(18);
  EXPECT_EQ(shown(), "10:00:02 am");
}

TEST_F(ClockTest, RunsBesideOtherTickHooksAndTheirComingAndGoing) {
  int other = 0;
  platform::TickHookId before = platform::addTickHook([&other] { ++other; });
  startAt(10, 0, 0);
  platform::TickHookId after = platform::addTickHook([&other] { ++other; });
  platform::removeTickHook(before);
  platform::removeTickHook(after);
  memhost::advanceTicks(18);
  EXPECT_EQ(shown(), "10:00:02 am");
  // Switching the clock off leaves a hook of someone else running.
  platform::addTickHook([&other] { ++other; });
  console::setClock(ROW, COL, ATTR, console::CLOCK_OFF);
  memhost::advanceTicks(3);
  // The first two hooks were removed before any tick passed, so the count of 3 comes from the last
  // hook alone, once per tick.
  EXPECT_EQ(other, 3);
}

// Columns 75 to 80 hold six of the 11 characters, so "08:00:01 am" is cut after "08:00:".
TEST_F(ClockTest, NearTheScreenEdgeItWritesOnlyCellsOnTheScreen) {
  memhost::setLocalTime(1994, 3, 1, 8, 0, 0);
  console::setClock(25, 75, ATTR, console::CLOCK_ON);
  EXPECT_EQ(textAt(25, 75, 6), "08:00:");
}

} // namespace

// An idle wait need only wake when the shown second changes, and not at all
// without the clock.
TEST_F(ClockTest, AnIdleWaitIsAskedToWakeOncePerShownSecond) {
  EXPECT_EQ(memhost::nextHookWakeTick(), std::nullopt);
  startAt(9, 5, 6);
  for (int second = 0; second < 3; ++second) {
    std::uint32_t now = platform::tickCount();
    // The wake is an absolute tick: 17 ticks later it is still now + 18, one tick away, and only
    // the redraw moves it on.
    ASSERT_EQ(memhost::nextHookWakeTick(), now + 18);
    std::string before = shown();
    memhost::advanceTicks(17);
    EXPECT_EQ(shown(), before) << "nothing to show before the wake";
    EXPECT_EQ(memhost::nextHookWakeTick(), now + 18);
    memhost::advanceTicks(1);
    EXPECT_NE(shown(), before);
  }
  console::setClock(ROW, COL, ATTR, console::CLOCK_OFF);
  EXPECT_EQ(memhost::nextHookWakeTick(), std::nullopt);
}

// A hook added without a period counts as due at every tick, and the earliest wake wins, so the
// answer drops to 1 tick ahead. Removing it brings back the clock's own 18, as no tick has passed
// in between.
TEST_F(ClockTest, AnotherHookDueEveryEdgeKeepsTheWakeAtTheNextEdge) {
  startAt(9, 5, 6);
  platform::TickHookId every = platform::addTickHook([] {});
  EXPECT_EQ(memhost::nextHookWakeTick(), platform::tickCount() + 1);
  platform::removeTickHook(every);
  EXPECT_EQ(memhost::nextHookWakeTick(), platform::tickCount() + 18);
}
