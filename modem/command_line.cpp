/*
 * Reads the program's arguments into an Options record and one error text. The argument loop goes
 * left to right and stops at its first error, with takeValue moving the index past each value.
 * Rules that tie options together wait until the loop is done, so the order the options come in
 * does not matter. The baresip address is split in that last step, which therefore also fills the
 * host and port fields.
 */
#include "modem/command_line.h"

#include <cctype>

namespace modem {

const char *const USAGE =
    "usage: zam-modem [--port COM1|COM2|COM3|COM4] [--dir DIR] [--log FILE]\n"
    "                 [--dial-command CMD [--hangup-command CMD]]\n"
    "                 [--baresip HOST:PORT [--sip-uri TEMPLATE]]\n"
    "       zam-modem --help | -h | --version\n"
    "Lines typed on standard input ring the dialer as an incoming call would:\n"
    "  ring NUMBER [NAME]  4 rings 5 s apart, with the caller ID the dialer asked for\n"
    "  ring private        the same for a caller who withholds the number\n"
    "  stop                no more rings\n"
    "  raw TEXT            TEXT as it is, with \\r, \\n, \\\\ and \\xHH escapes\n";

namespace {

std::string upperCase(std::string text) {
  for (char &c : text)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return text;
}

// The length is tested first, so reading port[3] stays in range. Only capitals match, which
// parseOptions supplies: com3 arrives as COM3 and passes, while COM10 fails on its length.
bool validPort(const std::string &port) {
  return port.size() == 4 && port.compare(0, 3, "COM") == 0 && port[3] >= '1' && port[3] <= '4';
}

// The option's value into `field`; an error when it has none.
std::string takeValue(const std::vector<std::string> &args, std::size_t &i, std::string &field) {
  if (i + 1 >= args.size())
    return args[i] + " needs a value";
  // Leaves i on the value, so the caller's own ++i lands on the next option.
  field = args[++i];
  return {};
}

// uriGiven is needed because sipUri has a default, so its text cannot tell whether the option was
// given.
std::string checkCombination(Options &o, bool hangupGiven, bool uriGiven) {
  if (!validPort(o.port))
    return "--port takes COM1, COM2, COM3 or COM4";
  if (hangupGiven && o.dialCommand.empty())
    return "--hangup-command goes with --dial-command";
  if (uriGiven && o.baresip.empty())
    return "--sip-uri goes with --baresip";
  if (!o.baresip.empty() && !splitHostPort(o.baresip, o.baresipHost, o.baresipPort))
    return "--baresip takes HOST:PORT";
  return {};
}

} // namespace

bool splitHostPort(const std::string &text, std::string &host, std::string &port) {
  // The last colon divides: "[::1]:4444" gives "[::1]" and "4444", and the brackets come off
  // below.
  std::size_t colon = text.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == text.size())
    return false;
  host = text.substr(0, colon);
  port = text.substr(colon + 1);
  if (host.front() == '[') {
    if (host.size() < 3 || host.back() != ']')
      return false;
    host = host.substr(1, host.size() - 2);
  } else if (host.find(':') != std::string::npos) {
    return false; // a v6 address needs its brackets
  }
  long number = 0;
  for (char c : port) {
    // The limit is tested at each digit, so a long run of digits is refused before number can
    // overflow.
    if (c < '0' || c > '9' || (number = number * 10 + (c - '0')) > 65535)
      return false;
  }
  return number > 0;
}

ParsedOptions parseOptions(const std::vector<std::string> &args) {
  ParsedOptions parsed;
  Options &o = parsed.options;
  bool hangupGiven = false, uriGiven = false;
  for (std::size_t i = 0; i < args.size() && parsed.error.empty(); ++i) {
    const std::string &arg = args[i];
    if (arg == "--port") {
      parsed.error = takeValue(args, i, o.port);
      o.port = upperCase(o.port);
    } else if (arg == "--dir") {
      parsed.error = takeValue(args, i, o.dir);
    } else if (arg == "--log") {
      parsed.error = takeValue(args, i, o.logPath);
    } else if (arg == "--dial-command") {
      parsed.error = takeValue(args, i, o.dialCommand);
    } else if (arg == "--hangup-command") {
      parsed.error = takeValue(args, i, o.hangupCommand);
      hangupGiven = true;
    } else if (arg == "--baresip") {
      parsed.error = takeValue(args, i, o.baresip);
    } else if (arg == "--sip-uri") {
      parsed.error = takeValue(args, i, o.sipUri);
      uriGiven = true;
    } else {
      parsed.error = "unknown option " + arg;
    }
  }
  if (parsed.error.empty())
    parsed.error = checkCombination(o, hangupGiven, uriGiven);
  // An empty dir stays empty; a slash added to it would turn it into the root directory.
  if (!o.dir.empty() && o.dir.back() != '/')
    o.dir += '/';
  return parsed;
}

} // namespace modem
