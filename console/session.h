#pragma once
#include "platform/host.h"

// A program's run on the terminal, and the local time of day, as the programs
// reach them through the toolkit.
namespace console {

using platform::LocalTime;
using platform::SessionResult;

// Takes over the terminal; the program owns rows firstRow..25, shown on the
// terminal's last lines. When !ok, error is one line for standard error.
SessionResult startSession(int firstRow);

// Clears the program's rows, puts the cursor back and restores the terminal.
void endSession();

// The host's local date and time.
LocalTime localTime();

} // namespace console
