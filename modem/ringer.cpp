/*
 * Parses typed ring commands, remembers which caller ID format the dialer asked for, and produces
 * the text of each ring. Nothing here sends or reads a clock: the caller passes the time in and
 * gets the text back. noteCommand sets the format, which startCall reads once, at the first ring.
 * startCall, dueRing and stopCall share ringsLeft and nextRing, and an empty nextRing means that
 * no call is ringing.
 */
#include "modem/ringer.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace modem {
namespace {

constexpr std::string_view RING = "RING\r\n";

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

std::string unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    // A backslash that ends the text has nothing to escape and is kept as it is.
    if (c != '\\' || i + 1 >= text.size()) {
      out += c;
      continue;
    }
    char e = text[++i];
    if (e == 'r')
      out += '\r';
    else if (e == 'n')
      out += '\n';
    else if (e == 'x' && i + 2 < text.size() && hexDigit(text[i + 1]) >= 0 &&
             hexDigit(text[i + 2]) >= 0) {
      // "\x41" gives 4 * 16 + 1 = 65, the letter A. Without two hex digits the "x" itself is kept,
      // so "\x4" gives "x4".
      out += static_cast<char>(hexDigit(text[i + 1]) * 16 + hexDigit(text[i + 2]));
      i += 2;
    } else
      out += e;
  }
  return out;
}

std::string twoDigits(int n) {
  char text[8];
  std::snprintf(text, sizeof text, "%02d", n % 100);
  return text;
}

// The caller ID commands, by the format each asks for.
CallerIdFormat formatAsked(const std::string &name) {
  if (name == "+VCID" || name == "#CID" || name == "%CCID")
    return CallerIdFormat::Blocks;
  if (name == "+CLIP")
    return CallerIdFormat::Clip;
  return CallerIdFormat::None;
}

} // namespace

std::optional<RingCommand> parseRingCommand(std::string_view line) {
  line = trimmed(line);
  // Without a space, find gives npos and substr takes the whole line. "ring 2125550147 Ann Lee"
  // splits into "ring" and the rest, which is split again below into number and name.
  std::string_view word = line.substr(0, line.find(' '));
  std::string_view rest = word.size() < line.size() ? trimmed(line.substr(word.size())) : "";
  RingCommand command;
  if (word == "stop" && rest.empty()) {
    command.kind = RingCommand::Stop;
    return command;
  }
  if (word == "raw") {
    command.kind = RingCommand::Raw;
    // The line was trimmed before the escapes are resolved, so a "\r" or "\x20" typed at the end
    // survives.
    command.text = unescaped(rest);
    return command;
  }
  if (word != "ring" || rest.empty())
    return std::nullopt;
  std::string_view number = rest.substr(0, rest.find(' '));
  if (number == "private") {
    command.caller.withheld = true;
  } else {
    command.caller.number = std::string(number);
    if (number.size() < rest.size())
      command.caller.name = std::string(trimmed(rest.substr(number.size())));
  }
  return command;
}

void noteCommand(Ringer &ringer, const ModemCommand &command) {
  if (command.kind == CommandKind::Reset || command.kind == CommandKind::Defaults) {
    ringer.asked = CallerIdFormat::None;
    return;
  }
  if (command.kind != CommandKind::Extended)
    return;
  CallerIdFormat format = formatAsked(command.name);
  if (format == CallerIdFormat::None)
    return;
  // Turning a format on replaces the other one, but "=0" clears only its own: "+CLIP=0" after
  // "+VCID=1" leaves Blocks in force. Other arguments change nothing.
  if (command.argument == "=1")
    ringer.asked = format;
  else if (command.argument == "=0" && ringer.asked == format)
    ringer.asked = CallerIdFormat::None;
}

bool isRinging(const Ringer &ringer) { return ringer.nextRing.has_value(); }

std::string startCall(Ringer &ringer, const Caller &caller, Clock::time_point now, int month,
                      int day, int hour, int minute) {
  // The first ring goes out with this call's return, so 3 of the 4 are left for dueRing.
  ringer.ringsLeft = RINGS_PER_CALL - 1;
  ringer.nextRing = now + RING_INTERVAL;
  std::string out(RING);
  if (ringer.asked == CallerIdFormat::Blocks) {
    out += "\r\nDATE = " + twoDigits(month) + twoDigits(day) + "\r\n";
    out += "TIME = " + twoDigits(hour) + twoDigits(minute) + "\r\n";
    out += "NMBR = " + (caller.withheld ? std::string("P") : caller.number) + "\r\n";
    if (caller.withheld)
      out += "NAME = P\r\n";
    else if (!caller.name.empty())
      out += "NAME = " + caller.name + "\r\n";
    out += "\r\n";
  } else if (ringer.asked == CallerIdFormat::Clip) {
    // A +CLIP number type of 145 marks an international number, told here by its leading "+";
    // other numbers get 129.
    if (caller.withheld)
      out += "\r\n+CLIP: \"\",128,,,,1\r\n";
    else
      out += "\r\n+CLIP: \"" + caller.number + "\"," +
             (caller.number.rfind('+', 0) == 0 ? "145" : "129") + ",,,\"" + caller.name +
             "\",0\r\n";
  }
  return out;
}

std::optional<std::string> dueRing(Ringer &ringer, Clock::time_point now) {
  if (!ringer.nextRing || now < *ringer.nextRing)
    return std::nullopt;
  // startCall would leave this state, a time set but no rings left, if RINGS_PER_CALL were 1.
  if (ringer.ringsLeft <= 0) {
    stopCall(ringer);
    return std::nullopt;
  }
  --ringer.ringsLeft;
  // Counted from now, not from the time that was due, so a late call delays the later rings
  // instead of bunching them. The last ring clears the time, which ends isRinging at once.
  ringer.nextRing = ringer.ringsLeft > 0 ? std::optional(now + RING_INTERVAL) : std::nullopt;
  return std::string(RING);
}

void stopCall(Ringer &ringer) {
  ringer.ringsLeft = 0;
  ringer.nextRing.reset();
}

} // namespace modem
