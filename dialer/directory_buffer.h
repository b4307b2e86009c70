#pragma once
#include "dialer/layout.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace dialer {

// The open telephone directory: 807 slots of 74 characters. Records occupy
// slots 4 to endSlot - 3; slots 1-3 and the three after the last record are
// blank margins so the first and last record can sit on the window's middle
// row (firstRecordSlot and lastRecordSlot in dialer/layout.h). Slot 0 is never
// part of the directory.
inline constexpr int ENTRY_LENGTH = 74;
inline constexpr int SLOT_COUNT = 807;
inline constexpr int MAX_END_SLOT = 806;
inline constexpr int MAX_RECORDS = recordCountFor(MAX_END_SLOT);

// Columns (1-based) of a record.
inline constexpr int NAME_COLUMN = 7;

inline constexpr std::string_view SAMPLE_ENTRY =
    "VX    Veltrix Corporation        Tech Support               1-555-555-0199";
static_assert(SAMPLE_ENTRY.size() == ENTRY_LENGTH);

struct DirectoryBuffer {
  std::vector<char> slots = std::vector<char>(SLOT_COUNT * ENTRY_LENGTH, '\0');
  int endSlot = endSlotFor(0);
  int currentSlot = firstRecordSlot();
  int windowNext = windowNextOf(topWindowFirst());
  bool modified = false;
};

// All slots NUL again, no records.
void clearDirectory(DirectoryBuffer &dir);

// The buffer of a missing file: the sample record alone.
void useSampleEntry(DirectoryBuffer &dir);

int recordCount(const DirectoryBuffer &dir);

// The 74 characters of a slot (NULs included); slots outside 0..806 read blank.
std::string_view recordText(const DirectoryBuffer &dir, int slot);

// Stores text left-aligned: cut to 74 characters or padded with blanks.
void storeRecord(DirectoryBuffer &dir, int slot, std::string_view text);

// Opens a blank record at currentSlot (the caller checks endSlot < 806).
void insertBlankRecord(DirectoryBuffer &dir);

// The record editor's sort key: the first 20 characters of the name, as
// unsigned bytes.
inline constexpr int SORT_KEY_OFFSET = NAME_COLUMN - 1;
inline constexpr int SORT_KEY_LENGTH = 20;

// Removes the record at currentSlot; the last record's removal moves the
// highlight to the new last record.
void deleteCurrentRecord(DirectoryBuffer &dir);

} // namespace dialer
