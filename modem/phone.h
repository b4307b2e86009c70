#pragma once
// What places the call once the modem has read a dial: a dial command, a
// softphone. Each hears of every dial and hang-up of the one call, says how
// its call goes, and brings the descriptors it waits on.
#include "modem/watch.h"

#include <functional>
#include <string>
#include <sys/types.h>

namespace modem {

struct Dial {
  std::string dialString; // ZAM_DIAL: as it came after the D
  std::string number;     // ZAM_NUMBER: the number rule applied
  std::string e164 = {};  // ZAM_E164: empty when the number does not parse (or no home country)
};

// Where the stand-in's words go: its report (standard output and the log)
// and its complaints (standard error).
struct Output {
  std::function<void(const std::string &)> report;
  std::function<void(const std::string &)> complain;
};

// How a phone's call goes: up (the modem answers CONNECT), or over (BUSY,
// NO CARRIER).
enum class CallProgress { Up, Busy, Ended };

struct Phone {
  virtual ~Phone() = default;
  virtual void placeCall(const Dial &dial) = 0;
  virtual void endCall() = 0;
  // Takes the incoming call that rings; a phone that has none does nothing.
  virtual void answerCall() {}
  // What it waits on now.
  virtual Watches watches() { return {}; }
  // A child process has ended with its wait status; not always one of its own.
  virtual void childEnded(pid_t, int) {}

  // Told how the call goes; the call session sets it.
  std::function<void(Phone &, CallProgress)> progress;
  void report(CallProgress p) {
    if (progress)
      progress(*this, p);
  }
};

} // namespace modem
