#pragma once
#include "dialer/directory_buffer.h"

#include <string>

namespace dialer {

// Reading and writing the directory file: one 74-character record per line,
// no header. Written lines end in CR LF; on reading, a CR, a CR LF pair or a
// line feed alone ends a line, so files from Unix editors load too.

struct DirectoryLoad {
  // Some of the file did not reach the buffer, so a save would lose it: a
  // line after the 800th, a character after a line's 74th, a byte after a
  // Ctrl-Z, or a read that failed part way (or at the start, for a file
  // that is there). A Ctrl-Z as the very last byte (the DOS end-of-file
  // mark), the line feed after the last line's carriage return, and a file
  // that does not exist cut nothing.
  bool cut = false;
};

// Loads the file into a cleared buffer: at most 800 lines, each cut or padded
// to 74 characters. A file that cannot be read gives an empty directory.
// currentSlot and modified are left to the caller.
DirectoryLoad loadDirectory(DirectoryBuffer &dir, const std::string &path);

// The file's bytes for the records in the buffer; blank records are left out.
std::string directoryFileText(const DirectoryBuffer &dir);

} // namespace dialer
