#include "console/screen_output.h"
#include "platform/memory/memory_host.h"
#include "tests/support/fresh_run.h"

#include <gtest/gtest.h>

namespace {

using MonoDisplay = test_support::FreshRunTest;

// The first screen operation of the run probes the display; the answer stays.
TEST_F(MonoDisplay, MonochromeTerminalIsAMonochromeAdapterInMode7) {
  memhost::setColorDisplay(false);
  console::printAt("x", 1, 1, 7);
  EXPECT_EQ(console::detectVideo(), console::VIDEO_MONO);
  memhost::setColorDisplay(true);
  EXPECT_EQ(console::detectVideo(), console::VIDEO_MONO);
  EXPECT_EQ(console::getVideoInfo().mode, 7);
  EXPECT_EQ(console::getVideoInfo().columns, 80);
}

} // namespace
