#include "directory/records.h"

#include <algorithm>
#include <cstring>

namespace directory {
namespace {

constexpr int MAX_SORT_COUNT = 32767;

struct RecordTable {
  std::uint8_t *base;
  std::size_t size;
  std::size_t keyOffset;
  std::size_t keyLength;
  bool descending;

  std::uint8_t *record(long index) const { return base + static_cast<std::size_t>(index) * size; }

  int compareKeys(long a, long b) const {
    return std::memcmp(record(a) + keyOffset, record(b) + keyOffset, keyLength); // unsigned bytes
  }

  // Record a sorts before record b in the requested direction.
  bool before(long a, long b) const {
    int c = compareKeys(a, b);
    return descending ? c > 0 : c < 0;
  }

  void swapRecords(long a, long b) const {
    std::swap_ranges(record(a), record(a) + size, record(b));
  }

  // Quicksort with the middle record as pivot, compared in place; when a swap
  // moves the pivot record, its index follows it. The two parts left after a
  // pass do not overlap, so sorting the smaller one first and looping on the
  // larger gives the same result with a shallow stack.
  void sort(long lo, long hi) const {
    while (lo < hi) {
      long i = lo;
      long j = hi;
      long p = (lo + hi) / 2;
      for (;;) {
        while (before(i, p) && i < hi)
          ++i;
        while (before(p, j) && j > lo)
          --j;
        if (i > j)
          break;
        if (i < j) {
          if (i == p)
            p = j;
          else if (j == p)
            p = i;
          swapRecords(i, j);
        }
        ++i;
        --j;
        if (i > j)
          break;
      }
      bool leftPart = lo < j;
      bool rightPart = i < hi;
      if (leftPart && rightPart && j - lo < hi - i) {
        sort(lo, j);
        lo = i;
      } else if (leftPart && rightPart) {
        sort(i, hi);
        hi = j;
      } else if (leftPart) {
        hi = j;
      } else if (rightPart) {
        lo = i;
      } else {
        return;
      }
    }
  }
};

// The block holds `records` records of `size` bytes.
bool fits(std::span<std::uint8_t> block, std::size_t size, long records) {
  return records >= 0 && size > 0 && block.size() / size >= static_cast<std::size_t>(records);
}

} // namespace

// Tables that do not fit the block, or keys that do not fit the record, are
// left untouched rather than read past the block.
void sortRecords(std::span<std::uint8_t> block, int count, bool descending, int recordSize,
                 int keyOffset, int keyLength) {
  if (count <= 1 || count > MAX_SORT_COUNT || recordSize <= 0 || keyLength <= 0 || keyOffset < 0 ||
      keyOffset > recordSize - keyLength)
    return;
  auto size = static_cast<std::size_t>(recordSize);
  if (!fits(block, size, count))
    return;
  RecordTable table{block.data(), size, static_cast<std::size_t>(keyOffset),
                    static_cast<std::size_t>(keyLength), descending};
  table.sort(0, count - 1);
}

void openGap(std::span<std::uint8_t> block, int recordSize, int count) {
  auto size = static_cast<std::size_t>(std::max(recordSize, 0));
  if (count <= 0 || !fits(block, size, static_cast<long>(count) + 1))
    return;
  std::memmove(block.data() + size, block.data(), size * static_cast<std::size_t>(count));
}

void closeGap(std::span<std::uint8_t> block, int recordSize, int count) {
  auto size = static_cast<std::size_t>(std::max(recordSize, 0));
  if (count <= 0 || !fits(block, size, static_cast<long>(count) + 1))
    return;
  std::memmove(block.data(), block.data() + size, size * static_cast<std::size_t>(count));
}

} // namespace directory
