#pragma once
#include "platform/host.h"

#include <functional>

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

// The program's answer to "is there work not yet saved?", asked before each
// wait: while it says yes, SIGTERM and SIGHUP end the session as a hang-up
// (key::HANGUP) instead of the program, which keeps its work and then calls
// endByHeldSignal. An empty function removes it.
void setUnsavedWorkCheck(std::function<bool()> check);
// Ends the program by such a held-back signal; returns when there was none.
void endByHeldSignal();

// The host's local date and time.
LocalTime localTime();

} // namespace console
