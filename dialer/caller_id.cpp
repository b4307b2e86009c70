#include "dialer/caller_id.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <vector>

namespace dialer {
namespace {

std::string upper(std::string_view text) {
  std::string out(text);
  // toupper is undefined for most negative values, which a plain char above 0x7F can have.
  for (char &c : out)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

// The result points into the given text and must not outlive it.
std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back()))
    text.remove_suffix(1);
  return text;
}

// "NMBR = 555" and "NMBR=555": the key before the first '=', the value after.
bool splitField(std::string_view line, std::string &key, std::string_view &value) {
  auto equals = line.find('=');
  if (equals == std::string_view::npos)
    return false;
  key = upper(trimmed(line.substr(0, equals)));
  value = trimmed(line.substr(equals + 1));
  return true;
}

// The fields of a +CLIP line, each without its quotes; a comma inside quotes
// belongs to the field. Nothing when a quote is left open: the line is cut
// or garbled, and where its number ends cannot be told.
std::optional<std::vector<std::string>> clipFields(std::string_view text) {
  std::vector<std::string> fields(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    else if (c == ',' && !quoted)
      fields.emplace_back();
    else
      fields.back() += c;
  }
  if (quoted)
    return std::nullopt;
  for (std::string &f : fields)
    f = std::string(trimmed(f));
  return fields;
}

ModemReport numberReport(std::string_view value) {
  ModemReport r;
  r.kind = ReportKind::Number;
  // The whole value must be P or O, in either case; other text that is not empty is kept as the
  // number.
  std::string word = upper(value);
  if (word == "P")
    r.status = CallerNumber::Withheld;
  else if (word == "O" || value.empty())
    r.status = CallerNumber::Unavailable;
  else {
    r.status = CallerNumber::Given;
    r.number = printableModemText(value, CALLER_NUMBER_LIMIT);
  }
  return r;
}

ModemReport nameReport(std::string_view value) {
  ModemReport r;
  r.kind = ReportKind::Name;
  std::string word = upper(value);
  // Modems say P or O for a name withheld or not known.
  if (word != "P" && word != "O")
    r.name = printableModemText(value, CALLER_NAME_LIMIT);
  return r;
}

// +CLIP: "<number>",<type>[,<subaddress>,<type>,"<name>"[,<validity>]]
ModemReport clipReport(std::string_view rest) {
  ModemReport r;
  std::optional<std::vector<std::string>> read = clipFields(rest);
  if (!read)
    return r;
  const std::vector<std::string> &fields = *read;
  r.kind = ReportKind::Clip;
  const std::string &number = fields[0];
  int validity = -1;
  if (fields.size() > 5 && fields[5].size() == 1 && fields[5][0] >= '0' && fields[5][0] <= '9')
    validity = fields[5][0] - '0';
  if (validity == 1)
    r.status = CallerNumber::Withheld;
  else if (validity == 2 || number.empty())
    r.status = CallerNumber::Unavailable;
  else {
    r.status = CallerNumber::Given;
    r.number = printableModemText(number, CALLER_NUMBER_LIMIT);
  }
  if (fields.size() > 4)
    r.name = printableModemText(fields[4], CALLER_NAME_LIMIT);
  return r;
}

} // namespace

std::optional<ModemLine> feedModemByte(ModemLineReader &reader, std::uint8_t byte) {
  // Read before it is overwritten: for CR LF, the CR gives the line and the LF right after it
  // gives nothing.
  bool afterCr = reader.afterCr;
  reader.afterCr = byte == '\r';
  if (byte == '\n' && afterCr)
    return std::nullopt;
  if (byte == '\r' || byte == '\n') {
    ModemLine line{reader.tooLong ? std::string() : std::move(reader.line), reader.tooLong};
    reader.line.clear();
    reader.tooLong = false;
    return line;
  }
  if (byte == 0 || reader.tooLong)
    return std::nullopt;
  // 128 bytes fit; the next one empties the line and marks it, so memory stays bounded however
  // long the line runs.
  if (reader.line.size() >= MODEM_LINE_LIMIT) {
    reader.tooLong = true;
    reader.line.clear();
    return std::nullopt;
  }
  reader.line += static_cast<char>(byte);
  return std::nullopt;
}

