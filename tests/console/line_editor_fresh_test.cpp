// Line editor resume before any field was opened (the resume state lives for the run, so a process
// of its own).
#include "console/line_editor.h"
#include "platform/host.h"
#include "platform/memory/memory_host.h"

#include <gtest/gtest.h>

namespace {

using console::KeyCode;
namespace key = console::key;

TEST(FreshLineEditor, AResumeCodeWithNoFieldOpenedBeforeOpensANewField) {
  memhost::reset();
  memhost::pushKeys({'x', key::ESC});
  std::string text = "abc";
  // Resuming on column 35 would type over the c; a new field starts on 33.
  std::optional<console::EditResult> result = console::editField(
      text, console::RESUME_FIELD_AT_COLUMN, console::FieldStyle{false, true, 0x70, 0x1E}, 20, 33);
  ASSERT_TRUE(result);
  EXPECT_EQ(text, "XBC");
  EXPECT_EQ(result->cursorColumn, 34);
  EXPECT_EQ(result->exitKey, key::ESC);
  EXPECT_EQ(platform::cellAttr(platform::readCell(20, 35)), 0x70);
}

} // namespace
