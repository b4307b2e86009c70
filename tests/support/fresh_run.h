#pragma once
// A test that needs what a program sees at start (the display not yet probed,
// no clock, no error beep) on the in-memory host: the toolkit's context and
// the host are made fresh before it and again after it, so that what it set
// (a monochrome display) does not reach the tests that follow in the process.
// The executable links console and platform_memory.
#include "console/console_context.h"
#include "platform/memory/memory_host.h"

#include <gtest/gtest.h>

namespace test_support {

class FreshRunTest : public ::testing::Test {
protected:
  void SetUp() override { freshRun(); }
  void TearDown() override { freshRun(); }

  static void freshRun() {
    console::resetContext();
    memhost::reset();
  }
};

} // namespace test_support
