#include "console/records.h"

#include <algorithm>
#include <cstring>

namespace console {
namespace {

// Key types of sortRecords beyond the size codes.
constexpr int KEY_INT64 = -5;
constexpr int MAX_SORT_COUNT = 32767;

int keyBytes(int keyType) {
  if (keyType >= 1)
    return keyType;
  switch (keyType) {
  case SIZE_INT16:
    return 2;
  case SIZE_INT32:
  case SIZE_FLOAT:
    return 4;
  case SIZE_DOUBLE:
  case KEY_INT64:
    return 8;
  default:
    return 0;
  }
}

template <typename T> T load(const std::uint8_t *p) {
  T value;
  std::memcpy(&value, p, sizeof value);
  return value;
}

template <typename T> int compareAs(const std::uint8_t *a, const std::uint8_t *b) {
  T x = load<T>(a);
  T y = load<T>(b);
  return x < y ? -1 : (y < x ? 1 : 0); // unordered floats compare equal
}

struct RecordTable {
  std::uint8_t *base;
  std::size_t size;
  std::size_t keyOffset;
  int keyType;
  bool descending;

  std::uint8_t *record(long index) const { return base + static_cast<std::size_t>(index) * size; }

  int compareKeys(long a, long b) const {
    const std::uint8_t *ka = record(a) + keyOffset;
    const std::uint8_t *kb = record(b) + keyOffset;
    switch (keyType) {
    case SIZE_INT16:
      return compareAs<std::int16_t>(ka, kb);
    case SIZE_INT32:
      return compareAs<std::int32_t>(ka, kb);
    case SIZE_FLOAT:
      return compareAs<float>(ka, kb);
    case SIZE_DOUBLE:
      return compareAs<double>(ka, kb);
    case KEY_INT64:
      return compareAs<std::int64_t>(ka, kb);
    default:
      return std::memcmp(ka, kb, static_cast<std::size_t>(keyType)); // unsigned bytes
    }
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

int recordBytes(int sizeOrCode) {
  if (sizeOrCode > 0)
    return sizeOrCode;
  return sizeOrCode == KEY_INT64 ? 0 : keyBytes(sizeOrCode);
}

// Tables that do not fit the block, or keys that do not fit the record, are
// left untouched rather than read past the block.
void sortRecords(std::span<std::uint8_t> block, int count, bool descending, int recordSize,
                 int keyOffset, int keyType) {
  if (count <= 1 || count > MAX_SORT_COUNT)
    return;
  auto size = static_cast<std::size_t>(recordBytes(recordSize));
  int keyLength = keyBytes(keyType);
  if (keyLength == 0 || keyOffset < 0 || !fits(block, size, count) ||
      static_cast<std::size_t>(keyOffset) + static_cast<std::size_t>(keyLength) > size)
    return;
  RecordTable table{block.data(), size, static_cast<std::size_t>(keyOffset), keyType, descending};
  table.sort(0, count - 1);
}

void openGap(std::span<std::uint8_t> block, int recordSize, int count) {
  auto size = static_cast<std::size_t>(recordBytes(recordSize));
  if (count <= 0 || !fits(block, size, static_cast<long>(count) + 1))
    return;
  std::memmove(block.data() + size, block.data(), size * static_cast<std::size_t>(count));
}

void closeGap(std::span<std::uint8_t> block, int recordSize, int count) {
  auto size = static_cast<std::size_t>(recordBytes(recordSize));
  if (count <= 0 || !fits(block, size, static_cast<long>(count) + 1))
    return;
  std::memmove(block.data(), block.data() + size, size * static_cast<std::size_t>(count));
}

} // namespace console
