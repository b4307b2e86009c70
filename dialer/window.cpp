/*
 * Translates the window's slot numbers into 0-based record indexes and passes the work on to the
 * directory functions. It adds what those do not know: the current slot, the next window's start
 * and whether anything was changed. Deleting sets `modified` itself, while inserting and storing
 * leave that to the caller.
 */
#include "dialer/window.h"

#include <algorithm>

namespace dialer {
namespace {

int indexOf(int slot) {
  // Slot 4 is record 0, and slot 803 is record 799.
  return slot - firstRecordSlot();
}

// What the slots outside the records read: margins of NULs.
constexpr char NUL_ENTRY[directory::ENTRY_LENGTH] = {};

} // namespace

int endSlotOf(const DirectoryBuffer &dir) {
  return endSlotFor(dir.records.count);
}

int recordCount(const DirectoryBuffer &dir) {
  return dir.records.count;
}

void clearDirectory(DirectoryBuffer &dir) {
  directory::clearDirectory(dir.records);
  dir.currentSlot = firstRecordSlot();
  dir.windowNext = windowNextOf(topWindowFirst());
  dir.modified = false;
}

void useSampleEntry(DirectoryBuffer &dir) {
  clearDirectory(dir);
  directory::useSampleEntry(dir.records);
}

directory::DirectoryLoad loadDirectory(DirectoryBuffer &dir, const std::string &path) {
  clearDirectory(dir);
  return directory::loadDirectory(dir.records, path);
}

std::string_view recordText(const DirectoryBuffer &dir, int slot) {
  int index = indexOf(slot);
  // Slots 0 to 3 and 804 to 806 are margins and read as NULs. Slots outside that range fall
  // through to recordAt, which gives blanks for an index it does not hold.
  if (slot >= 0 && slot < SLOT_COUNT && (index < 0 || index >= directory::MAX_RECORDS))
    return {NUL_ENTRY, directory::ENTRY_LENGTH};
  return directory::recordAt(dir.records, index);
}

void storeRecord(DirectoryBuffer &dir, int slot, std::string_view text) {
  directory::storeRecord(dir.records, indexOf(slot), text);
}

void insertBlankRecord(DirectoryBuffer &dir) {
  directory::insertBlankRecord(dir.records, indexOf(dir.currentSlot));
}

void deleteCurrentRecord(DirectoryBuffer &dir) {
  int index = indexOf(dir.currentSlot);
  if (index < 0 || index >= dir.records.count)
    return;
  // Worked out before the removal, which lowers the count. In other cases the next record moves up
  // into the current slot.
  bool wasLast = index == dir.records.count - 1;
  directory::removeRecord(dir.records, index);
  if (wasLast)
    dir.currentSlot -= 1;
  dir.modified = true;
}

} // namespace dialer
