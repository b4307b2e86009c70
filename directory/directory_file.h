#pragma once
#include "directory/directory.h"

#include <optional>
#include <string>

// The directory file: one 74-character record per line, no header. Written
// lines end in CR LF; on reading, a CR, a CR LF pair or a line feed alone ends
// a line, so files from Unix editors load too.
namespace directory {

struct DirectoryLoad {
  // Some of the file did not reach the directory, so a save would lose it: a
  // line after the 800th, a character after a line's 74th, a byte after a
  // Ctrl-Z, or a read that failed part way (or at the start, for a file
  // that is there). A Ctrl-Z as the very last byte (the DOS end-of-file
  // mark), the line feed after the last line's carriage return, and a file
  // that does not exist cut nothing.
  bool cut = false;
};

// Loads the file into a cleared directory: at most 800 lines, each cut or
// padded to 74 characters. A file that cannot be read gives an empty one.
DirectoryLoad loadDirectory(Directory &dir, const std::string &path);

// The file's bytes for the records; blank records are left out.
std::string directoryFileText(const Directory &dir);

// The file's name with the extension ".BAK" (PHONE.DIR gives PHONE.BAK); a
// name that already ends so gets ".BAK" added.
std::string backupPathFor(const std::string &path);

enum class SaveResult {
  Saved,
  ReadOnly, // the file was made read-only: it is not written, nothing changed
  Failed,   // it could not be written (console::lastError says why); the old file stands
};

// Writes the records to the file atomically. With backupFirst (the load had
// cut something off it) the file as it is on disk is kept under
// backupPathFor's name before; a backup that cannot be made fails the save.
// A file that the user made read-only is not replaced, even where the
// directory would allow the rename; a FIFO, device or folder is never
// replaced (the save fails).
SaveResult saveDirectoryFile(const Directory &dir, const std::string &path, bool backupFirst);

// The records in a new file beside the directory file, its name with ".save"
// added (".save.1", ".save.2", ... when that exists); the file itself is not
// touched. Gives the path written, nothing when that failed.
std::optional<std::string> keepUnsavedCopy(const Directory &dir, const std::string &path);

} // namespace directory
