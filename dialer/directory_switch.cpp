// Changing the open directory file.
#include "dialer/directory_switch.h"

#include "base/text.h"
#include "console/keyboard.h"
#include "console/screen_output.h"
#include "dialer/window.h"
#include "dialer/save_prompt.h"
#include "dialer/screen.h"

namespace dialer {

void switchDirectory(Dialer &d, const std::string &name, const std::string &path) {
  console::printAt(console::fitWidth(console::lowerCase(name), PICKER_FIELD_WIDTH), CURRENT_ROW,
                   PICKER_FIELD_COL, d.config.barColor);
  askSaveDirectory(d);
  if (console::terminalHungUp())
    return; // the question went unanswered: keep the changes where they are
  setMode(d, "Load");
  d.directoryName = name;
  d.directoryPath = path;
  // A file cut on loading gets its ".BAK" at the first save, as at start.
  d.backupBeforeSave = loadDirectory(d.dir, d.directoryPath).cut;
  showFileName(d);
  d.dir.currentSlot = firstRecordSlot();
  d.dir.modified = false;
}

} // namespace dialer
