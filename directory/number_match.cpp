/*
 * Reduces numbers to digits and scores how well two agree. The directory search keeps the record
 * with the highest score, while a pattern ending in "*" skips scoring for a prefix test.
 */
#include "directory/number_match.h"

#include "directory/record.h"

namespace directory {
namespace {

// Above any number of digits a line can hold.
constexpr std::size_t SAME_DIGITS = 1000;

} // namespace

std::string numberDigits(std::string_view number) {
  std::string digits;
  for (char c : number)
    if (c >= '0' && c <= '9')
      digits += c;
  return digits;
}

std::size_t numberMatch(std::string_view a, std::string_view b) {
  std::string x = numberDigits(a), y = numberDigits(b);
  // Two texts without digits would otherwise compare equal and score SAME_DIGITS.
  if (x.empty() || y.empty())
    return 0;
  if (x == y)
    return SAME_DIGITS;
  const std::string &shorter = x.size() < y.size() ? x : y;
  const std::string &longer = x.size() < y.size() ? y : x;
  // "5550147" matches the end of "12125550147" and scores 7; "0147" is too short and scores 0.
  if (shorter.size() < SHORTEST_NUMBER_MATCH)
    return 0;
  bool ends = longer.compare(longer.size() - shorter.size(), shorter.size(), shorter) == 0;
  return ends ? shorter.size() : 0;
}

bool numberFitsPattern(std::string_view pattern, std::string_view number) {
  if (!pattern.ends_with('*'))
    return numberMatch(pattern, number) > 0;
  std::string prefix = numberDigits(pattern), digits = numberDigits(number);
  // Every string starts with an empty prefix, so a lone "*" would match any number without the
  // first test.
  return !prefix.empty() && digits.starts_with(prefix);
}

std::optional<int> recordForNumber(const Directory &dir, std::string_view number) {
  std::optional<int> best;
  std::size_t bestMatch = 0;
  for (int index = 0; index < dir.count; ++index) {
    std::size_t match = numberMatch(entryNumber(recordAt(dir, index)), number);
    // Strictly greater, so the first of equal matches stays and a score of 0 is never taken.
    if (match > bestMatch) {
      best = index;
      bestMatch = match;
    }
  }
  return best;
}

} // namespace directory
