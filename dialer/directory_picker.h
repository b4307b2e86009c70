#pragma once
#include "dialer/dialer_state.h"

#include <string>
#include <string_view>
#include <vector>

namespace dialer {

// A ".DIR" file of the program's directory as the picker lists it.
struct ListedFile {
  std::string shown; // lower case, blank-padded to the field's 12 characters
  std::string name;  // as the host spells it, so that exactly this file opens
};

// The ".DIR" files of the directory (regular files, any case, names of at
// most 12 characters) in name order, ignoring case; names that differ only
// in case follow each other in byte order, each listed once.
std::vector<ListedFile> listDirectoryFiles(const std::string &programDir);

// The file a typed name stands for: the field trimmed at both ends, ".DIR"
// added when it has no ".", case and any path part kept.
std::string typedDirectoryName(std::string_view field);

// F2: asks for a directory file by name, or lists them on a blank name, and
// switches to the one given; Esc in the name field goes back to browsing. A
// hang-up leaves at once, the screen as it is.
void pickDirectoryFile(Dialer &d);

} // namespace dialer
