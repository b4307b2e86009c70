#pragma once
#include "dialer/dialer_state.h"

namespace dialer {

// Writes the records to the directory file (atomically). On failure the error
// beep sounds and `modified` stays set, so the changes are asked about again.
bool saveDirectory(Dialer &d);

// When the directory was changed: "Save Directory (y/n) ?"; Y or y saves. A
// save that fails asks again rather than losing the changes.
void askSaveDirectory(Dialer &d);

} // namespace dialer
