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

namespace {

bool startsWithScheme(std::string_view text, std::string_view scheme) {
  return text.size() >= scheme.size() &&
         console::upperCase(text.substr(0, scheme.size())) == console::upperCase(scheme);
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  return -1;
}

// False when an escape is cut short or not hexadecimal.
bool percentDecode(std::string_view text, std::string &decoded) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      decoded += text[i];
      continue;
    }
    if (i + 2 >= text.size())
      return false;
    int high = hexValue(text[i + 1]), low = hexValue(text[i + 2]);
    if (high < 0 || low < 0)
      return false;
    decoded += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

bool isDialCharacter(char c, bool first) {
  return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '-' || c == '.' || c == '(' ||
         c == ')' || (c == '+' && first);
}

bool holdsANumber(const std::string &number) {
  if (number.empty())
    return false;
  bool dials = false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (!isDialCharacter(number[i], i == 0))
      return false;
    dials = dials || (number[i] != '-' && number[i] != '.' && number[i] != '(' &&
                      number[i] != ')' && number[i] != '+');
  }
  return dials;
}

} // namespace

TelLink parseTelLink(std::string_view argument) {
  TelLink link;
  std::string_view rest;
  if (startsWithScheme(argument, "tel:")) {
    rest = argument.substr(4);
  } else if (startsWithScheme(argument, "callto:")) {
    rest = argument.substr(7);
    if (rest.substr(0, 2) == "//")
      rest.remove_prefix(2);
  } else {
    return link;
  }
  link.given = true;
  rest = rest.substr(0, rest.find(';')); // ;ext=, ;phone-context=, ...
  std::string number;
  if (!percentDecode(rest, number) || !holdsANumber(number))
    return link;
  link.valid = true;
  link.number = number;
  return link;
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
