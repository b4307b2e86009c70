// Hayes command lines as a modem reads them: "AT", then commands, each a
// letter (with "&" or "\" or "%" in front for the extended sets) and its
// number; S registers take "=value" or "?"; D takes the rest of the line.
#include "tools/modem_standin/command_reader.h"

#include <cctype>

namespace modem {

namespace {

const std::uint8_t CR = '\r';
const std::uint8_t BACKSPACE = 0x08;

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }
bool isDigit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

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

} // namespace

std::vector<ModemCommand> commandsOfLine(const std::string &line) {
  std::vector<ModemCommand> commands;
  std::size_t at = startOfCommands(line);
  if (at == std::string::npos)
    return commands;
  while (at < line.size()) {
    char c = upper(line[at++]);
    if (c == ' ')
      continue;
    if (c == 'D') {
      commands.push_back({CommandKind::Dial, line.substr(at)});
      break;
    }
    if (c == '&' || c == '\\' || c == '%') {
      if (at < line.size())
        ++at; // the extended command's letter
      readNumber(line, at);
    } else if (c == 'S') {
      readNumber(line, at);
      if (at < line.size() && (line[at] == '=' || line[at] == '?'))
        ++at;
      readNumber(line, at);
    } else if (c == 'H') {
      if (readNumber(line, at) == 0) // H1 takes the line off hook: no hang-up
        commands.push_back({CommandKind::HangUp, {}});
    } else if (c == 'Z') {
      readNumber(line, at);
      commands.push_back({CommandKind::HangUp, {}});
    } else {
      readNumber(line, at);
    }
  }
  return commands;
}

std::vector<ModemCommand> feedByte(CommandReader &reader, std::uint8_t byte) {
  if (byte == CR) {
    std::vector<ModemCommand> commands;
    if (!reader.overflowed)
      commands = commandsOfLine(reader.line);
    reader.line.clear();
    reader.overflowed = false;
    return commands;
  }
  if (byte == BACKSPACE) {
    if (!reader.line.empty())
      reader.line.pop_back();
  } else if (byte == '\n' || byte == 0) {
    // A modem takes no notice of line feeds and NULs between commands.
  } else if (reader.line.size() < COMMAND_LINE_MAX) {
    reader.line += static_cast<char>(byte);
  } else {
    reader.overflowed = true;
  }
  return {};
}

} // namespace modem
