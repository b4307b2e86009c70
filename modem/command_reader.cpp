// Hayes command lines as a modem reads them: "AT", then commands. A basic
// command is a letter and its number; "&" and "\" take a letter and its
// number; S registers take "=value" or "?"; "+NAME" (and "#NAME", "%NAME"
// with a name of two letters or more) is an extended command, which runs to
// the next ";" outside quotes or to the end of the line; D takes the rest of
// the line.
#include "modem/command_reader.h"

#include <cctype>

namespace modem {

namespace {

const std::uint8_t CR = '\r';
const std::uint8_t BACKSPACE = 0x08;
// The dialer's driver may send these for flow control; they are no text.
const std::uint8_t XON = 0x11;
const std::uint8_t XOFF = 0x13;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }
bool isLetter(char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; }

// The characters an extended command's name may hold after its first letter.
bool isNameCharacter(char c) {
  return isLetter(c) || isDigit(c) || c == '!' || c == '%' || c == '-' || c == '.' || c == '/' ||
         c == ':' || c == '_';
}

// Skips the digits at `at`; their value, or 0 when there are none.
int readNumber(const std::string &text, std::size_t &at) {
  int value = 0;
  while (at < text.size() && isDigit(text[at])) {
    if (value < 1000)
      value = value * 10 + (text[at] - '0');
    ++at;
  }
  return value;
}

std::size_t startOfCommands(const std::string &line) {
  std::size_t at = 0;
  while (at < line.size() && line[at] == ' ')
    ++at;
  if (line.size() - at < 2 || upper(line[at]) != 'A' || upper(line[at + 1]) != 'T')
    return std::string::npos;
  return at + 2;
}

// Where the extended command's argument ends: the next ";" outside quotes,
// or the end of the line.
std::size_t endOfArgument(const std::string &line, std::size_t at) {
  bool quoted = false;
  for (; at < line.size(); ++at) {
    if (line[at] == '"')
      quoted = !quoted;
    else if (line[at] == ';' && !quoted)
      break;
  }
  return at;
}

// The name at `at` (its first letter already checked) and its argument.
ModemCommand readExtended(const std::string &line, std::size_t &at, char prefix) {
  ModemCommand command{CommandKind::Extended, {}, 0, std::string(1, prefix), {}};
  while (at < line.size() && isNameCharacter(line[at]))
    command.name += upper(line[at++]);
  std::size_t end = endOfArgument(line, at);
  command.argument = line.substr(at, end - at);
  at = end;
  return command;
}

ModemCommand basic(CommandKind kind, int value = 0) { return {kind, {}, value, {}, {}}; }

// A letter of the basic set and its number.
ModemCommand readBasic(char letter, const std::string &line, std::size_t &at) {
  int value = readNumber(line, at);
  switch (letter) {
  case 'H':
    return basic(value == 0 ? CommandKind::HangUp
                            : value == 1 ? CommandKind::OffHook : CommandKind::Other);
  case 'A':
    return basic(CommandKind::OffHook);
  case 'Z':
    return basic(CommandKind::Reset);
  case 'E':
    return basic(CommandKind::Echo, value);
  case 'V':
    return basic(CommandKind::Verbose, value);
  case 'Q':
    return basic(CommandKind::Quiet, value);
  default:
    return basic(CommandKind::Other, value);
  }
}

// "Sn", "Sn=value", "Sn?".
ModemCommand readRegister(const std::string &line, std::size_t &at) {
  readNumber(line, at);
  if (at < line.size() && line[at] == '?') {
    ++at;
  } else if (at < line.size() && line[at] == '=') {
    ++at;
    readNumber(line, at);
  }
  return basic(CommandKind::Other);
}

// One command at `at`; nothing when no command can start there.
std::optional<ModemCommand> readCommand(const std::string &line, std::size_t &at) {
  char c = upper(line[at++]);
  if (c == 'D') {
    ModemCommand dial = basic(CommandKind::Dial);
    dial.dialString = line.substr(at);
    at = line.size();
    return dial;
  }
  if (c == 'S')
    return readRegister(line, at);
  if (c == '+') {
    if (at >= line.size() || !isLetter(line[at]))
      return std::nullopt;
    return readExtended(line, at, c);
  }
  if (c == '#' || c == '%') {
    if (at >= line.size() || !isLetter(line[at]))
      return std::nullopt;
    if (at + 1 < line.size() && isLetter(line[at + 1]))
      return readExtended(line, at, c);
    ++at; // a vendor's one-letter command, read as "&" ones are
    readNumber(line, at);
    return basic(CommandKind::Other);
  }
  if (c == '&' || c == '\\') {
    if (at >= line.size() || !isLetter(line[at]))
      return std::nullopt;
    char letter = upper(line[at++]);
    readNumber(line, at);
    return basic(c == '&' && letter == 'F' ? CommandKind::Defaults : CommandKind::Other);
  }
  if (isLetter(c))
    return readBasic(c, line, at);
  return std::nullopt;
}

} // namespace

CommandLine readCommandLine(const std::string &line) {
  CommandLine read;
  std::size_t at = startOfCommands(line);
  if (at == std::string::npos)
    return read;
  while (at < line.size()) {
    if (line[at] == ' ' || line[at] == ';') {
      ++at;
      continue;
    }
    std::optional<ModemCommand> command = readCommand(line, at);
    if (!command)
      return {LineKind::Unreadable, {}};
    read.commands.push_back(std::move(*command));
  }
  read.kind = LineKind::Commands;
  return read;
}

std::vector<ModemCommand> commandsOfLine(const std::string &line) {
  return readCommandLine(line).commands;
}

std::optional<CommandLine> feedByte(CommandReader &reader, std::uint8_t byte) {
  if (byte == CR) {
    CommandLine line;
    if (!reader.overflowed)
      line = readCommandLine(reader.line);
    reader.line.clear();
    reader.overflowed = false;
    return line;
  }
  if (byte == BACKSPACE) {
    if (!reader.line.empty())
      reader.line.pop_back();
  } else if (byte == '\n' || byte == 0 || byte == XON || byte == XOFF) {
    // A modem takes no notice of line feeds and NULs between commands.
  } else if (reader.line.size() < COMMAND_LINE_MAX) {
    reader.line += static_cast<char>(byte);
  } else {
    reader.overflowed = true;
  }
  return std::nullopt;
}

} // namespace modem