std::string printableModemText(std::string_view text, std::size_t limit) {
  std::string out;
  for (char c : text.substr(0, limit)) {
    auto byte = static_cast<unsigned char>(c);
    out += byte >= 0x20 && byte < 0x7F ? c : '?';
  }
  return out;
}

ModemReport readModemLine(const ModemLine &line) {
  ModemReport r;
  // Reported as Other, not Blank, so a line too long cannot close a caller ID block.
  if (line.tooLong)
    return r;
  std::string_view text = trimmed(line.text);
  if (text.empty()) {
    r.kind = ReportKind::Blank;
    return r;
  }
  std::string word = upper(text);
  if (word == "RING") {
    r.kind = ReportKind::Ring;
    return r;
  }
  // Tested on the upper-cased copy but cut from the original, so the name keeps its case; "+CLIP:"
  // is 6 characters.
  if (word.rfind("+CLIP:", 0) == 0)
    return clipReport(text.substr(6));
  std::string key;
  std::string_view value;
  if (!splitField(text, key, value))
    return r;
  if (key == "NMBR")
    return numberReport(value);
  if (key == "NAME")
    return nameReport(value);
  if (key == "DATE" || key == "TIME") {
    r.kind = key == "DATE" ? ReportKind::Date : ReportKind::Time;
    r.value = printableModemText(value, 8);
  }
  return r;
}

namespace {

// The lines a caller ID block can start with. A NAME after the block was
// whole still belongs to it: some modems frame each line with blank lines.
bool isCallerIdLine(ReportKind kind) {
  return kind == ReportKind::Date || kind == ReportKind::Time || kind == ReportKind::Number ||
         kind == ReportKind::Clip;
}

// After a call's caller is known, a caller ID line starts the next call, as
// soon as it comes: a new DATE, TIME or NMBR block, or a +CLIP for another
// caller. A cellular modem repeats its +CLIP after each RING, so the same
// caller's +CLIP is the same call.
bool startsNewCall(const CallTracker &call, const ModemReport &report) {
  if (!call.announced || !isCallerIdLine(report.kind))
    return false;
  if (report.kind != ReportKind::Clip)
    return true;
  return report.status != call.caller.status || report.number != call.caller.number;
}

} // namespace

std::optional<Caller> trackReport(CallTracker &call, const ModemReport &report) {
  if (startsNewCall(call, report)) {
    call = CallTracker{};
    call.ringing = true;
  }
  auto announce = [&call]() -> std::optional<Caller> {
    call.announced = true;
    return call.caller;
  };
  switch (report.kind) {
  case ReportKind::Other:
    return std::nullopt;
  case ReportKind::Blank:
    if (call.fieldsSeen && !call.announced)
      return announce();
    return std::nullopt;
  case ReportKind::Ring:
    call.ringing = true;
    if (call.fieldsSeen && !call.announced)
      return announce();
    return std::nullopt;
  case ReportKind::Date:
  case ReportKind::Time:
    call.ringing = true;
    return std::nullopt;
  case ReportKind::Number:
  case ReportKind::Name:
  case ReportKind::Clip:
    break;
  }
  call.ringing = true;
  if (call.announced)
    return std::nullopt;
  if (report.kind != ReportKind::Name) {
    call.caller.status = report.status;
    call.caller.number = report.number;
  }
  if (report.kind != ReportKind::Number)
    call.caller.networkName = report.name;
  call.fieldsSeen = true;
  if (report.kind == ReportKind::Clip)
    return announce();
  return std::nullopt;
}

void endCall(CallTracker &call) {
  call = CallTracker{};
}

bool initAsksForCallerId(std::string_view initString) {
  static constexpr std::array<std::string_view, 4> COMMANDS = {"+VCID=1", "#CID=1", "%CCID=1",
                                                               "+CLIP=1"};
  // The commands are listed in upper case, so "at+vcid=1" matches after this; one with spaces
  // inside it does not.
  std::string text = upper(initString);
  return std::any_of(COMMANDS.begin(), COMMANDS.end(),
                     [&text](std::string_view c) { return text.find(c) != std::string::npos; });
}

} // namespace dialer
