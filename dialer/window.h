#pragma once
#include "dialer/layout.h"
#include "directory/directory_file.h"

#include <string>
#include <string_view>

// The open directory as the window sees it: slots 1 to 806 of 74
// characters, with blank margins around the records so that the first and
// the last record can sit on the window's bar.
namespace dialer {

// ---- Slots ----

// Records occupy the slots firstRecordSlot() to lastRecordSlot(endSlot), with
// as many blank slots before and after them as the window has rows above its
// bar. Slot 0 is never part of the directory.
inline constexpr int SLOT_MARGIN = ROWS_ABOVE_BAR;

constexpr int firstRecordSlot() {
  return SLOT_MARGIN + 1;
}
constexpr int lastRecordSlot(int endSlot) {
  return endSlot - SLOT_MARGIN;
}

// The endSlot of a directory of `records` records, and the other way round.
constexpr int endSlotFor(int records) {
  return records + 2 * SLOT_MARGIN;
}
constexpr int recordCountFor(int endSlot) {
  return endSlot - 2 * SLOT_MARGIN;
}

// The window's first slot that puts `slot` on the bar.
constexpr int windowFirstFor(int slot) {
  return slot - ROWS_ABOVE_BAR;
}
// The slot on the bar of the window that starts at `windowFirst`.
constexpr int barSlotOf(int windowFirst) {
  return windowFirst + ROWS_ABOVE_BAR;
}
// The first slot after that window (kept as windowNext).
constexpr int windowNextOf(int windowFirst) {
  return windowFirst + WINDOW_ROWS;
}

// The windows that show the first record and the last record on the bar.
constexpr int topWindowFirst() {
  return windowFirstFor(firstRecordSlot());
}
constexpr int bottomWindowFirst(int endSlot) {
  return windowFirstFor(lastRecordSlot(endSlot));
}

// The slot numbers the directory and its window have always used.
static_assert(topWindowFirst() == 1 && endSlotFor(0) == 6 && windowNextOf(topWindowFirst()) == 8);

// The slots a full directory uses: records in 4 to 803, margins to 806.
inline constexpr int MAX_END_SLOT = endSlotFor(directory::MAX_RECORDS);
inline constexpr int SLOT_COUNT = MAX_END_SLOT + 1;
static_assert(MAX_END_SLOT == 806);

struct DirectoryBuffer {
  directory::Directory records;
  int currentSlot = firstRecordSlot();
  int windowNext = windowNextOf(topWindowFirst());
  bool modified = false;
};

int endSlotOf(const DirectoryBuffer &dir);
int recordCount(const DirectoryBuffer &dir);

// No records, the highlight on the first record's slot, nothing changed.
void clearDirectory(DirectoryBuffer &dir);

// The buffer of a missing file: the sample record alone.
void useSampleEntry(DirectoryBuffer &dir);

// Loads the file as clearDirectory leaves the buffer; currentSlot and
// modified are left to the caller.
directory::DirectoryLoad loadDirectory(DirectoryBuffer &dir, const std::string &path);

// The 74 characters of a slot (NULs included: the margins are NULs); slots
// outside 0..806 read blank.
std::string_view recordText(const DirectoryBuffer &dir, int slot);

// Stores text left-aligned in a record's slot: cut to 74 characters or
// padded with blanks.
void storeRecord(DirectoryBuffer &dir, int slot, std::string_view text);

// Opens a blank record at currentSlot (the caller checks endSlot < 806).
void insertBlankRecord(DirectoryBuffer &dir);

// Removes the record at currentSlot; the last record's removal moves the
// highlight to the new last record.
void deleteCurrentRecord(DirectoryBuffer &dir);

} // namespace dialer
