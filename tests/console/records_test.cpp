/*
 * Checks sortRecords, openGap, closeGap and recordBytes on flat byte blocks of fixed-size records.
 * The text tests build a block with textTable, work on it in place and cut it apart again with
 * records to compare it slot by slot; the numeric tests copy their keys in and out with memcpy. A
 * positive size or key type is a length in bytes, a negative one names a number type. Calls whose
 * arguments do not fit the block must leave it byte for byte as it was.
 */
#include "console/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// Records of `size` bytes built from texts (cut or blank-padded).
std::vector<std::uint8_t> textTable(const std::vector<std::string> &texts, std::size_t size) {
  std::vector<std::uint8_t> block;
  for (const std::string &t : texts) {
    // Both steps together make the record exactly size bytes, so record k begins at k * size.
    std::string record = t.substr(0, size);
    record.resize(size, ' ');
    block.insert(block.end(), record.begin(), record.end());
  }
  return block;
}

std::vector<std::string> records(const std::vector<std::uint8_t> &block, std::size_t size) {
  std::vector<std::string> out;
  // Bytes after the last whole record are dropped. The size must be above 0, or k would not
  // advance.
  for (std::size_t k = 0; k + size <= block.size(); k += size)
    out.emplace_back(block.begin() + static_cast<long>(k),
                     block.begin() + static_cast<long>(k + size));
  return out;
}

TEST(Records, SizeCodes) {
  EXPECT_EQ(console::recordBytes(74), 74);
  EXPECT_EQ(console::recordBytes(console::SIZE_INT16), 2);
  EXPECT_EQ(console::recordBytes(console::SIZE_INT32), 4);
  EXPECT_EQ(console::recordBytes(console::SIZE_FLOAT), 4);
  EXPECT_EQ(console::recordBytes(console::SIZE_DOUBLE), 8);
  // As a size, -5 is no code and gives 0, while as a key type it is the 64-bit integer: the two
  // sets of codes differ.
  EXPECT_EQ(console::recordBytes(-5), 0);
  EXPECT_EQ(console::recordBytes(0), 0);
}

TEST(SortRecords, TextKeysAscendingPutUpperCaseBeforeLowerCase) {
  // The dialer's layout: 74-byte lines, the name in the 20 bytes at offset 6.
  auto line = [](const std::string &initials, const std::string &name) {
    std::string l = initials;
    // Padding the initials to 6 puts the name at offset 6; dots then fill the line to 74, so the
    // 20 key bytes of "apple" are the word and 15 dots.
    l.resize(6, ' ');
    l += name;
    l.resize(74, '.');
    return l;
  };
  // The last literal is split after \xC4 because b is a hex digit and would be read as part of the
  // escape.
  std::vector<std::string> lines = {line("ZZ", "apple"), line("AA", "Zebra"), line("MM", "banana"),
                                    line("BB", "Apple"),
                                    line("CC", "\xC4"
                                               "bove")};
  auto block = textTable(lines, 74);
  console::sortRecords(block, 5, false, 74, 6, 20);
  std::vector<std::string> expected = {lines[3], lines[1], lines[0], lines[2], lines[4]};
  EXPECT_EQ(records(block, 74), expected); // byte 0xC4 sorts after letters (unsigned)
}

// Equal keys end in the order the partition steps give, worked by hand:
// b1 a2 b3 a4: pivot a2; swap 0,3 -> a4 a2 b3 b1; then (2,3) with pivot b3
// at 2 swaps it to 3 -> a4 a2 b1 b3.
// a1 b2 a3 a4: pivot b2 at 1 is swapped to 3 and followed there -> a1 a4 a3 b2,
// stops with i=3, j=2; then (0,2) with pivot a4 swaps 0,2 -> a3 a4 a1 b2.
TEST(SortRecords, EqualKeysEndInTheOrderThePartitionGives) {
  struct Case {
    std::vector<std::string> in, out;
  };
  const Case cases[] = {
      {{"b1", "a2", "b3", "a4"}, {"a4", "a2", "b1", "b3"}},
      {{"a1", "b2", "a3", "a4"}, {"a3", "a4", "a1", "b2"}},
  };
  for (const Case &c : cases) {
    auto block = textTable(c.in, 2);
    // The key is the letter alone (offset 0, one byte); the digit shows which of the equal records
    // landed where. The expected order is exact, so a sort that ordered ties otherwise would fail
    // here.
    console::sortRecords(block, static_cast<int>(c.in.size()), false, 2, 0, 1);
    EXPECT_EQ(records(block, 2), c.out);
  }
}

