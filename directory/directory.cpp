/*
 * Keeps the records packed from place 0 in one fixed block, each found by its index times
 * ENTRY_LENGTH. Inserting and removing shift the records behind the index and adjust count, while
 * storing only overwrites a place and leaves count alone. Reads hand out views into the block, so
 * a later change to the directory shows through them.
 */
#include "directory/directory.h"

#include "directory/records.h"

#include <algorithm>
#include <cstdint>
#include <span>

namespace directory {
namespace {

char *placeData(Directory &dir, int index) {
  return dir.places.data() + static_cast<std::size_t>(index) * ENTRY_LENGTH;
}

// Reaches to the end of the block, beyond the last record, which leaves room for records to move
// down.
std::span<std::uint8_t> blockFrom(Directory &dir, int index) {
  auto *start = reinterpret_cast<std::uint8_t *>(placeData(dir, index));
  return {start, dir.places.size() - static_cast<std::size_t>(index) * ENTRY_LENGTH};
}

bool isPlace(int index) {
  return index >= 0 && index < MAX_RECORDS;
}

constexpr std::string_view BLANK_ENTRY =
    "                                                                          ";
static_assert(BLANK_ENTRY.size() == ENTRY_LENGTH);

} // namespace

void clearDirectory(Directory &dir) {
  std::fill(dir.places.begin(), dir.places.end(), '\0');
  dir.count = 0;
}

void useSampleEntry(Directory &dir) {
  clearDirectory(dir);
  dir.count = 1;
  storeRecord(dir, 0, SAMPLE_ENTRY);
}

std::string_view recordAt(const Directory &dir, int index) {
  if (!isPlace(index))
    return BLANK_ENTRY;
  return {dir.places.data() + static_cast<std::size_t>(index) * ENTRY_LENGTH, ENTRY_LENGTH};
}

void storeRecord(Directory &dir, int index, std::string_view text) {
  if (!isPlace(index))
    return;
  char *out = placeData(dir, index);
  std::size_t n = std::min<std::size_t>(text.size(), ENTRY_LENGTH);
  std::copy_n(text.begin(), n, out);
  std::fill(out + n, out + ENTRY_LENGTH, ' ');
}

void insertBlankRecord(Directory &dir, int index) {
  if (dir.count >= MAX_RECORDS || index < 0 || index > dir.count)
    return;
  // With count 5 and index 2, three records move; index 5 moves none and appends.
  openGap(blockFrom(dir, index), ENTRY_LENGTH, dir.count - index);
  dir.count += 1;
  storeRecord(dir, index, " ");
}

void removeRecord(Directory &dir, int index) {
  if (index < 0 || index >= dir.count)
    return;
  closeGap(blockFrom(dir, index), ENTRY_LENGTH, dir.count - index - 1);
  dir.count -= 1;
  // The lowered count now names the vacated place, which must hold NULs like all unused ones.
  std::fill_n(placeData(dir, dir.count), ENTRY_LENGTH, '\0');
}

} // namespace directory
