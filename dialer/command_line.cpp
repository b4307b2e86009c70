/*
 * Turns the program's arguments into settings and supplies the texts it prints about itself.
 * parseCommandLine sorts the words into options and a file name split into folder and name;
 * settleDirectoryName and directoryFolder then take that result and fill in what was not given.
 * parseTelLink stands apart and reads a single argument as a link holding a number. Nothing here
 * opens a file or prints; bad input comes back as a default name or as a link not marked valid.
 */
#include "dialer/command_line.h"

#include "base/text.h"
#include "directory/home_country.h"

namespace dialer {
namespace {

bool isOptionLetter(char c) {
  return std::string_view("BbTtHh?").find(c) != std::string_view::npos;
}

// A word of option letters, each after its "/".
void takeOptionWord(CommandLine &line, std::string_view word) {
  // Counts on isOptionWord having passed the word: the letters then stand at the odd positions, 1
  // and 3 in "/b/t". The flags are only ever switched on, so "/t/t" means the same as "/t".
  for (std::size_t i = 1; i < word.size(); i += 2) {
    char letter = console::upperCase(word[i]);
    line.monoColors = line.monoColors || letter == 'B';
    line.clockToggle = line.clockToggle || letter == 'T';
    line.showSyntax = line.showSyntax || letter == 'H' || letter == '?';
  }
}

} // namespace

// The whole word must be pairs of a slash and a letter, which keeps paths apart from options:
// "/b/t" is one, while "/bin" fails at its third character and is taken as part of the file name.
bool isOptionWord(std::string_view argument) {
  if (argument.empty() || argument.size() % 2 != 0)
    return false;
  for (std::size_t i = 0; i < argument.size(); i += 2)
    if (argument[i] != '/' || !isOptionLetter(argument[i + 1]))
      return false;
  return true;
}

CommandLine parseCommandLine(const std::vector<std::string> &args) {
  CommandLine line;
  // The name's words, joined as the DOS command tail had them.
  std::string given;
  for (const std::string &arg : args) {
    if (arg == "--help" || arg == "-h") {
      line.showUsage = true;
    } else if (arg == "--version") {
      line.showVersion = true;
    } else if (isOptionWord(arg)) {
      takeOptionWord(line, arg);
    } else {
      if (!given.empty())
        given += ' ';
      given += arg;
    }
  }
  // Split at the last slash, which stays with the folder. Only the name is put in upper case:
  // "~/phones/phone.dir" gives "~/phones/" and "PHONE.DIR", so the folder still matches where case
  // counts.
  if (auto slash = given.rfind('/'); slash != std::string::npos) {
    line.folder = given.substr(0, slash + 1);
    given.erase(0, slash + 1);
  }
  line.name = console::upperCase(given);
  // A folder alone also counts as a name given, which keeps the configured name from being used
  // with it.
  line.nameGiven = !console::isBlank(line.name) || !line.folder.empty();
  return line;
}

std::string settleDirectoryName(const CommandLine &line, const std::string &configuredName) {
  if (!line.nameGiven)
    return configuredName;
  std::string name = console::trimBoth(line.name);
  if (name.empty())
    return "NEW.DIR"; // a folder alone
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

// Gives -1 for a character that is no hexadecimal digit, which percentDecode takes as a broken
// escape.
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
    // Both digits must lie inside the text, so "%2" at the end is refused. A whole "%20" gives 2 *
    // 16 + 0 = 32, a blank.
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

// The separators a number is written with; a blank is one too, as browsers
// hand on "tel:+1 212 555 0147" (encoded %20).
bool isSeparator(char c) {
  return c == '-' || c == '.' || c == '(' || c == ')' || c == ' ';
}

// A plus is taken only as the number's first character.
bool isDialCharacter(char c, bool first) {
  return (c >= '0' && c <= '9') || c == '*' || c == '#' || isSeparator(c) || (c == '+' && first);
}

// Separators and a plus alone are not enough: "+()" is refused, as at least one digit, * or # must
// be there to dial.
bool holdsANumber(const std::string &number) {
  if (number.empty())
    return false;
  bool dials = false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    if (!isDialCharacter(number[i], i == 0))
      return false;
    dials = dials || (!isSeparator(number[i]) && number[i] != '+');
  }
  return dials;
}

} // namespace

// given tells that the argument was a link at all, valid that its number can be used; a link with
// a bad number comes back with given set and number empty.
TelLink parseTelLink(std::string_view argument) {
  TelLink link;
  std::string_view rest;
  if (startsWithScheme(argument, "tel:"))
    rest = argument.substr(4);
  else if (startsWithScheme(argument, "callto:"))
    rest = argument.substr(7);
  else
    return link;
  // "tel://5551234" and "callto://...", as some pages write them.
  if (rest.substr(0, 2) == "//")
    rest.remove_prefix(2);
  link.given = true;
  // Cut before decoding, so only a semicolon written plainly starts the parameters. An encoded one
  // lands in the number and makes holdsANumber refuse it.
  rest = rest.substr(0, rest.find(';')); // ;ext=, ;phone-context=, ...
  std::string number;
  if (!percentDecode(rest, number))
    return link;
  // Blanks are trimmed after decoding, so that "%20+1" still has its plus in first place. A number
  // of blanks alone becomes empty and is refused. Separators inside the number are kept.
  number.erase(0, number.find_first_not_of(' '));
  number.erase(number.find_last_not_of(' ') + 1);
  if (!holdsANumber(number))
    return link;
  link.valid = true;
  link.number = number;
  return link;
}

std::string directoryFolder(const CommandLine &line, const std::string &programDir) {
  return line.folder.empty() ? programDir : line.folder;
}

// One string for each row, without line ends, unlike usageText, which carries its own.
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

std::string usageText() {
  return "usage: zamn [FILE] [/b] [/t] [/h] [/?]\n"
         "       zamn tel:NUMBER [FILE] [/b] [/t]\n"
         "       zamn --help | -h | --version\n"
         "  FILE     a directory file: a bare name (PHONE, \".DIR\" added) in the data\n"
         "           directory, a path (~/phones/PHONE.DIR, ./PHONE.DIR) where it is\n"
         "  /b       force display to black & white\n"
         "  /t       toggle system time display\n"
         "  /h, /?   print the syntax\n"
         "  tel:NUMBER  dial the number at once (a tel: or callto: link)\n"
         "Options are whole words and may be joined: /b/t.\n";
}

std::string versionText(const directory::HomeCountry &home) {
  return std::string("zamn ") + ZAM_VERSION + "\nhome country: " +
         directory::homeCountryText(home) + "\n";
}

} // namespace dialer
