#pragma once
// zam-modem's options.
#include <string>
#include <vector>

namespace modem {

struct Options {
  std::string port = "COM1";
  std::string dir; // ends in "/" when given
  std::string logPath;
  std::string dialCommand;
  std::string hangupCommand;
  std::string baresip; // HOST:PORT as given
  std::string baresipHost;
  std::string baresipPort;
  std::string sipUri = "{number}";
};

struct ParsedOptions {
  Options options;
  std::string error; // empty when the options are good
};

extern const char *const USAGE;

// "HOST:PORT" or "[V6ADDRESS]:PORT"; false when it is neither.
bool splitHostPort(const std::string &text, std::string &host, std::string &port);

ParsedOptions parseOptions(const std::vector<std::string> &args);

} // namespace modem
