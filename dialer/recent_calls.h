#pragma once
#include "dialer/call_log_line.h"

#include <cstddef>
#include <string>
#include <vector>

// The calls of ZAM.LOG for the calls view: the last ones, newest first. The
// log is read once from start to end in pieces, and only the last
// RECENT_CALLS_LIMIT calls are kept, so a huge log costs time, never memory.
// A line that is no call's (the header, one written by hand, one cut short)
// is passed over.
namespace dialer {

inline constexpr std::size_t RECENT_CALLS_LIMIT = 10000;
// A log line is about 80 characters; what is longer is read as its start.
inline constexpr std::size_t LOG_LINE_LIMIT = 256;

std::vector<CallLogLine> readRecentCalls(const std::string &logPath,
                                         std::size_t limit = RECENT_CALLS_LIMIT);

} // namespace dialer
