#pragma once
#include <string>
#include <vector>

// zam-convert's arguments: INPUT OUTPUT with --from, --to, --merge, --split.
namespace converter {

enum class Format { Unknown, Vcard, Csv, Directory };

struct Arguments {
  std::string input;
  std::string output;
  Format from = Format::Unknown;
  Format to = Format::Unknown;
  bool merge = false;
  bool split = false;
  bool help = false;
  // Set when the arguments cannot be used; what is wrong.
  std::string error;
};

Arguments parseArguments(const std::vector<std::string> &args);

// The format a name's extension stands for ("-" and others: Unknown).
Format formatOfName(const std::string &name);

extern const char *const USAGE;

} // namespace converter
