// A deadline hook: it runs its action once its ticks have passed since its
// mark, and a mark moved on puts the deadline off.
#include "console/waits.h"
#include "tests/console/memory_fixture.h"

namespace {

using Waits = MemoryHostTest;

TEST_F(Waits, ADeadlineHookRunsOnceItsTicksHavePassedSinceItsMark) {
  std::uint32_t mark = console::tickCount();
  int runs = 0;
  console::TickHookId hook = console::addDeadlineHook(
      [&mark] { return mark; }, [] { return 5u; }, [&runs] { ++runs; });
  memhost::advanceTicks(4);
  EXPECT_EQ(runs, 0);
  mark = console::tickCount(); // heard again: five more from now
  memhost::advanceTicks(4);
  EXPECT_EQ(runs, 0);
  memhost::advanceTicks(1);
  EXPECT_EQ(runs, 1);
  console::removeTickHook(hook);
  memhost::advanceTicks(10);
  EXPECT_EQ(runs, 1);
}

} // namespace
