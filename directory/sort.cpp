/*
 * Puts directory records in name order, either in place in a Directory's block or as a list of
 * strings with a stable sort, both on the same key bytes.
 */
#include "directory/sort.h"

#include "base/text.h"
#include "directory/records.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <span>

namespace directory {

void sortByName(Directory &dir) {
  std::span<std::uint8_t> block(reinterpret_cast<std::uint8_t *>(dir.places.data()),
                                static_cast<std::size_t>(dir.count) * ENTRY_LENGTH);
  sortRecords(block, dir.count, false, ENTRY_LENGTH, SORT_KEY_OFFSET, SORT_KEY_LENGTH);
}

void sortByNameKeepingOrder(std::vector<std::string> &records) {
  // Fitting to 74 characters first keeps the 20 key bytes from offset 6 inside each string for
  // memcmp.
  for (std::string &record : records)
    record = console::fitWidth(record, ENTRY_LENGTH);
  std::stable_sort(records.begin(), records.end(), [](const std::string &a, const std::string &b) {
    return std::memcmp(a.data() + SORT_KEY_OFFSET, b.data() + SORT_KEY_OFFSET,
                       SORT_KEY_LENGTH) < 0;
  });
}

} // namespace directory
