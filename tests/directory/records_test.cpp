#include "directory/records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace {

// Records of `size` bytes built from texts (cut or blank-padded).
std::vector<std::uint8_t> textTable(const std::vector<std::string> &texts, std::size_t size) {
  std::vector<std::uint8_t> block;
  for (const std::string &t : texts) {
    std::string record = t.substr(0, size);
    record.resize(size, ' ');
    block.insert(block.end(), record.begin(), record.end());
  }
  return block;
}

std::vector<std::string> records(const std::vector<std::uint8_t> &block, std::size_t size) {
  std::vector<std::string> out;
  for (std::size_t k = 0; k + size <= block.size(); k += size)
    out.emplace_back(block.begin() + static_cast<long>(k),
                     block.begin() + static_cast<long>(k + size));
  return out;
}

TEST(SortRecords, TextKeysAscendingPutUpperCaseBeforeLowerCase) {
  // The dialer's layout: 74-byte lines, the name in the 20 bytes at offset 6.
  auto line = [](const std::string &initials, const std::string &name) {
    std::string l = initials;
    l.resize(6, ' ');
    l += name;
    l.resize(74, '.');
    return l;
  };
  std::vector<std::string> lines = {line("ZZ", "apple"), line("AA", "Zebra"), line("MM", "banana"),
                                    line("BB", "Apple"),
                                    line("CC", "\xC4"
                                               "bove")};
  auto block = textTable(lines, 74);
  directory::sortRecords(block, 5, false, 74, 6, 20);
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
    directory::sortRecords(block, static_cast<int>(c.in.size()), false, 2, 0, 1);
    EXPECT_EQ(records(block, 2), c.out);
  }
}

TEST(SortRecords, DescendingTextKeys) {
  auto block = textTable({"bb", "ab", "ba", "aa"}, 2);
  directory::sortRecords(block, 4, true, 2, 0, 2);
  EXPECT_EQ(records(block, 2), (std::vector<std::string>{"bb", "ba", "ab", "aa"}));
}

TEST(SortRecords, ManyRecordsWithRepeatsEndSortedAndNoneLost) {
  std::mt19937 random(7);
  std::vector<std::string> texts;
  for (int k = 0; k < 3000; ++k)
    texts.push_back(std::string(1, static_cast<char>('a' + random() % 5)) + std::to_string(k));
  auto block = textTable(texts, 6);
  directory::sortRecords(block, 3000, false, 6, 0, 1);
  auto sorted = records(block, 6);
  EXPECT_TRUE(
      std::is_sorted(sorted.begin(), sorted.end(),
                     [](const std::string &a, const std::string &b) { return a[0] < b[0]; }));
  auto original = records(textTable(texts, 6), 6);
  std::sort(sorted.begin(), sorted.end());
  std::sort(original.begin(), original.end());
  EXPECT_EQ(sorted, original);
}

TEST(SortRecords, LargestTableInOrderAndReversed) {
  // Two-byte keys, high byte first, so byte order is number order.
  constexpr int COUNT = 32767;
  auto keyAt = [](const std::vector<std::uint8_t> &block, int k) {
    auto at = static_cast<std::size_t>(k) * 2;
    return block[at] * 256 + block[at + 1];
  };
  std::vector<std::uint8_t> block(COUNT * 2);
  for (int k = 0; k < COUNT; ++k) {
    int v = COUNT - k;
    block[static_cast<std::size_t>(k) * 2] = static_cast<std::uint8_t>(v >> 8);
    block[static_cast<std::size_t>(k) * 2 + 1] = static_cast<std::uint8_t>(v & 0xFF);
  }
  directory::sortRecords(block, COUNT, false, 2, 0, 2);
  for (int k = 0; k < COUNT; ++k)
    ASSERT_EQ(keyAt(block, k), k + 1);
  directory::sortRecords(block, COUNT, true, 2, 0, 2);
  EXPECT_EQ(keyAt(block, 0), COUNT);
}

TEST(SortRecords, CountsOutsideTwoTo32767AndMisfitKeysDoNothing) {
  auto block = textTable({"c", "b", "a"}, 1);
  auto before = block;
  directory::sortRecords(block, 0, false, 1, 0, 1);
  directory::sortRecords(block, 1, false, 1, 0, 1);
  directory::sortRecords(block, -3, false, 1, 0, 1);
  directory::sortRecords(block, 4, false, 1, 0, 1);  // more records than the block holds
  directory::sortRecords(block, 3, false, 1, 1, 1);  // key past the record
  directory::sortRecords(block, 3, false, 1, 0, 0);  // no key
  directory::sortRecords(block, 3, false, -9, 0, 1); // no record size
  EXPECT_EQ(block, before);

  std::vector<std::uint8_t> big(32768);
  for (std::size_t k = 0; k < big.size(); ++k)
    big[k] = static_cast<std::uint8_t>(255 - k % 256);
  auto bigBefore = big;
  directory::sortRecords(big, 32768, false, 1, 0, 1);
  EXPECT_EQ(big, bigBefore);
}

TEST(Gaps, OpenGapMovesRecordsUpAndKeepsTheFirst) {
  auto block = textTable({"AAA", "BBB", "CCC", "xxx"}, 3);
  directory::openGap(block, 3, 0);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "BBB", "CCC", "xxx"}));
  directory::openGap(block, 3, 3);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "AAA", "BBB", "CCC"}));
  directory::openGap(std::span(block).subspan(3), 3, 1);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "AAA", "AAA", "CCC"}));
}

TEST(Gaps, CloseGapMovesRecordsDownAndKeepsTheLastSlot) {
  auto block = textTable({"AAA", "BBB", "CCC", "DDD"}, 3);
  directory::closeGap(block, 3, 0);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "BBB", "CCC", "DDD"}));
  // The next-to-last record with count 1: the last moves down, its slot stays.
  directory::closeGap(std::span(block).subspan(6), 3, 1);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"AAA", "BBB", "DDD", "DDD"}));
  directory::closeGap(block, 3, 3);
  EXPECT_EQ(records(block, 3), (std::vector<std::string>{"BBB", "DDD", "DDD", "DDD"}));
}

TEST(Gaps, MovesThatDoNotFitTheBlockOrHaveNoSizeDoNothing) {
  auto block = textTable({"AA", "BB", "CC"}, 2);
  auto before = block;
  directory::openGap(block, 2, 3);
  directory::closeGap(block, 2, 3);
  directory::openGap(block, -7, 1);
  directory::closeGap(block, 0, 1);
  directory::openGap(block, 2, -1);
  EXPECT_EQ(block, before);
}

} // namespace
