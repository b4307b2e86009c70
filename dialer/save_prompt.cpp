/*
 * Writes the directory to disk and decides what becomes of unsaved changes. The modified flag
 * steers it all: a successful save or a refusal clears it, while a failure or a hang-up leaves it
 * set, so that settleChangesAtStop can still keep a copy.
 */
#include "dialer/save_prompt.h"

#include "console/keyboard.h"
#include "dialer/dialer_keys.h"
#include "dialer/screen.h"
#include "directory/directory_file.h"

#include <string_view>

namespace dialer {
namespace {

constexpr std::string_view READ_ONLY = "File Is Read-Only  \xFE  Press Any Key";

} // namespace

bool saveDirectory(Dialer &d) {
  setMode(d, "Save");
  switch (directory::saveDirectoryFile(d.dir.records, d.directoryPath, d.backupBeforeSave)) {
  case directory::SaveResult::Saved:
    break;
  case directory::SaveResult::ReadOnly:
    showMessage(d, READ_ONLY);
    errorBeep(d);
    console::readKey();
    return false;
  case directory::SaveResult::Failed:
    errorBeep(d);
    return false;
  }
  d.dir.modified = false;
  // Dropped only after a successful save, so a failed attempt passes the same backup request next
  // time.
  d.backupBeforeSave = false;
  return true;
}

void askSaveDirectory(Dialer &d) {
  // After a yes whose save failed, modified is still set and the question comes again; any answer
  // but y gives the changes up.
  while (d.dir.modified) {
    showMessage(d, "Save Directory (y/n) ?");
    KeyCode answer = console::readAnswer();
    if (answer == key::HANGUP)
      return; // nobody to ask: the changes stay marked
    if (answer != 'Y' && answer != 'y') {
      d.dir.modified = false;
      return;
    }
    saveDirectory(d);
  }
}

bool hasUnsavedWork(const Dialer &d) {
  // Text still in the editor's open field has not reached the buffer, so modified alone would miss
  // it.
  return d.dir.modified || (d.openRecordLine && console::typedSinceOpened(*d.openRecordLine));
}

std::optional<std::string> keepUnsavedWork(Dialer &d) {
  if (!d.dir.modified)
    return std::nullopt;
  return directory::keepUnsavedCopy(d.dir.records, d.directoryPath);
}

void settleChangesAtStop(Dialer &d) {
  if (!console::terminalHungUp())
    askSaveDirectory(d);
  // Also after a hang-up during the question.
  if (console::terminalHungUp())
    keepUnsavedWork(d);
}

} // namespace dialer
