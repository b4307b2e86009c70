#pragma once
#include "modem/command_reader.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The stand-in's incoming calls: what a modem sends on a ring, in the format
// the dialer asked for. Caller ID lines go out only after the dialer asked
// for caller ID (+VCID=1, #CID=1 or %CCID=1: DATE, TIME, NMBR and NAME
// lines; +CLIP=1: a +CLIP line), and ATZ takes that back, as on a modem.
namespace modem {

using Clock = std::chrono::steady_clock;

inline constexpr int RINGS_PER_CALL = 4;
inline constexpr std::chrono::seconds RING_INTERVAL{5};

enum class CallerIdFormat { None, Blocks, Clip };

struct Caller {
  bool withheld = false;
  std::string number;
  std::string name;
};

// A line typed on the stand-in's standard input.
struct RingCommand {
  enum Kind { Ring, Stop, Raw } kind = Ring;
  Caller caller;    // Ring
  std::string text; // Raw: the bytes to send, escapes resolved
};

// "ring 2125550147 [NAME...]", "ring private", "stop", or "raw TEXT" (with
// \r, \n, \\ and \xHH escapes); nothing for any other line.
std::optional<RingCommand> parseRingCommand(std::string_view line);

struct Ringer {
  CallerIdFormat asked = CallerIdFormat::None;
  int ringsLeft = 0;
  std::optional<Clock::time_point> nextRing;
};

// Follows the dialer's commands: caller ID on (=1) or off (=0); ATZ and
// AT&F take it back.
void noteCommand(Ringer &ringer, const ModemCommand &command);

// A call rings in and has rings to come.
bool isRinging(const Ringer &ringer);

// The call starts: the first RING with the caller ID lines the dialer asked
// for. `month`..`minute` stamp the DATE and TIME lines.
std::string startCall(Ringer &ringer, const Caller &caller, Clock::time_point now, int month,
                      int day, int hour, int minute);

// The next RING when it is due (and the time after it), or nothing.
std::optional<std::string> dueRing(Ringer &ringer, Clock::time_point now);

void stopCall(Ringer &ringer);

} // namespace modem
