#pragma once
#include "dialer/directory_buffer.h"

#include <string>

namespace dialer {

// Reading and writing the directory file: one 74-character record per line,
// CR LF line ends, no header.

// Loads the file into a cleared buffer: at most 800 lines, each cut or padded
// to 74 characters. A file that cannot be read gives an empty directory.
// currentSlot and modified are left to the caller.
void loadDirectory(DirectoryBuffer &dir, const std::string &path);

// The file's bytes for the records in the buffer; blank records are left out.
std::string directoryFileText(const DirectoryBuffer &dir);

} // namespace dialer
