/*
 * Writes the call log: a two-line header for a new file, then one line for a dialled, received or
 * refused call. Both kinds of record end in appendLogLine, which applies the log type's filter and
 * appends to d.logPath. The layout of a line is left to composeCallLogLine; here its name, number,
 * time and directory are gathered. Whether logging is on is not checked when a record is appended,
 * so that is up to the code that calls.
 */
#include "dialer/call_log.h"

#include "base/file_helpers.h"
#include "base/text.h"
#include "dialer/call_log_line.h"
#include "dialer/screen.h"
#include "directory/record.h"

#include <functional>
#include <span>

namespace dialer {
namespace {

std::span<const std::uint8_t> bytesOf(const std::string &text) {
  return {reinterpret_cast<const std::uint8_t *>(text.data()), text.size()};
}

// The directory as the log names it: lower case, without the extension.
std::string shownDirectoryName(const std::string &directoryName) {
  // "WORK.DAT" becomes "work"; a name without a dot is kept whole, since find then returns npos.
  return console::lowerCase(directoryName.substr(0, directoryName.find('.')));
}

// The line is passed as a function so that it is composed, and the clock read, only when the
// filter takes the call. `number` serves the filter alone and may differ from the one in the line.
void appendLogLine(Dialer &d, const std::string &number, const std::function<std::string()> &line) {
  std::string text;
  if (logTypeTakes(d.config.logType, number))
    text = line() + "\r\n";
  // Opening for append creates a missing log even when the line is filtered out.
  console::appendToFile(d.logPath, bytesOf(text));
}

} // namespace

void writeLogHeader(Dialer &d) {
  // An existing log is left alone, so switching logging on again adds no second header.
  if (console::regularFileExists(d.logPath))
    return;
  std::string header;
  header += LOG_HEADER_NAMES;
  header += "\r\n";
  header += LOG_HEADER_RULES;
  header += "\r\n";
  console::appendToFile(d.logPath, bytesOf(header));
}

std::string callRecordLine(std::string_view entry, const std::string &number,
                           const console::LocalTime &when, const std::string &directoryName) {
  return composeCallLogLine(CallLogLine{
      CallKind::Dialled, std::string(directory::fieldText(entry, directory::NAME_FIELD)), number,
      when, shownDirectoryName(directoryName)});
}

std::string incomingCallLine(std::string_view name, const std::string &number,
                             const console::LocalTime &when, const std::string &directoryName,
                             CallKind kind) {
  return composeCallLogLine(
      CallLogLine{kind, std::string(name), number, when, shownDirectoryName(directoryName)});
}

std::string loggedCallerNumber(const Caller &caller) {
  switch (caller.status) {
  case CallerNumber::Withheld:
    return "P";
  case CallerNumber::Unavailable:
    return "O";
  case CallerNumber::Given:
    break;
  }
  return printableModemText(caller.number, CALLER_NUMBER_LIMIT);
}

void appendIncomingCallRecord(Dialer &d, std::string_view name, const Caller &caller,
                              CallKind kind) {
  // The same text is filtered and logged. "P" and "O" are one character long, fitting neither
  // "Loc." nor "LDst", so callers without a number are logged only under "Both".
  std::string number = loggedCallerNumber(caller);
  std::string shownName(name.substr(0, CALLER_NAME_LIMIT));
  appendLogLine(d, number, [&] {
    return incomingCallLine(shownName, number, console::localTime(), d.directoryName, kind);
  });
}

bool logTypeTakes(const std::string &logType, const std::string &number) {
  // The length decides: "555-0147" has 8 characters and is local, "212-555-0147" has 12 and is
  // long distance. A shorter number needs "Both", and an unknown log type takes nothing.
  return (logType == "Loc." && number.size() == 8) || (logType == "LDst" && number.size() > 8) ||
         logType == "Both";
}

void appendCallRecord(Dialer &d, const std::string &number) {
  // The name comes from currentSlot, which must still be the entry that was dialled.
  appendCallRecordFor(d, recordText(d.dir, d.dir.currentSlot), number);
}

std::string loggedDialNumber(const std::string &number) {
  if (number.size() <= LOG_NUMBER.width)
    return number;
  std::string kept;
  // "+1 (212) 555-0147" shrinks from 17 characters to the 12 of "+12125550147"; the plus sign
  // stays.
  for (char c : number)
    if (c != '-' && c != '.' && c != '(' && c != ')' && c != ' ')
      kept += c;
  return kept;
}

void appendCallRecordFor(Dialer &d, std::string_view entry, const std::string &number) {
  // The log type still goes by the number as dialled.
  std::string logged = loggedDialNumber(number);
  appendLogLine(d, number, [&] {
    return callRecordLine(entry, logged, console::localTime(), d.directoryName);
  });
}

void toggleLogging(Dialer &d) {
  // Any value but 0 counts as on; switching on stores -1.
  d.config.logCalls = d.config.logCalls != 0 ? 0 : -1;
  if (d.config.logCalls != 0)
    writeLogHeader(d);
  showFlags(d);
}

} // namespace dialer
