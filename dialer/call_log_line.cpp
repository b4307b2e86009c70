/*
 * Composes a call log line in fixed columns and reads such a line back into its parts. Both
 * directions use the same column constants, so a changed width or offset alters what is written
 * and which existing lines can still be read. Reading is strict: the gaps must be blank, the kind
 * mark known, and date and time in the written shape, or there is no result. Header lines and
 * foreign text are turned away by these tests.
 */
#include "dialer/call_log_line.h"

#include "base/text.h"

#include <algorithm>
#include <cstdio>

namespace dialer {
namespace {

constexpr std::string_view INCOMING_MARK = "in";
constexpr std::string_view BLOCKED_MARK = "bl";
// A mark must fill its column exactly, because readKind compares the whole column with it.
static_assert(INCOMING_MARK.size() == LOG_KIND.width && BLOCKED_MARK.size() == LOG_KIND.width);

std::string kindMark(CallKind kind) {
  switch (kind) {
  case CallKind::Incoming:
    return std::string(INCOMING_MARK);
  case CallKind::Blocked:
    return std::string(BLOCKED_MARK);
  case CallKind::Dialled:
    break;
  }
  return std::string(LOG_KIND.width, ' ');
}

std::string twoDigits(int value) {
  char buf[8];
  // The remainder keeps the result at two digits, so that a larger value cannot push the later
  // columns along: 7 gives "07", 123 gives "23".
  std::snprintf(buf, sizeof buf, "%02d", value % 100);
  return buf;
}

std::string fourDigits(int value) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%04d", value % 10000);
  return buf;
}

std::string_view columnOf(std::string_view text, LogColumn column) {
  // substr throws when the offset lies past the end, so the text's length has to be checked
  // before.
  return text.substr(column.offset, column.width);
}

// The blanks before each column after the first.
constexpr LogColumn GAPS[] = {{LOG_KIND.end(), LOG_NAME.offset - LOG_KIND.end()},
                              {LOG_NAME.end(), LOG_GAP},
                              {LOG_NUMBER.end(), LOG_GAP},
                              {LOG_DATE.end(), LOG_GAP},
                              {LOG_TIME.end(), LOG_GAP}};

bool gapsAreBlank(std::string_view text) {
  for (LogColumn gap : GAPS)
    if (columnOf(text, gap).find_first_not_of(' ') != std::string_view::npos)
      return false;
  return true;
}

// The value of the `count` digits at `at`; none when one is not a digit.
std::optional<int> digitsAt(std::string_view text, std::size_t at, std::size_t count) {
  // "1994" builds up as 1, 19, 199, 1994. The digits are indexed without a bounds check, so the
  // caller must pass text that reaches to at + count.
  int value = 0;
  for (std::size_t i = at; i < at + count; ++i) {
    if (text[i] < '0' || text[i] > '9')
      return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// The date and the time in the shape the writer gives them: "03-07-1994",
// "14:05:09".
std::optional<console::LocalTime> readWhen(std::string_view date, std::string_view time) {
  // The fixed positions need a date of 10 characters and a time of 8, which the length test in
  // readCallLogLine provides for.
  if (date[2] != '-' || date[5] != '-' || time[2] != ':' || time[5] != ':')
    return std::nullopt;
  auto month = digitsAt(date, 0, 2), day = digitsAt(date, 3, 2), year = digitsAt(date, 6, 4);
  auto hour = digitsAt(time, 0, 2), minute = digitsAt(time, 3, 2), second = digitsAt(time, 6, 2);
  if (!month || !day || !year || !hour || !minute || !second)
    return std::nullopt;
  // The line has the month first but LocalTime takes the year first: "03-07-1994" becomes 1994, 3,
  // 7.
  return console::LocalTime{*year, *month, *day, *hour, *minute, *second};
}

std::optional<CallKind> readKind(std::string_view mark) {
  if (mark == INCOMING_MARK)
    return CallKind::Incoming;
  if (mark == BLOCKED_MARK)
    return CallKind::Blocked;
  // A dialled call has no mark of its own, so a blank column is a valid kind and not an error.
  if (mark == std::string(LOG_KIND.width, ' '))
    return CallKind::Dialled;
  return std::nullopt;
}

} // namespace

std::string composeCallLogLine(const CallLogLine &line) {
  const std::string gap(LOG_GAP, ' ');
  std::string text = kindMark(line.kind);
  // Pads from the mark to where the name begins.
  text.resize(LOG_NAME.offset, ' ');
  text += console::fitWidth(line.name, LOG_NAME.width);
  text += gap;
  // The cut must come before the padding: with a longer number the unsigned subtraction would wrap
  // round to a huge count. Shorter numbers are set to the right, so one four characters short gets
  // four blanks in front.
  std::string number = line.number.substr(0, LOG_NUMBER.width);
  text += std::string(LOG_NUMBER.width - number.size(), ' ') + number;
  text += gap;
  const console::LocalTime &when = line.when;
  text += twoDigits(when.month) + "-" + twoDigits(when.day) + "-" + fourDigits(when.year);
  text += gap;
  text += twoDigits(when.hour) + ":" + twoDigits(when.minute) + ":" + twoDigits(when.second);
  text += gap;
  // The directory comes last and is not padded or cut, so its length moves no other column.
  text += line.directory;
  return text;
}

std::optional<CallLogLine> readCallLogLine(std::string_view text) {
  // Past this test the columns before the directory can be sliced whole. A line of just this
  // length passes, with an empty directory name.
  if (text.size() < LOG_DIRECTORY_OFFSET || !gapsAreBlank(text))
    return std::nullopt;
  auto kind = readKind(columnOf(text, LOG_KIND));
  auto when = readWhen(columnOf(text, LOG_DATE), columnOf(text, LOG_TIME));
  if (!kind || !when)
    return std::nullopt;
  std::string_view number = columnOf(text, LOG_NUMBER);
  // In a blank column find_first_not_of returns npos; the minimum limits that to the column's size
  // and leaves an empty number.
  number.remove_prefix(std::min(number.find_first_not_of(' '), number.size()));
  // The name loses the blanks that padded it, so trailing blanks of its own do not come back
  // either.
  return CallLogLine{*kind, console::trimRight(columnOf(text, LOG_NAME)), std::string(number),
                     *when, std::string(text.substr(LOG_DIRECTORY_OFFSET))};
}

} // namespace dialer
