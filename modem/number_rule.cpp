#include "modem/number_rule.h"

namespace modem {

namespace {

bool isKept(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#'; }

} // namespace

std::string numberOf(const std::string &dialString) {
  std::string number;
  for (char c : dialString)
    if (isKept(c))
      number += c;
  return number;
}

} // namespace modem
