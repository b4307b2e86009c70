// zamc on a monochrome display (detected once per run, so the test starts a
// fresh run).
#include "config_record/config_record.h"
#include "configurator/startup.h"
#include "console/keyboard.h"
#include "platform/host.h"
#include "platform/memory/memory_host.h"
#include "tests/support/fresh_run.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <string>

using MonochromeDisplay = test_support::FreshRunTest;

// With the script empty, the first run throws when it wants a key, which freezes screen and cursor
// in the middle of editing for inspection. The second run gets Esc, finishes with 0 and writes
// ZAM.CNF, whose bytes must equal the encoded defaults of the set without colours. The display has
// to be chosen before the first run, since detection happens once.
TEST_F(MonochromeDisplay, WithoutAFileTheMonochromeSetIsUsedAndTheCursorIsTheTallerOne) {
  test_support::TempDir dir;
  memhost::setColorDisplay(false);
  memhost::pushKeys({});
  EXPECT_THROW(configurator::runConfigurator(dir.dir()), memhost::ScriptExhausted);
  const platform::CursorState cursor = platform::cursorState();
  EXPECT_EQ(cursor.startLine, 12);
  EXPECT_EQ(cursor.endLine, 13);
  // General in 7, Edit's number in 112.
  EXPECT_EQ(platform::cellAttr(platform::readCell(15, 1)), 7);
  EXPECT_EQ(platform::cellAttr(platform::readCell(19, 18)), 112);

  memhost::pushKeys({console::key::ESC});
  EXPECT_EQ(configurator::runConfigurator(dir.dir()), 0);
  auto bytes = config::encodeConfigRecord(config::newConfigRecord(false));
  EXPECT_EQ(dir.readFile("ZAM.CNF"), std::string(bytes.begin(), bytes.end()));
}
