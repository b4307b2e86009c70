#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// Text helpers on single-byte CP437 text.
namespace console {

// Empty, or only blanks and NULs.
bool isBlank(std::string_view text);

// Without leading and trailing blanks and NULs.
std::string trimBoth(std::string_view text);

// Leading blanks, optional sign, digits (blanks among them skipped) up to the
// first other character; wraps at 32 bits.
std::int32_t parseInteger(std::string_view text);

// 1-based start of the last occurrence of pattern that begins at or before
// `start` (-1: anywhere); "?" in the pattern matches any character; 0 if none.
int findLast(int start, std::string_view text, std::string_view pattern);

// Trailing blanks removed (fixed-width fields).
std::string trimRight(std::string_view text);

// A-Z lowered to a-z, or a-z raised to A-Z; every other byte as it is.
std::string lowerCase(std::string_view text);
std::string upperCase(std::string_view text);
inline char upperCase(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Cut or blank-padded to exactly `width` characters.
std::string fitWidth(std::string_view text, std::size_t width);

} // namespace console
