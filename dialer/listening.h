#pragma once
#include "dialer/dialer_state.h"

#include <string>
#include <string_view>

// Incoming calls: while the init string asks the modem for caller ID, the
// port stays open and the modem's lines are read in the same waits as the
// keys (the port's receive notice is a wake source: nothing wakes while
// nothing arrives). A call's caller is looked up in the directory, logged,
// and shown: in the browse window as its message bar, elsewhere on the
// status row in place of the directory name. A caller of ZAM.BLK is refused
// instead (dialer/blocked_call.h).
namespace dialer {

// No RING (nor caller ID line) for this long: the rings have stopped.
inline constexpr std::uint32_t RINGS_STOPPED_TICKS = 146; // 8 s

// The port has been opened for listening: its lines are read from now on.
void startListening(Dialer &d);
// No more reading; the port is left as it is. A caller shown is taken off.
void stopListening(Dialer &d);

// What arrived from the modem, as the port's receive notice hands it over.
void hearModemBytes(Dialer &d, std::string_view bytes);

// The browse window's part: shows the caller that came while it waited for a
// key (the record highlighted, the message bar) until a key, which does
// nothing else, or until the rings stop. Nothing when no caller came.
void showCallInBrowse(Dialer &d);

// A mode has ended: the directory name comes back on the status row.
void endCallerStatus(Dialer &d);

// The caller's name is shown as it is given: a record's name as the book has
// it (CP437), or the network's, made printable when it was read off the line.
// "Call from  NAME   NUMBER  ■  Press Any Key", cut to fit the bar.
std::string callFromMessage(const Caller &caller, std::string_view name);
// The status row's "Call from NAME  NUMBER", cut to the directory name's room.
std::string callerStatusText(const Caller &caller, std::string_view name);
// The number as it is shown: the digits received, or what stands for none.
std::string shownCallerNumber(const Caller &caller);

} // namespace dialer
