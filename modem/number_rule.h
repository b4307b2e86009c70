#pragma once
// The number a dial hands on: the dial string without its modifiers and
// separators.
#include <string>

namespace modem {

// Digits, "+", "*" and "#" are kept; everything else (T, P, W, ",", ";",
// "@", "!", blanks, "-", ".", "/", "(", ")", and anything a modem would not
// dial) is dropped. "T9,1-212-555-0147" gives "912125550147".
std::string numberOf(const std::string &dialString);

} // namespace modem
