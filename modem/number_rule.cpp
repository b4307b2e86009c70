/*
 * Filters a dial string character by character, and for the E.164 form keeps the pauses before the
 * directory code parses it.
 */
#include "modem/number_rule.h"

namespace modem {

namespace {

bool isKept(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#'; }

// Each pause gives its own comma, so "9W,555" becomes "9,,555".
bool isPause(char c) { return c == ',' || c == 'W' || c == 'w' || c == '@'; }

} // namespace

std::string e164Of(const std::string &dialString, const directory::HomeCountry &home) {
  std::string number;
  for (char c : dialString) {
    if (isKept(c))
      number += c;
    else if (isPause(c))
      number += ',';
  }
  return directory::e164Form(number, home);
}

std::string numberOf(const std::string &dialString) {
  std::string number;
  for (char c : dialString)
    if (isKept(c))
      number += c;
  return number;
}

} // namespace modem