TEST(SortRecords, DescendingTextKeys) {
  auto block = textTable({"bb", "ab", "ba", "aa"}, 2);
  console::sortRecords(block, 4, true, 2, 0, 2);
  EXPECT_EQ(records(block, 2), (std::vector<std::string>{"bb", "ba", "ab", "aa"}));
}

// Records of a tag byte and a numeric key at offset 1, sorted on the key;
// the tags show that whole records moved.
template <typename T> void checkNumericSort(int keyType, std::vector<T> keys, bool descending) {
  // The key follows one tag byte and can be unaligned, which is why it is written and read with
  // memcpy.
  constexpr std::size_t SIZE = 1 + sizeof(T);
  std::vector<std::uint8_t> block(keys.size() * SIZE);
  for (std::size_t k = 0; k < keys.size(); ++k) {
    block[k * SIZE] = static_cast<std::uint8_t>('A' + k);
    std::memcpy(&block[k * SIZE + 1], &keys[k], sizeof(T));
  }
  console::sortRecords(block, static_cast<int>(keys.size()), descending, SIZE, 1, keyType);

  std::vector<std::pair<T, std::uint8_t>> expected;
  for (std::size_t k = 0; k < keys.size(); ++k)
    expected.emplace_back(keys[k], static_cast<std::uint8_t>('A' + k));
  // Only the key is compared, and std::sort does not keep ties in order, so the keys passed in
  // must all differ for the tag check to hold.
  std::sort(expected.begin(), expected.end(), [descending](const auto &a, const auto &b) {
    return descending ? b.first < a.first : a.first < b.first;
  });
  for (std::size_t k = 0; k < keys.size(); ++k) {
    T got;
    std::memcpy(&got, &block[k * SIZE + 1], sizeof(T));
    EXPECT_EQ(got, expected[k].first) << "key type " << keyType << " slot " << k;
    EXPECT_EQ(block[k * SIZE], expected[k].second) << "key type " << keyType << " slot " << k;
  }
}

TEST(SortRecords, NumericKeyTypes) {
  for (bool descending : {false, true}) {
    // The extremes matter: 32767 minus -32768 does not fit 16 bits, so an order taken from a
    // 16-bit difference would come out wrong.
    checkNumericSort<std::int16_t>(-1, {300, -5, 0, -300, 7, 32767, -32768}, descending);
    checkNumericSort<std::int32_t>(-2, {70000, -1, 2000000000, -2000000000, 3}, descending);
    checkNumericSort<float>(-3, {-1.5f, 2.25f, -10.0f, 0.0f, 1e30f, -0.25f}, descending);
    checkNumericSort<double>(-4, {-1e-300, 3.5, -7.25, 1e300, 0.5}, descending);
    // The low 32 bits of 1LL << 40 are 0, so a compare of that half alone would put it before 5.
    checkNumericSort<std::int64_t>(-5, {INT64_MIN, 5, -5, INT64_MAX, 1LL << 40}, descending);
  }
}

TEST(SortRecords, ManyRecordsWithRepeatsEndSortedAndNoneLost) {
  std::mt19937 random(7);
  std::vector<std::string> texts;
  // Five letters over 3000 records give long runs of equal keys, and the number makes each text
  // unique. The longest, such as "e2999", has five characters, so size 6 cuts nothing.
  for (int k = 0; k < 3000; ++k)
    texts.push_back(std::string(1, static_cast<char>('a' + random() % 5)) + std::to_string(k));
  auto block = textTable(texts, 6);
  console::sortRecords(block, 3000, false, 6, 0, 1);
  auto sorted = records(block, 6);
  EXPECT_TRUE(
      std::is_sorted(sorted.begin(), sorted.end(),
                     [](const std::string &a, const std::string &b) { return a[0] < b[0]; }));
  auto original = records(textTable(texts, 6), 6);
  // Sorting whole records on both sides removes the tie order, so equality means the same records,
  // none lost or doubled.
  std::sort(sorted.begin(), sorted.end());
  std::sort(original.begin(), original.end());
  EXPECT_EQ(sorted, original);
}

