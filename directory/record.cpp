#include "directory/record.h"

namespace directory {

std::string entryNumber(std::string_view entry) {
  auto blank = entry.rfind(' ');
  return std::string(blank == std::string_view::npos ? entry : entry.substr(blank + 1));
}

} // namespace directory
