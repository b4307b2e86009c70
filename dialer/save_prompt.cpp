#include "dialer/save_prompt.h"

#include "console/file_helpers.h"
#include "console/keyboard.h"
#include "dialer/dialer_keys.h"
#include "dialer/directory_file.h"
#include "dialer/screen.h"

#include <cerrno>
#include <span>
#include <strings.h>

namespace dialer {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string &text) {
  return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// The file as it is on disk goes to the backup first. A file that is no
// longer there has nothing left to lose.
bool keepBackup(const Dialer &d) {
  if (console::copyFileAtomic(d.directoryPath, backupPathFor(d.directoryPath)))
    return true;
  return console::lastError() == ENOENT && !console::regularFileExists(d.directoryPath);
}

} // namespace

std::string backupPathFor(const std::string &directoryPath) {
  std::size_t nameStart = directoryPath.rfind('/');
  nameStart = nameStart == std::string::npos ? 0 : nameStart + 1;
  std::size_t dot = directoryPath.rfind('.');
  if (dot == std::string::npos || dot < nameStart)
    return directoryPath + ".BAK";
  std::string backup = directoryPath.substr(0, dot) + ".BAK";
  if (::strcasecmp(backup.c_str(), directoryPath.c_str()) == 0)
    return directoryPath + ".BAK";
  return backup;
}

bool saveDirectory(Dialer &d) {
  setMode(d, "Save");
  if (d.backupBeforeSave && !keepBackup(d)) {
    errorBeep(d);
    return false;
  }
  if (!console::writeFileAtomic(d.directoryPath, bytesOf(directoryFileText(d.dir)))) {
    errorBeep(d);
    return false;
  }
  d.dir.modified = false;
  d.backupBeforeSave = false;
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

std::optional<std::string> keepUnsavedWork(Dialer &d) {
  if (!d.dir.modified)
    return std::nullopt;
  return console::writeNewFileBeside(d.directoryPath + ".save", bytesOf(directoryFileText(d.dir)),
                                     d.directoryPath);
}

void settleChangesAtStop(Dialer &d) {
  if (!console::terminalHungUp())
    askSaveDirectory(d);
  // Also after a hang-up during the question.
  if (console::terminalHungUp())
    keepUnsavedWork(d);
}

} // namespace dialer
