#pragma once
// What places the call once the modem has read a dial: a dial command, a
// softphone. Each hears of every dial and hang-up of the one call.
#include <functional>
#include <string>

namespace modem {

struct Dial {
  std::string dialString; // ZAM_DIAL: as it came after the D
  std::string number;     // ZAM_NUMBER: the number rule applied
};

// Where the stand-in's words go: its report (standard output and the log)
// and its complaints (standard error).
struct Output {
  std::function<void(const std::string &)> report;
  std::function<void(const std::string &)> complain;
};

struct Phone {
  virtual ~Phone() = default;
  virtual void placeCall(const Dial &dial) = 0;
  virtual void endCall() = 0;
};

} // namespace modem
