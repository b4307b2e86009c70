#pragma once
#include "console/session.h"
#include "dialer/call_log_line.h"
#include "dialer/caller_id.h"
#include "dialer/dialer_state.h"

#include <string>
#include <string_view>

namespace dialer {

inline constexpr std::string_view LOG_HEADER_NAMES =
    "            Name                Number          Date        Time       Dir.";
inline constexpr std::string_view LOG_HEADER_RULES =
    "  ------------------------ ---------------- ------------ ---------- ----------";

// Creates the log with its two header lines when it does not exist.
void writeLogHeader(Dialer &d);

// One fixed-column line for the call at currentSlot, filtered by the log type.
// The log is created (without header) when missing; errors lose only the line.
void appendCallRecord(Dialer &d, const std::string &number);
// The same for a call whose name and remark come from `entry`.
void appendCallRecordFor(Dialer &d, std::string_view entry, const std::string &number);

// The line as it is written, without its CR LF.
std::string callRecordLine(std::string_view entry, const std::string &number,
                           const console::LocalTime &when, const std::string &directoryName);

// An incoming call's line: the same columns (call_log_line.h), `name` in the
// name's (the record's or the network's), the number as received ("P"
// withheld, "O" unavailable), and "in" in the first two.
std::string incomingCallLine(std::string_view name, const std::string &number,
                             const console::LocalTime &when, const std::string &directoryName,
                             CallKind kind = CallKind::Incoming);

// The number an incoming call is logged and filtered by.
std::string loggedCallerNumber(const Caller &caller);

// One line for an incoming call, filtered by the log type as a dialled one;
// a refused call is marked "bl" instead of "in". `name` goes in as given: a
// record's as the book has it, or the network's, made printable when it was
// read off the line.
void appendIncomingCallRecord(Dialer &d, std::string_view name, const Caller &caller,
                              CallKind kind = CallKind::Incoming);

// A dialled number as the log keeps it: whole where it fits the number
// column, else without its visual separators (- . ( ) and blanks), as a
// tel: link's number may need; only what still does not fit is cut.
std::string loggedDialNumber(const std::string &number);

// Whether the log type takes a call with this (stripped) number.
bool logTypeTakes(const std::string &logType, const std::string &number);

// F6: logging on or off (in memory only); switching on writes the header.
void toggleLogging(Dialer &d);

} // namespace dialer