TEST(SortRecords, LargestTableInOrderAndReversed) {
  constexpr int COUNT = 32767;
  std::vector<std::uint8_t> block(COUNT * 2);
  // Values run from 32767 down to 1, so the ascending sort starts from the reverse order and must
  // leave k + 1 in slot k.
  for (int k = 0; k < COUNT; ++k) {
    auto v = static_cast<std::int16_t>(COUNT - k);
    std::memcpy(&block[static_cast<std::size_t>(k) * 2], &v, 2);
  }
  console::sortRecords(block, COUNT, false, console::SIZE_INT16, 0, -1);
  for (int k = 0; k < COUNT; ++k) {
    std::int16_t v;
    std::memcpy(&v, &block[static_cast<std::size_t>(k) * 2], 2);
    ASSERT_EQ(v, k + 1);
  }
  console::sortRecords(block, COUNT, true, console::SIZE_INT16, 0, -1);
  std::int16_t first;
  std::memcpy(&first, block.data(), 2);
  EXPECT_EQ(first, COUNT);
}

TEST(SortRecords, CountsOutsideTwoTo32767AndMisfitKeysDoNothing) {
  auto block = textTable({"c", "b", "a"}, 1);
  auto before = block;
  console::sortRecords(block, 0, false, 1, 0, 1);
  console::sortRecords(block, 1, false, 1, 0, 1);
  console::sortRecords(block, -3, false, 1, 0, 1);
  console::sortRecords(block, 4, false, 1, 0, 1);  // more records than the block holds
  console::sortRecords(block, 3, false, 1, 1, 1);  // key past the record
  console::sortRecords(block, 3, false, 1, 0, 0);  // no such key type
  console::sortRecords(block, 3, false, -9, 0, 1); // record size 0
  EXPECT_EQ(block, before);

  // This block does hold all 32768 records, so the count limit alone makes the call do nothing.
  std::vector<std::uint8_t> big(32768);
  for (std::size_t k = 0; k < big.size(); ++k)
    big[k] = static_cast<std::uint8_t>(255 - k % 256);
  auto bigBefore = big;
  console::sortRecords(big, 32768, false, 1, 0, 1);
  EXPECT_EQ(big, bigBefore);
}

TEST(Gaps, OpenGapMovesRecordsUpAndKeepsTheFirst) {
  auto block = textTable({"AAA", "BBB", "CCC", "xxx"}, 3);
  console::openGap(block, 3, 0);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "BBB", "CCC", "xxx"}));
  // Slots 0 to 2 move to 1 to 3 and "xxx" is overwritten. Source and target overlap: a plain copy
  // from the front would spread "AAA" over every slot.
  console::openGap(block, 3, 3);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "AAA", "BBB", "CCC"}));
  console::openGap(std::span(block).subspan(3), 3, 1);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "AAA", "AAA", "CCC"}));
}

TEST(Gaps, CloseGapMovesRecordsDownAndKeepsTheLastSlot) {
  auto block = textTable({"AAA", "BBB", "CCC", "DDD"}, 3);
  console::closeGap(block, 3, 0);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "BBB", "CCC", "DDD"}));
  // The next-to-last record with count 1: the last moves down, its slot stays.
  console::closeGap(std::span(block).subspan(6), 3, 1);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "BBB", "DDD", "DDD"}));
  console::closeGap(block, 3, 3);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"BBB", "DDD", "DDD", "DDD"}));
}

TEST(Gaps, MovesThatDoNotFitTheBlockOrHaveNoSizeDoNothing) {
  auto block = textTable({"AA", "BB", "CC"}, 2);
  auto before = block;
  // Moving 3 records takes 4 slots, and the block has 3.
  console::openGap(block, 2, 3);
  console::closeGap(block, 2, 3);
  console::openGap(block, -7, 1);
  console::closeGap(block, 0, 1);
  console::openGap(block, 2, -1);
  EXPECT_EQ(block, before);
  // The size codes hold here as well: SIZE_INT16 is 2 bytes, so "AA" is copied over "BB".
  console::openGap(block, console::SIZE_INT16, 1);
  EXPECT_EQ(records(block, 2), (std::vector<std::string>{"AA", "AA", "CC"}));
}

} // namespace
