#pragma once
#include "dialer/dialer_state.h"

#include <cstdint>
#include <string>
#include <string_view>

// Refusing a caller of ZAM.BLK: the modem goes off hook at once ("ATH1",
// which answers the call) and back on hook a moment later ("ATH0"), which
// ends the call on a phone line before its second ring. Nothing is shown but
// "Blocked NUMBER" on the status row for a few seconds; the call is logged
// marked "bl". ZAM.BLK is read again whenever its text has changed.
namespace dialer {

inline constexpr std::string_view ANSWER_COMMAND = "ATH1\r";
// From off hook to on hook: long enough for the line to take the answer.
inline constexpr std::uint32_t BLOCKED_HANG_UP_TICKS = 9; // about 0.5 s

// The path of ZAM.BLK in the data directory.
std::string blocklistPath(const Dialer &d);

// Reads ZAM.BLK when its text is new (a missing file is an empty list); a
// line not understood is said once on the status row, for each new text.
void refreshBlocklist(Dialer &d);

// When ZAM.BLK blocks the caller: refuses the call as above and returns
// true. `name` is the one the log gives it (the record's, else the network's).
bool refuseIfBlocked(Dialer &d, const Caller &caller, std::string_view name);

// A refused call's hang-up still to come is sent now (listening stops).
void finishRefusal(Dialer &d);

// "Blocked 2125550147", "Blocked Private Number".
std::string blockedNotice(const Caller &caller);

// Adds the caller's own entry to ZAM.BLK, or takes its own entries out;
// false when the file could not be written.
bool blockCaller(Dialer &d, const Caller &caller);
bool unblockCaller(Dialer &d, const Caller &caller);

} // namespace dialer
