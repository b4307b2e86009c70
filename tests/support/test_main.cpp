// Every test program's main: GoogleTest's, started as from a plain terminal
// whatever terminal the tests run in (caller_environment.h).
#include "tests/support/caller_environment.h"

#include <gtest/gtest.h>

int main(int argc, char **argv) {
  test_support::clearCallerTerminal();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
