#pragma once
#include "directory/directory.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Which record a number (a caller's, as a modem reports it) belongs to.
// Numbers are compared by their digits alone, so "+1 212 555-0147",
// "1-212-555-0147" and "555-0147" are one line: the same digits, or else the
// shorter number, of at least 7 digits, ending the longer one. The longest
// match wins, then the first record.
namespace directory {

inline constexpr std::size_t SHORTEST_NUMBER_MATCH = 7;

// The digits of a number, in order.
std::string numberDigits(std::string_view number);

// How well two numbers match: 0 for not at all, else the digits they share
// at their end, the same digits above every other match.
std::size_t numberMatch(std::string_view a, std::string_view b);

// Whether a caller's number is the one a pattern names: a number (matched
// as numberMatch matches, so any notation of it), or a prefix ending in "*"
// ("0900*", "+1900*") that the number's digits begin with. A pattern or a
// number without digits matches nothing.
bool numberFitsPattern(std::string_view pattern, std::string_view number);

// The record (0-based) whose number (entryNumber) matches best, or nothing.
std::optional<int> recordForNumber(const Directory &dir, std::string_view number);

} // namespace directory
