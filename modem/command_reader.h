#pragma once
// The modem's command reader: bytes from the line in, command lines out. A
// command line ends in CR; "AT" starts it. Each command is read whole: an
// extended command ("+VCID=1", "#CID=1", "%CCID=1") runs to its ";" or the
// end of the line, so no letter inside one dials, hangs up or resets.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace modem {

enum class CommandKind {
  Dial,     // D: the rest of the line is the dial string
  HangUp,   // H, H0
  OffHook,  // H1, A: answers a call that is ringing
  Reset,    // Z: the settings as at power-on, and on hook
  Defaults, // &F: the settings as at power-on; a call stays
  Echo,     // E0, E1
  Verbose,  // V0, V1
  Quiet,    // Q0, Q1
  Extended, // +NAME, #NAME, %NAME with what follows the name
  Other,    // any other letter, S register, & or \ command: taken quietly
};

struct ModemCommand {
  CommandKind kind = CommandKind::Other;
  std::string dialString; // Dial: everything after the D, as it came
  int value = 0;          // Echo, Verbose, Quiet: the digit (none is 0)
  std::string name;       // Extended: prefix and name in capitals ("+VCID")
  std::string argument;   // Extended: what follows the name ("=1", "?", "=?", "")
};

enum class LineKind {
  NotCommands, // no "AT" at its start: a modem passes it over in silence
  Unreadable,  // "AT" and something no command can be: ERROR, nothing done
  Commands,
};

struct CommandLine {
  LineKind kind = LineKind::NotCommands;
  std::vector<ModemCommand> commands;
};

// A modem's command buffer; a longer line is dropped whole.
inline constexpr std::size_t COMMAND_LINE_MAX = 255;

struct CommandReader {
  std::string line;
  bool overflowed = false;
};

// Feeds one byte; at the CR that ends a line, that line (an overlong one as
// NotCommands).
std::optional<CommandLine> feedByte(CommandReader &reader, std::uint8_t byte);

// One line without its CR ("ATDT555", "ATH0", "AT+VCID=1").
CommandLine readCommandLine(const std::string &line);

// The commands of one line; none for a line that is not read as commands.
std::vector<ModemCommand> commandsOfLine(const std::string &line);

} // namespace modem
