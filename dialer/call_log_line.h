#pragma once
#include "console/session.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// One line of the call log: the call's kind, the name, the number
// right-aligned, the date and the time in fixed columns, then the directory's
// name. The writer and the reader share the columns, so a line written reads
// back into the fields it was written from.
namespace dialer {

enum class CallKind { Dialled, Incoming, Blocked };

struct CallLogLine {
  CallKind kind = CallKind::Dialled;
  std::string name;        // its first 22 characters are written
  std::string number;      // its first 14, right-aligned
  console::LocalTime when; // written MM-DD-YYYY and HH:MM:SS
  std::string directory;   // as shown: the file's name in lower case, no extension
};

// Where a column lies in a log line (0-based).
struct LogColumn {
  std::size_t offset;
  std::size_t width;
  constexpr std::size_t end() const { return offset + width; }
};

inline constexpr std::size_t LOG_GAP = 3;  // the blanks between two columns
inline constexpr LogColumn LOG_KIND{0, 2}; // "in" incoming, "bl" blocked, else blanks
inline constexpr LogColumn LOG_NAME{LOG_KIND.end() + 1, 22};
inline constexpr LogColumn LOG_NUMBER{LOG_NAME.end() + LOG_GAP, 14};
inline constexpr LogColumn LOG_DATE{LOG_NUMBER.end() + LOG_GAP, 10};
inline constexpr LogColumn LOG_TIME{LOG_DATE.end() + LOG_GAP, 8};
inline constexpr std::size_t LOG_DIRECTORY_OFFSET = LOG_TIME.end() + LOG_GAP; // to the line's end
static_assert(LOG_NAME.offset == 3 && LOG_NUMBER.offset == 28 && LOG_DATE.offset == 45 &&
              LOG_TIME.offset == 58 && LOG_DIRECTORY_OFFSET == 69);

// The line as it is written, without its CR LF.
std::string composeCallLogLine(const CallLogLine &line);

// A line of the log (without its CR LF) back into its fields; none for a line
// that is not a call's: a header line, one cut short or with a column out of
// its shape.
std::optional<CallLogLine> readCallLogLine(std::string_view text);

} // namespace dialer
