#pragma once
// A directory whose records hold the given numbers, one each, for the tests
// of which record a number finds.
#include "directory/directory.h"
#include "tests/support/directory_record.h"

#include <string>
#include <vector>

namespace test_support {

inline directory::Directory directoryOf(const std::vector<std::string> &numbers) {
  directory::Directory dir;
  for (std::size_t k = 0; k < numbers.size(); ++k)
    directory::storeRecord(dir, static_cast<int>(k),
                           directoryRecord("X", "Name " + std::to_string(k), numbers[k]));
  dir.count = static_cast<int>(numbers.size());
  return dir;
}

} // namespace test_support
