#pragma once
#include "dialer/dialer_keys.h"
#include "dialer/dialer_state.h"

#include <optional>
#include <string>
#include <string_view>

namespace dialer {

// A long-distance code found at position 9 or earlier is cut out, keeping
// what stood before it and the number's last 8 characters.
std::string stripLongDistance(const std::string &number, const std::string &longDistanceCode);

// "Dialing  " + number + the fixed tail, the number cut so the message fits
// the bar and the tail stays whole.
std::string dialingMessage(const std::string &number);

// Why the port did not open: "COM1: Permission Denied  ■  Press Any Key"
// when the device refused us (EACCES, EPERM), "COM1: Leads to This Terminal
// ■  Press Any Key" when it is the dialer's own terminal, else "COM1 Not
// Found  ■  Press Any Key"; COM1 to COM4 as the driver opens them.
std::string portFailureMessage(int comPort, int error);

// A dial string that did not go out (the modem's XOFF held it): "COM1: Dial
// Not Sent  ■  Press Any Key".
std::string dialNotSentMessage(int comPort);

// A record whose number is blank dials nothing.
inline constexpr std::string_view NO_NUMBER_MESSAGE = "No Number  \xFE  Press Any Key";

// Enter (13) puts the access code in front; Ctrl+Enter (10) leaves it out.
// Returns with rows 15-25 as they were once Space has hung up, or once a key
// has been pressed after the message that the record has no number, the
// port is absent or the dial did not go out.
void dialCurrentEntry(Dialer &d, KeyCode dialKey);

// The record whose number has the same digits as `number`, if any.
std::optional<int> slotWithSameDigits(const DirectoryBuffer &dir, std::string_view number);

// The record with the same number (directory::sameNumber) in the home
// country; without one, the record with the same digits.
std::optional<int> slotWithSameNumber(const DirectoryBuffer &dir, std::string_view number,
                                      const directory::HomeCountry &home);

// Dials a number from outside the directory (a tel: link) as Enter would,
// a "+CC..." number in the home line's form: the record with the same number
// (slotWithSameNumber) is highlighted and named in the log, else the log
// line's name is blank.
void dialGivenNumber(Dialer &d, const std::string &number);

// Dials a number of the call log as Enter (13) or Ctrl+Enter (10) would,
// the log line naming the record with the same digits; the screen is left
// as it was (the calls view stays).
void dialLoggedNumber(Dialer &d, const std::string &number, KeyCode dialKey);

} // namespace dialer
