// zam-convert: address books (vCard, CSV) into telephone directories and back.
#include "base/file_helpers.h"
#include "base/shown_safely.h"
#include "converter/command_line.h"
#include "converter/convert.h"
#include "converter/directory_place.h"
#include "converter/text_encoding.h"
#include "directory/home_country.h"

#include <string>
#include <vector>

namespace {

// No line on standard error is longer than this: what is said past it is
// cut, marked.
constexpr std::size_t LONGEST_LINE = 4096;

void say(const std::string &text) {
  // An argument or a name read from the input may hold escape sequences.
  std::string line = console::shownSafely(text);
  if (line.size() > LONGEST_LINE - 1)
    line = converter::shortened(line, LONGEST_LINE - 4);
  line += "\n";
  console::writeStandardError(std::span<const std::uint8_t>(
      reinterpret_cast<const std::uint8_t *>(line.data()), line.size()));
}

converter::Format formatOf(converter::Format given, const std::string &name) {
  return given != converter::Format::Unknown ? given : converter::formatOfName(name);
}

// A .DIR file named without a path is the data directory's, as in zamn
// (a folder of that name here stays a folder). False (and said) when there is
// one to place and the data directory is unusable.
bool placeDirectoryNames(converter::Arguments &args) {
  auto bareDirectoryFile = [](converter::Format given, const std::string &name) {
    return formatOf(given, name) == converter::Format::Directory && converter::isBareName(name) &&
           !console::isDirectory(name);
  };
  bool output = bareDirectoryFile(args.to, args.output);
  bool anyInput = false;
  for (const std::string &input : args.inputs)
    anyInput = anyInput || bareDirectoryFile(args.from, input);
  if (!output && !anyInput)
    return true;
  const console::DataDirectory &home = console::dataDirectory();
  if (!home.ok) {
    say("zam-convert: " + home.error);
    return false;
  }
  for (std::string &input : args.inputs)
    if (bareDirectoryFile(args.from, input))
      input = home.path + input;
  if (output)
    args.output = home.path + args.output;
  return true;
}

// Up to this many files of a split are named one by one.
constexpr std::size_t NAMED_FILES = 3;

std::string recordsCounted(std::size_t records) {
  return std::to_string(records) + (records == 1 ? " record" : " records");
}

// The last line: where the records went and how to open them.
void sayWhereWritten(const converter::ConvertResult &result) {
  if (result.written.empty() || result.written.front().path == "-")
    return;
  const std::string dataDir = console::programDir();
  std::string line = "zam-convert: wrote ";
  if (result.written.size() > NAMED_FILES) {
    // A split of millions of records: the first two files and the last.
    std::size_t records = 0;
    for (const converter::WrittenDirectory &w : result.written)
      records += w.records;
    line += recordsCounted(records) + " to " + std::to_string(result.written.size()) +
            " files: " + result.written[0].path + ", " + result.written[1].path + ", ..., " +
            result.written.back().path;
  } else {
    for (std::size_t i = 0; i < result.written.size(); ++i) {
      const converter::WrittenDirectory &w = result.written[i];
      line += (i == 0                           ? ""
               : i + 1 == result.written.size() ? " and "
                                                : ", ") +
              recordsCounted(w.records) + " to " + w.path;
    }
  }
  std::string open = converter::openCommand(result.written.front().path, dataDir);
  if (!open.empty())
    line += "; open it with: " + open;
  say(line);
}

} // namespace

int main(int argc, char **argv) {
  converter::prepareTransliteration();
  std::vector<std::string> args(argv + 1, argv + argc);
  converter::Arguments parsed = converter::parseArguments(args);
  parsed.home = directory::homeCountry();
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
  if (!placeDirectoryNames(parsed))
    return converter::EXIT_NOTHING_WRITTEN;
  converter::ConvertResult result = converter::convert(parsed);
  for (const std::string &m : result.messages)
    say("zam-convert: " + m);
  sayWhereWritten(result);
  return result.status;
}
