#pragma once
#include "directory/directory.h"

#include <string>
#include <vector>

// The record editor's order: by the first 20 characters of the name, as
// unsigned bytes.
namespace directory {

inline constexpr int SORT_KEY_OFFSET = NAME_COLUMN - 1;
inline constexpr int SORT_KEY_LENGTH = 20;

// The editor's sort in place, with the block sort of directory/records (records of the
// same key end up in the order that routine leaves them).
void sortByName(Directory &dir);

// The same order for records of 74 characters, those of the same key kept as
// they came, so that a directory written from them and read back is the same.
void sortByNameKeepingOrder(std::vector<std::string> &records);

} // namespace directory
