#pragma once
#include <cstdint>
#include <span>

// Moves and sorts of fixed-length records inside one block.
namespace directory {

// Sorts `count` records of recordSize bytes on the keyLength bytes at
// keyOffset, compared as unsigned bytes.
void sortRecords(std::span<std::uint8_t> block, int count, bool descending, int recordSize,
                 int keyOffset, int keyLength);

// Moves `count` records starting at block[0] one record up; block must hold
// count + 1 records. The first record's bytes stay.
void openGap(std::span<std::uint8_t> block, int recordSize, int count);

// Moves the `count` records after block[0] one record down over it; the last
// record of the range keeps its bytes.
void closeGap(std::span<std::uint8_t> block, int recordSize, int count);

} // namespace directory
