#include "dialer/save_prompt.h"

#include "console/file_helpers.h"
#include "console/keyboard.h"
#include "dialer/directory_file.h"
#include "dialer/dialer_keys.h"
#include "dialer/screen.h"

#include <span>

namespace dialer {

bool saveDirectory(Dialer &d) {
  setMode(d, "Save");
  std::string text = directoryFileText(d.dir);
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(text.data()),
                                      text.size());
  if (!console::writeFileAtomic(d.directoryPath, bytes)) {
    errorBeep(d);
    return false;
  }
  d.dir.modified = false;
  return true;
}

void askSaveDirectory(Dialer &d) {
  while (d.dir.modified) {
    showMessage(d, "Save Directory (y/n) ?");
    KeyCode answer = console::readKey();
    if (answer == key::HANGUP)
      return; // nobody to ask: the changes stay marked
    if (answer != 'Y' && answer != 'y') {
      d.dir.modified = false;
      return;
    }
    saveDirectory(d);
  }
}

} // namespace dialer
