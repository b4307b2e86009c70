#pragma once
#include "dialer/call_log_line.h"
#include "dialer/caller_id.h"
#include "dialer/dialer_keys.h"
#include "dialer/dialer_state.h"

#include <optional>
#include <string>
#include <vector>

// F8: "Calls", the calls of ZAM.LOG newest first in the browse window's
// frame and colours, one a row (in, out or bl, the name the log gives it,
// the number, the date and the time), the highlighted one on the bar. Enter
// dials its number as Enter in browse does and comes back here; Ins starts
// a new record for it in the record editor; F9 blocks its caller in ZAM.BLK
// (or unblocks one blocked by its own entry); Esc goes back to browse. The
// rules below are plain state in, state out; showCalls draws and reads keys.
namespace dialer {

// Calls moved by PgUp and PgDn: a window's worth.
inline constexpr int CALLS_PAGE = WINDOW_ROWS;

// The call highlighted after a movement key (Up, Down, PgUp, PgDn, Home,
// End), or nothing for another key; never past the first or the last.
std::optional<int> callAfterMove(KeyCode key, int current, int count);

// The first call, newest first, whose name begins with the letter (either
// case), or nothing.
std::optional<int> callForLetter(const std::vector<CallLogLine> &calls, KeyCode letter);

// A window row's 74 characters for the call.
std::string callRowText(const CallLogLine &call);

// "in", "out" or "bl".
std::string directionWord(CallKind kind);

// The caller a log line names: "P" withheld, "O" unavailable, else the number.
Caller callerOf(const CallLogLine &call);

// Ins: the record a new entry starts from: the call's number, and the name
// the network gave an incoming call whose number no record has.
std::string newRecordFor(const CallLogLine &call, const DirectoryBuffer &dir,
                         const directory::HomeCountry &home = {});

// How the view ended: Esc puts the browse screen back as it was before F8;
// after Ins the record editor ran and went back to browse itself.
struct CallsExit {
  bool edited = false; // Ins handed over to the record editor
  bool hungUp = false; // the terminal went away
};

// F8 from the browse loop.
CallsExit showCalls(Dialer &d);

} // namespace dialer
