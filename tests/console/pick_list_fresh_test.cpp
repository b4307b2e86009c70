// Pick list resume before any list was shown (the resume state lives for the run, so a process of
// its own).
#include "console/pick_list.h"
#include "platform/host.h"
#include "platform/memory/memory_host.h"
#include "tests/support/screen_cells.h"

#include <gtest/gtest.h>

namespace {

namespace key = console::key;

TEST(FreshPickList, AResumeWithNoListShownBeforeStartsTheListGiven) {
  memhost::reset();
  std::vector<std::string> names{"one", "two", "six"};
  memhost::pushKeys({key::DOWN, key::ESC});
  console::PickResult result = console::pickFromList(names, 2, console::PICK_RESUME, 0x1F, 0x70,
                                                     console::PickWindow{1, 3, 1, 5, 1});
  EXPECT_EQ(result.choice, 3);
  EXPECT_EQ(result.key, key::ESC);
  EXPECT_EQ(test_support::screenText(5, 1, 11), "one two six");
  EXPECT_EQ(test_support::screenAttr(5, 9), 0x70);
  EXPECT_EQ(test_support::screenAttr(5, 5), 0x1F);
}

} // namespace
