#pragma once
#include "directory/phone_number.h"

#include <string>
#include <string_view>
#include <vector>

namespace dialer {

// The dialer's arguments: an optional directory file, then the DOS options.
// An option is a whole argument ("/B", "/T", "/H", "/?" or joined, "/b/t",
// in any case); any other argument with a "/" in it is a path.
struct CommandLine {
  bool monoColors = false;
  bool clockToggle = false;
  bool showSyntax = false;
  bool showUsage = false;   // --help or -h
  bool showVersion = false; // --version
  bool nameGiven = false;
  std::string name;   // the upper-cased file name, without the path's folder
  std::string folder; // a path's folder up to its last "/"; empty for a bare name
};

// "/b", "/T", "/h/t", "/?" ...: only option letters, each after a "/".
bool isOptionWord(std::string_view argument);

CommandLine parseCommandLine(const std::vector<std::string> &args);

// The directory file's name: the configured one when none was given, else the
// given name reduced to an 8.3-style name, or "NEW.DIR" when it has no usable
// form.
std::string settleDirectoryName(const CommandLine &line, const std::string &configuredName);

// Where that file lives: a path's folder, else the data directory.
std::string directoryFolder(const CommandLine &line, const std::string &programDir);

// A tel: link (RFC 3966) or callto: link given as the dialer's first
// argument, as a desktop hands one to its handler.
struct TelLink {
  bool given = false; // the argument is a tel: or callto: link
  bool valid = false; // and it names a number to dial
  std::string number; // digits, "*", "#", a leading "+", separators "-" "." "(" ")" " "
};

// "tel:" or "callto:", with or without "//". Parameters after ";" are
// dropped, percent-escapes decoded and blanks at both ends trimmed; a link
// holding anything else than the number's characters is not valid.
TelLink parseTelLink(std::string_view argument);

// Printed for "/H" or "/?", one line each.
std::vector<std::string> syntaxText();

// Printed for --help and --version (with the home country numbers are read in).
std::string usageText();
std::string versionText(const directory::HomeCountry &home);

} // namespace dialer
