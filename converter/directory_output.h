#pragma once
#include "directory/phone_number.h"
#include "directory/record.h"

#include <cstdint>
#include <string>
#include <unordered_set>
#include <vector>

// Records into .DIR files as zamn reads them: sorted as its record editor
// sorts, at most 800 a file, merged with what is there when asked; memory
// bounded by what can be written, not by the input.
namespace converter {

// One file to write: records [from, from + count) of the plan's.
struct DirectoryFile {
  std::string path;
  std::size_t from = 0;
  std::size_t count = 0;
};

struct DirectoryPlan {
  std::vector<DirectoryFile> files;
  // Records left out (one line each), and notes that lose nothing.
  std::vector<std::string> losses;
  std::vector<std::string> notes;
  // Nothing can be written; why.
  std::string error;
  // The records, 74 characters each, and their order as zamn sorts them:
  // the files are made of them.
  std::string records;
  std::vector<std::uint32_t> order;
};

struct DirectoryOptions {
  bool merge = false;
  bool split = false;
  // --merge takes numbers for the same as caller ID does in it.
  directory::HomeCountry home = {};
};

// How many records past a directory's 800 are named as left out; the rest
// are only counted.
inline constexpr std::size_t NAMED_LEFT_OUT = 1000;

// The records for the .DIR gathered as they are read, never more than can be
// written: with --split all of them (78 bytes each), else only the first 800
// in name order and the next ones to name as left out, in a bounded heap.
struct GatheredRecords {
  struct Ranked {
    std::string record;
    std::uint64_t order = 0; // ties of the sort key keep the order they came in
  };
  std::string path;
  DirectoryOptions options;
  std::string all; // --split: every record, 74 characters each, as they came
  std::vector<Ranked> best;     // without it: a heap, the last in name order on top
  std::uint64_t arrived = 0;
  std::size_t passedOver = 0; // fell out of `best`: left out, not named
  // --merge: the name and number of every record there or added.
  std::unordered_set<std::string> keys;
  std::size_t already = 0;
  // Nothing can be written; why.
  std::string error;
};

// Checks the name and, for --merge, reads what is there (and the files of an
// earlier split); `error` set when it cannot be written to.
GatheredRecords startDirectory(const std::string &path, const DirectoryOptions &options);
// A new record (74 characters, CP437).
void addRecord(GatheredRecords &gathered, std::string record);
// The files to write, sorted as zamn's record editor sorts.
DirectoryPlan finishDirectory(GatheredRecords &&gathered);
// A file's bytes, as zamn would save it.
std::string directoryFileBytes(const DirectoryPlan &plan, const DirectoryFile &file);

// The name of the n-th file of a split (n from 2): PHONE.DIR gives PHONE2.DIR,
// the stem cut so the name stays 8.3.
std::string splitName(const std::string &path, int n);

struct DirectoryRead {
  std::vector<directory::RecordFields> records;
  std::vector<std::string> losses;
  std::string error;
};
// The records of a .DIR file, as zamn would load them.
DirectoryRead readDirectory(const std::string &path);

} // namespace converter
