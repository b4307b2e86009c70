#pragma once
#include "console/session.h"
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

// Whether the log type takes a call with this (stripped) number.
bool logTypeTakes(const std::string &logType, const std::string &number);

// F6: logging on or off (in memory only); switching on writes the header.
void toggleLogging(Dialer &d);

} // namespace dialer
