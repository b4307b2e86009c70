/*
 * Keeps the telephone directory in one flat character array, slot n starting at n * 74, and edits
 * it in place. Inserting and deleting shift what follows currentSlot and move endSlot by one, so
 * the two steps belong together. Both act on currentSlot, which must already be on a record.
 */
#include "dialer/directory_buffer.h"

#include "console/records.h"

#include <algorithm>
#include <span>

namespace dialer {
namespace {

// No range check: callers pass a valid slot. Slot 4 starts at byte 296.
char *slotData(DirectoryBuffer &dir, int slot) {
  return dir.slots.data() + static_cast<std::size_t>(slot) * ENTRY_LENGTH;
}

std::span<std::uint8_t> blockFrom(DirectoryBuffer &dir, int slot) {
  auto *start = reinterpret_cast<std::uint8_t *>(slotData(dir, slot));
  return {start, dir.slots.size() - static_cast<std::size_t>(slot) * ENTRY_LENGTH};
}

constexpr std::string_view BLANK_ENTRY =
    "                                                                          ";
static_assert(BLANK_ENTRY.size() == ENTRY_LENGTH);

} // namespace

void clearDirectory(DirectoryBuffer &dir) {
  std::fill(dir.slots.begin(), dir.slots.end(), '\0');
  dir.endSlot = endSlotFor(0);
  dir.currentSlot = firstRecordSlot();
  dir.windowNext = windowNextOf(topWindowFirst());
  dir.modified = false;
}

void useSampleEntry(DirectoryBuffer &dir) {
  clearDirectory(dir);
  // One record in slot 4 and three margin slots after it put endSlot at 7.
  dir.endSlot = endSlotFor(1);
  storeRecord(dir, firstRecordSlot(), SAMPLE_ENTRY);
}

int recordCount(const DirectoryBuffer &dir) {
  return recordCountFor(dir.endSlot);
}

std::string_view recordText(const DirectoryBuffer &dir, int slot) {
  // The view returned here is of a constant, so it outlives the buffer.
  if (slot < 0 || slot >= SLOT_COUNT)
    return BLANK_ENTRY;
  return {dir.slots.data() + static_cast<std::size_t>(slot) * ENTRY_LENGTH, ENTRY_LENGTH};
}

void storeRecord(DirectoryBuffer &dir, int slot, std::string_view text) {
  if (slot < 0 || slot >= SLOT_COUNT)
    return;
  char *out = slotData(dir, slot);
  std::size_t n = std::min<std::size_t>(text.size(), ENTRY_LENGTH);
  std::copy_n(text.begin(), n, out);
  std::fill(out + n, out + ENTRY_LENGTH, ' ');
}

void insertBlankRecord(DirectoryBuffer &dir) {
  if (dir.endSlot >= MAX_END_SLOT)
    return;
  // The count uses endSlot as it was before the insertion, so the increment has to follow.
  console::openGap(blockFrom(dir, dir.currentSlot), ENTRY_LENGTH, dir.endSlot - dir.currentSlot);
  dir.endSlot += 1;
  // Padding turns the single blank into 74, overwriting whatever the gap still held.
  storeRecord(dir, dir.currentSlot, " ");
}

void deleteCurrentRecord(DirectoryBuffer &dir) {
  // Asked before endSlot shrinks. With three records endSlot is 9 and the last slot 6; deleting
  // that one gives 8 and moves the highlight to 5.
  bool wasLast = dir.currentSlot == lastRecordSlot(dir.endSlot);
  console::closeGap(blockFrom(dir, dir.currentSlot), ENTRY_LENGTH, dir.endSlot - dir.currentSlot);
  dir.endSlot -= 1;
  if (wasLast)
    dir.currentSlot -= 1;
  dir.modified = true;
}

} // namespace dialer
