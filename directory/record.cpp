/*
 * Picks the number to dial out of a record, its last character deciding between the number column
 * and the record's tail.
 */
#include "directory/record.h"

#include <algorithm>

namespace directory {

namespace {

std::string_view lastWord(std::string_view text) {
  auto blank = text.rfind(' ');
  return blank == std::string_view::npos ? text : text.substr(blank + 1);
}

} // namespace

std::string entryNumber(std::string_view entry) {
  if (entry.empty() || entry.back() != ' ')
    return std::string(lastWord(entry));
  // The min keeps substr from throwing on an entry shorter than 60 characters.
  std::string_view column =
      entry.substr(std::min<std::size_t>(entry.size(), NUMBER_COLUMN - 1), NUMBER_WIDTH);
  auto end = column.find_last_not_of(' ');
  if (end == std::string_view::npos)
    return {};
  return std::string(lastWord(column.substr(0, end + 1)));
}

} // namespace directory
