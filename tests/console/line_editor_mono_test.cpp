// Line editor cursor shapes on a monochrome display (detected once per run, so
// each edit starts a fresh run).
#include "console/line_editor.h"
#include "console/screen_output.h"
#include "platform/host.h"
#include "platform/memory/memory_host.h"
#include "tests/support/fresh_run.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

using console::KeyCode;
namespace key = console::key;

using Shape = std::pair<int, int>;

// Runs one edit of a 5-wide field with the keys arriving a tick apart and
// returns the cursor shape shown while waiting for each.
std::vector<Shape> shapesWhileEditing(Shape caller, std::initializer_list<KeyCode> keys) {
  console::resetContext();
  memhost::reset();
  memhost::setColorDisplay(false);
  EXPECT_EQ(console::detectVideo(), console::VIDEO_MONO);
  platform::setCursorState(
      {0, 0, static_cast<std::uint8_t>(caller.first), static_cast<std::uint8_t>(caller.second)});
  std::vector<Shape> seen;
  platform::TickHookId hook = platform::addTickHook([&seen] {
    platform::CursorState c = platform::cursorState();
    seen.emplace_back(c.startLine, c.endLine);
  });
  std::uint32_t tick = 0;
  for (KeyCode k : keys)
    memhost::pushKeyAt(++tick, k);
  std::string text = "ABCDE";
  EXPECT_TRUE(console::editFieldAt(text, console::FieldStyle{}, 20, 33, 33));
  platform::removeTickHook(hook);
  platform::CursorState after = platform::cursorState();
  EXPECT_EQ(Shape(after.startLine, after.endLine), caller) << "the caller's shape comes back";
  return seen;
}

using MonoLineEditor = test_support::FreshRunTest;

TEST_F(MonoLineEditor, InsertIsLines6To13AndOverwriteLines12To13) {
  EXPECT_EQ(shapesWhileEditing({6, 13}, {key::INS, key::INS, key::ESC}),
            (std::vector<Shape>{{6, 13}, {12, 13}, {6, 13}}));
  EXPECT_EQ(shapesWhileEditing({12, 13}, {key::INS, key::ESC}),
            (std::vector<Shape>{{12, 13}, {6, 13}}));
}

} // namespace
