#pragma once
#include "converter/command_line.h"

#include <string>
#include <vector>

// One run of zam-convert: read the input, apply the rules, write the output.
namespace converter {

inline constexpr int EXIT_WHOLE = 0;
inline constexpr int EXIT_SOMETHING_LOST = 1;
inline constexpr int EXIT_NOTHING_WRITTEN = 2;

struct ConvertResult {
  int status = EXIT_WHOLE;
  // For standard error, one line each without the program's name.
  std::vector<std::string> messages;
};

ConvertResult convert(const Arguments &args);

} // namespace converter
