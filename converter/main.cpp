// zam-convert: address books (vCard, CSV) into telephone directories and back.
#include "console/file_helpers.h"
#include "converter/command_line.h"
#include "converter/convert.h"
#include "converter/text_encoding.h"

#include <string>
#include <vector>

namespace {

void say(const std::string &text) {
  std::string line = text + "\n";
  console::writeStandardError(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t *>(line.data()), line.size()));
}

} // namespace

int main(int argc, char **argv) {
  converter::prepareTransliteration();
  std::vector<std::string> args(argv + 1, argv + argc);
  converter::Arguments parsed = converter::parseArguments(args);
  if (parsed.help || parsed.version) {
    std::string usage = parsed.help ? converter::USAGE : "zam-convert " ZAM_VERSION "\n";
    bool written = console::writeStandardOutput(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t *>(usage.data()), usage.size()));
    return written ? converter::EXIT_WHOLE : converter::EXIT_NOTHING_WRITTEN;
  }
  if (!parsed.error.empty()) {
    say("zam-convert: " + parsed.error);
    say(std::string(converter::USAGE).substr(0, std::string(converter::USAGE).find('\n')));
    return converter::EXIT_NOTHING_WRITTEN;
  }
  converter::ConvertResult result = converter::convert(parsed);
  for (const std::string &m : result.messages)
    say("zam-convert: " + m);
  return result.status;
}
