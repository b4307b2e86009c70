#pragma once
// The number a dial hands on: the dial string without its modifiers and
// separators, and its E.164 form read in the home country.
#include "directory/phone_number.h"

#include <string>

namespace modem {

// Digits, "+", "*" and "#" are kept; everything else (T, P, W, ",", ";",
// "@", "!", blanks, "-", ".", "/", "(", ")", and anything a modem would not
// dial) is dropped. "T9,1-212-555-0147" gives "912125550147".
std::string numberOf(const std::string &dialString);

// The E.164 form ("+12125550147") of the number a dial string calls, read
// by directory's number engine in the home country: what numberOf keeps, with
// the pauses ("," "W" "@") between them, so an access code before a pause
// ("T9,1-212-555-0147") and an extension after one are told apart from the
// number. Empty when it does not parse, and without a home country.
std::string e164Of(const std::string &dialString, const directory::HomeCountry &home);

} // namespace modem
