#pragma once
#include <string>

// Where a .DIR file named on the command line is, and how zamn opens it: a
// name without a "/" is in the data directory, as zamn looks for it there; a
// path is where it says.
namespace converter {

// Neither a path nor "-" (standard input or output).
bool isBareName(const std::string &name);

// The command that opens the written file: "zamn PHONE" for PHONE.DIR in the
// data directory, else "zamn" and the path.
std::string openCommand(const std::string &path, const std::string &dataDir);

} // namespace converter
