#pragma once
#include "converter/record_rules.h"

#include <string>
#include <vector>

// Records into .DIR files as zamn reads them: sorted as its record editor
// sorts, at most 800 a file, merged with what is there when asked.
namespace converter {

struct DirectoryFile {
  std::string path;
  std::string bytes;
};

struct DirectoryPlan {
  std::vector<DirectoryFile> files;
  // Records left out (one line each), and notes that lose nothing.
  std::vector<std::string> losses;
  std::vector<std::string> notes;
  // Nothing can be written; why.
  std::string error;
};

struct DirectoryOptions {
  bool merge = false;
  bool split = false;
};

// The files to write for the new records (74 characters each, CP437).
DirectoryPlan planDirectory(std::vector<std::string> records, const std::string &path,
                            const DirectoryOptions &options);

// The name of the n-th file of a split (n from 2): PHONE.DIR gives PHONE2.DIR,
// the stem cut so the name stays 8.3.
std::string splitName(const std::string &path, int n);

struct DirectoryRead {
  std::vector<RecordFields> records;
  std::vector<std::string> losses;
  std::string error;
};
// The records of a .DIR file, as zamn would load them.
DirectoryRead readDirectory(const std::string &path);

} // namespace converter
