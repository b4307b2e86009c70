/*
 * Trims, pads, searches, parses and changes the case of text, with plain ASCII comparisons that do
 * not depend on the locale and no state kept between calls.
 */
#include "base/text.h"

namespace console {
namespace {

bool isBlankChar(char c) {
  return c == ' ' || c == '\0';
}

} // namespace

bool isBlank(std::string_view text) {
  for (char c : text)
    if (!isBlankChar(c))
      return false;
  return true;
}

std::string trimBoth(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() && isBlankChar(text[first]))
    ++first;
  std::size_t last = text.size();
  // The bound at first matters for text that is all blank: first has reached the end, so last
  // stays there and the result is empty.
  while (last > first && isBlankChar(text[last - 1]))
    --last;
  return std::string(text.substr(first, last - first));
}

// "- 1 2x" gives -12: the sign is taken, the blanks are skipped and x ends the number. Text
// without digits gives 0.
std::int32_t parseInteger(std::string_view text) {
  std::size_t k = 0;
  while (k < text.size() && text[k] == ' ')
    ++k;
  bool negative = false;
  if (k < text.size() && (text[k] == '-' || text[k] == '+')) {
    negative = text[k] == '-';
    ++k;
  }
  // Unsigned arithmetic: the value wraps at 32 bits instead of overflowing.
  std::uint32_t value = 0;
  for (; k < text.size(); ++k) {
    char c = text[k];
    if (c == ' ')
      continue;
    if (c < '0' || c > '9')
      break;
    value = value * 10 + static_cast<std::uint32_t>(c - '0');
  }
  // Negating while still unsigned lets 2147483648 become the smallest 32-bit integer without
  // signed overflow.
  if (negative)
    value = 0u - value;
  return static_cast<std::int32_t>(value);
}

int findLast(int start, std::string_view text, std::string_view pattern) {
  auto textLength = static_cast<long>(text.size());
  auto patternLength = static_cast<long>(pattern.size());
  // An empty pattern occurs nowhere.
  if (patternLength == 0 || patternLength > textLength)
    return 0;
  long end = textLength;
  // A start too near the end for the whole pattern falls back to searching from the end. Start 3
  // with a pattern of 2 gives end 4, so the first candidate begins at index 2 and a match returns
  // 3.
  if (start != -1 && static_cast<long>(start) + patternLength - 1 <= textLength)
    end = static_cast<long>(start) + patternLength - 1;
  for (long candidateEnd = end; candidateEnd >= patternLength; --candidateEnd) {
    long first = candidateEnd - patternLength; // 0-based start of the candidate
    bool match = true;
    for (long k = patternLength - 1; k >= 0 && match; --k) {
      char p = pattern[static_cast<std::size_t>(k)];
      match = p == '?' || p == text[static_cast<std::size_t>(first + k)];
    }
    if (match)
      return static_cast<int>(first + 1);
  }
  return 0;
}

// Unlike trimBoth, this keeps trailing NULs.
std::string trimRight(std::string_view text) {
  std::size_t last = text.size();
  while (last > 0 && text[last - 1] == ' ')
    --last;
  return std::string(text.substr(0, last));
}

std::string fitWidth(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, width));
  out.resize(width, ' ');
  return out;
}

std::string lowerCase(std::string_view text) {
  std::string out(text);
  for (char &c : out)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + ('a' - 'A'));
  return out;
}

std::string upperCase(std::string_view text) {
  std::string out(text);
  // This is the char overload from the header, not a recursive call.
  for (char &c : out)
    c = upperCase(c);
  return out;
}

} // namespace console
