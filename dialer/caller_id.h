#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a modem says about an incoming call, as plain rules: its bytes cut into
// lines, each line read as a report (RING, the caller ID block of DATE, TIME,
// NMBR and NAME, or a cellular +CLIP), and the reports of one call gathered
// into one caller. Everything from the line is hostile input: lines of any
// length, NUL and control bytes, noise.
namespace dialer {

// A line longer than this is no caller ID line: it is read to its end and
// dropped.
inline constexpr std::size_t MODEM_LINE_LIMIT = 128;
// What is kept of a number or a name; the rest is cut.
inline constexpr std::size_t CALLER_NUMBER_LIMIT = 32;
inline constexpr std::size_t CALLER_NAME_LIMIT = 40;

struct ModemLineReader {
  std::string line;
  bool tooLong = false;
  bool afterCr = false; // the LF of a CR LF ends no second line
};

// A received line: its text, or marked too long (and then empty).
struct ModemLine {
  std::string text;
  bool tooLong = false;
};

// Takes one byte; a CR or LF ends the line and gives it (an empty one too:
// it closes a caller ID block). NUL bytes are dropped.
std::optional<ModemLine> feedModemByte(ModemLineReader &reader, std::uint8_t byte);

enum class CallerNumber {
  Given,
  Withheld,    // NMBR = P, or +CLIP's validity 1
  Unavailable, // NMBR = O, none sent, or +CLIP's validity 2
};

enum class ReportKind { Other, Blank, Ring, Date, Time, Number, Name, Clip };

struct ModemReport {
  ReportKind kind = ReportKind::Other;
  CallerNumber status = CallerNumber::Unavailable; // Number, Clip
  std::string number;                              // Number, Clip: printable, cut
  std::string name;                                // Name, Clip: printable, cut
  std::string value;                               // Date, Time
};

ModemReport readModemLine(const ModemLine &line);

// Printable ASCII only: any other byte becomes '?', and the text is cut to
// `limit`. What goes on the screen or into the log passes through here.
std::string printableModemText(std::string_view text, std::size_t limit);

struct Caller {
  CallerNumber status = CallerNumber::Unavailable;
  std::string number; // as received, when Given
  std::string networkName;
};

// One call: from its first RING or caller ID line until the rings stop, or
// until the next caller ID block (or another caller's +CLIP) starts the next
// call, however soon after the last ring it comes. Rings without caller ID
// belong to the call they follow.
struct CallTracker {
  bool ringing = false;
  bool announced = false; // its caller has been made known; the rest is ignored
  bool fieldsSeen = false;
  Caller caller;
};

// Takes one report; returns the caller once the call's caller ID is whole
// (a blank line, the next RING or a +CLIP after the fields), once per call.
std::optional<Caller> trackReport(CallTracker &call, const ModemReport &report);

// The rings have stopped: the next report starts a new call.
void endCall(CallTracker &call);

// True when the modem's init string asks for caller ID (+VCID=1, #CID=1,
// %CCID=1 or +CLIP=1, in any case): then the dialer listens to the line.
bool initAsksForCallerId(std::string_view initString);

} // namespace dialer
