#pragma once
#include "dialer/dialer_state.h"

#include <optional>
#include <string>

namespace dialer {

// Writes the records to the directory file (atomically). On failure the error
// beep sounds and `modified` stays set, so the changes are asked about again.
// When the load had cut something off the file, the first save keeps the file
// as it is on disk under backupPathFor's name before replacing it; a backup
// that cannot be made fails the save.
bool saveDirectory(Dialer &d);

// When the directory was changed: "Save Directory (y/n) ?"; Y or y saves. A
// save that fails asks again rather than losing the changes.
void askSaveDirectory(Dialer &d);

// The directory file's name with the extension ".BAK" (PHONE.DIR gives
// PHONE.BAK); a name that already ends so gets ".BAK" added.
std::string backupPathFor(const std::string &directoryPath);

// When the program ends with nobody to ask (the terminal went away, or a
// signal ended it) and the directory was changed: the buffer goes to a new
// file beside the directory file, its name with ".save" added (".save.1",
// ".save.2", ... when that exists); the directory file is not touched.
// Gives the path written, nothing when there was no change or it failed.
std::optional<std::string> keepUnsavedWork(Dialer &d);

// The changes at the program's end: asked about while the terminal is there,
// kept by keepUnsavedWork once it has gone.
void settleChangesAtStop(Dialer &d);

} // namespace dialer
