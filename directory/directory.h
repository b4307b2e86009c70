#pragma once
#include "directory/record.h"

#include <string_view>
#include <vector>

// The records of one directory in memory, in file order (0-based), with room
// for MAX_RECORDS of them.
namespace directory {

struct Directory {
  // Every record place, used or not; places past `count` hold NULs.
  std::vector<char> places = std::vector<char>(MAX_RECORDS * ENTRY_LENGTH, '\0');
  int count = 0;
};

// All places NUL again, no records.
void clearDirectory(Directory &dir);

// The directory of a missing file: the sample record alone.
void useSampleEntry(Directory &dir);

// The 74 characters of a place (NULs included); places outside
// 0..MAX_RECORDS-1 read blank.
std::string_view recordAt(const Directory &dir, int index);

// Stores text left-aligned: cut to 74 characters or padded with blanks.
void storeRecord(Directory &dir, int index, std::string_view text);

// Opens a blank record at index, moving the ones from there down; nothing
// when the directory is full.
void insertBlankRecord(Directory &dir, int index);

// Removes the record at index, moving the ones after it up.
void removeRecord(Directory &dir, int index);

} // namespace directory
