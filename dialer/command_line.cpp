#include "dialer/command_line.h"

#include "console/text.h"

namespace dialer {

std::string joinCommandTail(const std::vector<std::string> &args) {
  std::string tail;
  for (const auto &arg : args) {
    if (!tail.empty())
      tail += ' ';
    tail += arg;
  }
  return tail;
}

CommandLine parseCommandLine(std::string_view tail) {
  std::size_t start = tail.find_first_not_of(" \t");
  std::string upper =
      console::upperCase(start == std::string_view::npos ? std::string_view() : tail.substr(start));

  CommandLine line;
  line.monoColors = upper.find("/B") != std::string::npos;
  line.clockToggle = upper.find("/T") != std::string::npos;
  line.showSyntax = upper.find("/?") != std::string::npos || upper.find("/H") != std::string::npos;
  line.name = upper.substr(0, upper.find('/'));
  line.nameGiven = !console::isBlank(line.name);
  return line;
}

std::string settleDirectoryName(const CommandLine &line, const std::string &configuredName) {
  if (!line.nameGiven)
    return configuredName;
  std::string name = console::trimBoth(line.name);
  if (name.find('.') == std::string::npos)
    name += ".DIR";
  if (auto backslash = name.rfind('\\'); backslash != std::string::npos)
    name.erase(0, backslash + 1);
  auto dot = name.find('.');
  // The dot may stand at most at position 9 and must begin a 3-letter extension.
  if (dot == std::string::npos || dot + 1 > 9 || name.size() - dot != 4)
    return "NEW.DIR";
  return name;
}

std::vector<std::string> syntaxText() {
  return {"",
          "ZAMn  vr.1.14",
          "",
          "  Syntax : ZAMN filename /option/option ...",
          "",
          "  /b  force display to black & white",
          "  /t  toggle system time display",
          ""};
}

} // namespace dialer
