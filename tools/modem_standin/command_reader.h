#pragma once
// The modem's command reader: bytes from the line in, the commands that
// matter to a call out. A command line ends in CR; "AT" starts it.
#include <cstdint>
#include <string>
#include <vector>

namespace modem {

enum class CommandKind { Dial, HangUp };

struct ModemCommand {
  CommandKind kind = CommandKind::HangUp;
  std::string dialString; // for a dial: everything after the D, as it came
};

// A modem's command buffer; a longer line is dropped whole.
inline constexpr std::size_t COMMAND_LINE_MAX = 255;

struct CommandReader {
  std::string line;
  bool overflowed = false;
};

// Feeds one byte; at the CR that ends a line, the dials and hang-ups in it.
std::vector<ModemCommand> feedByte(CommandReader &reader, std::uint8_t byte);

// The commands of one line without its CR ("ATDT555", "ATH0", "ATZ").
std::vector<ModemCommand> commandsOfLine(const std::string &line);

} // namespace modem
