#pragma once
#include <cstdint>
#include <span>

// Moves and sorts of fixed-length records inside one block.
namespace console {

// Record size codes (negative sizes).
enum SizeCode : int { SIZE_INT16 = -1, SIZE_INT32 = -2, SIZE_FLOAT = -3, SIZE_DOUBLE = -4 };
int recordBytes(int sizeOrCode); // other negative codes give 0

// Key types of sortRecords: n >= 1 text of n bytes (unsigned bytes); -1 int16,
// -2 int32, -3 float, -4 double, -5 int64.
void sortRecords(std::span<std::uint8_t> block, int count, bool descending, int recordSize,
                 int keyOffset, int keyType);

// Moves `count` records starting at block[0] one record up; block must hold
// count + 1 records. The first record's bytes stay.
void openGap(std::span<std::uint8_t> block, int recordSize, int count);

// Moves the `count` records after block[0] one record down over it; the last
// record of the range keeps its bytes.
void closeGap(std::span<std::uint8_t> block, int recordSize, int count);

} // namespace console
