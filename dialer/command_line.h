#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace dialer {

// The dialer's command tail: an optional directory file name, then options
// ("/B", "/T", "/H", "/?") found anywhere, in any case.
struct CommandLine {
  bool monoColors = false;
  bool clockToggle = false;
  bool showSyntax = false;
  bool nameGiven = false;
  std::string name; // the upper-cased text before the first "/"
};

// The arguments as one tail, as the shell would have passed them on DOS.
std::string joinCommandTail(const std::vector<std::string> &args);

CommandLine parseCommandLine(std::string_view tail);

// The directory file's name: the configured one when none was given, else the
// given name reduced to an 8.3-style name in the program's directory, or
// "NEW.DIR" when it has no usable form.
std::string settleDirectoryName(const CommandLine &line, const std::string &configuredName);

// A tel: link (RFC 3966) or callto: link given as the dialer's first
// argument, as a desktop hands one to its handler.
struct TelLink {
  bool given = false; // the argument is a tel: or callto: link
  bool valid = false; // and it names a number to dial
  std::string number; // digits, "*", "#", a leading "+", separators "-" "." "(" ")"
};

// Parameters after ";" are dropped and percent-escapes decoded; a link
// holding anything else than the number's characters is not valid.
TelLink parseTelLink(std::string_view argument);

// Printed for "/H" or "/?", one line each.
std::vector<std::string> syntaxText();

} // namespace dialer
