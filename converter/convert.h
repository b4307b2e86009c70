#pragma once
#include "converter/command_line.h"

#include <string>
#include <vector>

// One run of zam-convert: read the input, apply the rules, write the output.
namespace converter {

inline constexpr int EXIT_WHOLE = 0;
inline constexpr int EXIT_SOMETHING_LOST = 1;
inline constexpr int EXIT_NOTHING_WRITTEN = 2;

struct WrittenDirectory {
  std::string path;
  std::size_t records = 0;
};

struct ConvertResult {
  int status = EXIT_WHOLE;
  // For standard error, one line each without the program's name.
  std::vector<std::string> messages;
  // The .DIR files written, in order.
  std::vector<WrittenDirectory> written;
};

ConvertResult convert(const Arguments &args);

} // namespace converter
