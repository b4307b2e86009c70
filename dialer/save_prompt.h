#pragma once
#include "dialer/dialer_state.h"

#include <optional>
#include <string>

namespace dialer {

// Writes the records to the directory file (atomically). On failure the error
// beep sounds and `modified` stays set, so the changes are asked about again.
// A read-only file is not written: "File Is Read-Only  ■  Press Any Key" on
// the bar until a key is pressed.
// When the load had cut something off the file, the first save keeps the file
// as it is on disk under directory::backupPathFor's name before replacing it;
// a backup that cannot be made fails the save.
bool saveDirectory(Dialer &d);

// When the directory was changed: "Save Directory (y/n) ?"; Y or y saves. A
// save that fails asks again rather than losing the changes.
void askSaveDirectory(Dialer &d);

// When the program ends with nobody to ask (the terminal went away, or a
// signal ended it) and the directory was changed: the records go to a new
// file beside the directory file (directory::keepUnsavedCopy).
// Gives the path written, nothing when there was no change or it failed.
std::optional<std::string> keepUnsavedWork(Dialer &d);

// Changes not yet on disk: the records were changed, or a line open in the
// record editor has been typed into. While there are, SIGTERM and SIGHUP
// come as a hang-up, so the changes are kept first.
bool hasUnsavedWork(const Dialer &d);

// The changes at the program's end: asked about while the terminal is there,
// kept by keepUnsavedWork once it has gone.
void settleChangesAtStop(Dialer &d);

} // namespace dialer
