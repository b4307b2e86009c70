#pragma once
// What a program writes to the terminal for a key: sent, given time to answer,
// counted.
#include "tests/pty_harness/harness.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace bench {

// The bytes written in answer to one key.
inline std::size_t bytesFor(e2e::PtyProgram &p, const std::string &key,
                            std::chrono::milliseconds answerTime = std::chrono::milliseconds(120)) {
  std::size_t before = e2e::output(p).size();
  e2e::sendKeys(p, key);
  e2e::pumpFor(p, answerTime);
  return e2e::output(p).size() - before;
}

struct KeyBytes {
  double mean = 0;
  std::size_t most = 0;
};

// The same key `repeats` times: the mean and the most bytes one answer took.
inline KeyBytes keyBytes(e2e::PtyProgram &p, const std::string &key, int repeats) {
  KeyBytes result;
  std::size_t total = 0;
  for (int i = 0; i < repeats; ++i) {
    std::size_t spent = bytesFor(p, key);
    total += spent;
    result.most = std::max(result.most, spent);
  }
  result.mean = static_cast<double>(total) / repeats;
  return result;
}

} // namespace bench

namespace bench {

// Every cell of the screen as the terminal shows it.
inline std::vector<e2e::ScreenCell> screenCells(const e2e::PtyProgram &p) {
  std::vector<e2e::ScreenCell> cells;
  for (int row = 0; row < e2e::rows(p); ++row)
    for (int col = 0; col < e2e::cols(p); ++col)
      cells.push_back(e2e::cellAt(p, row, col));
  return cells;
}

inline bool sameCell(const e2e::ScreenCell &a, const e2e::ScreenCell &b) {
  return a.text == b.text && a.fg == b.fg && a.bg == b.bg && a.fgRgb == b.fgRgb &&
         a.bgRgb == b.bgRgb && a.bold == b.bold && a.underline == b.underline &&
         a.blink == b.blink && a.reverse == b.reverse;
}

// The UTF-8 bytes of the glyphs in the cells that differ: the least any
// terminal stream could send for the change.
inline std::size_t changedGlyphBytes(const std::vector<e2e::ScreenCell> &before,
                                     const std::vector<e2e::ScreenCell> &after) {
  std::size_t bytes = 0;
  for (std::size_t k = 0; k < before.size() && k < after.size(); ++k)
    if (!sameCell(before[k], after[k]))
      bytes += after[k].text.size();
  return bytes;
}

// A floor under any stream for the change, colours left out: the changed
// glyphs, each gap between them on a row moved over (CSI n C) or rewritten,
// whichever is shorter, and for each row a line feed with a move to its
// first change. A writer near it wastes nothing; above 1.5 times the glyphs
// it is the screen's own pattern of changes.
inline std::size_t fewestBytes(const std::vector<e2e::ScreenCell> &before,
                               const std::vector<e2e::ScreenCell> &after, int columns) {
  auto moveRight = [](int n) { return n == 1 ? 3 : 3 + std::to_string(n).size(); };
  std::size_t bytes = 0;
  for (std::size_t rowStart = 0; rowStart + static_cast<std::size_t>(columns) <= after.size();
       rowStart += static_cast<std::size_t>(columns)) {
    int last = -1;
    std::size_t gapGlyphs = 0;
    for (int col = 0; col < columns; ++col) {
      std::size_t k = rowStart + static_cast<std::size_t>(col);
      if (sameCell(before[k], after[k])) {
        gapGlyphs += after[k].text.size();
        continue;
      }
      if (last < 0)
        bytes += 1 + (col == 0 ? 1 : std::min<std::size_t>(moveRight(col) + 1, 7));
      else if (col > last + 1)
        bytes += std::min<std::size_t>(gapGlyphs, moveRight(col - last - 1));
      bytes += after[k].text.size();
      last = col;
      gapGlyphs = 0;
    }
  }
  return bytes;
}

struct KeyCost {
  double bytes = 0;      // mean written per key
  double glyphBytes = 0; // mean glyph bytes of the cells each key changed
  double worstRatio = 0; // the largest bytes / glyph bytes of one key
  double floorBytes = 0; // mean of fewestBytes()
};

// The same key `repeats` times: what was written against what changed.
inline KeyCost keyCost(e2e::PtyProgram &p, const std::string &key, int repeats) {
  KeyCost cost;
  std::size_t total = 0, glyphs = 0;
  for (int i = 0; i < repeats; ++i) {
    std::vector<e2e::ScreenCell> before = screenCells(p);
    std::size_t spent = bytesFor(p, key);
    std::vector<e2e::ScreenCell> after = screenCells(p);
    std::size_t changed = changedGlyphBytes(before, after);
    cost.floorBytes += static_cast<double>(fewestBytes(before, after, e2e::cols(p))) / repeats;
    total += spent;
    glyphs += changed;
    if (changed > 0)
      cost.worstRatio =
          std::max(cost.worstRatio, static_cast<double>(spent) / static_cast<double>(changed));
  }
  cost.bytes = static_cast<double>(total) / repeats;
  cost.glyphBytes = static_cast<double>(glyphs) / repeats;
  return cost;
}

} // namespace bench
