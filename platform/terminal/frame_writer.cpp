#include "platform/terminal/frame_writer.h"

#include <algorithm>
#include <array>

namespace platform {
namespace {

constexpr std::uint8_t HIDDEN_CURSOR_BIT = 0x20;
constexpr std::size_t LONGEST_GAP = 8; // cells rewritten instead of a move
constexpr int MOST_BANDS = 3;          // scrolled in one frame

struct FrameBuilder {
  FrameState &state;
  const FrameSettings &settings;
  const TerminalSize &size;
  std::string out;

  void setLineDrawing(bool on) {
    if (state.lineDrawing && *state.lineDrawing == on)
      return;
    if (settings.glyphs.utf8 && !on) { // UTF-8 never leaves the normal set
      state.lineDrawing = false;
      return;
    }
    out += on ? settings.enterLineDrawing : settings.exitLineDrawing;
    state.lineDrawing = on;
  }

  // Bytes of one cell as it would be written right after the current one:
  // nullopt when it would need a rendition or character set change.
  std::optional<std::string> plainCell(std::uint16_t word) const {
    Pen pen = penFor(cellAttr(word), settings.depth);
    CellGlyph glyph = glyphFor(cellChar(word), settings.glyphs);
    if (!state.pen || *state.pen != pen || !state.lineDrawing ||
        *state.lineDrawing != glyph.lineDrawing)
      return std::nullopt;
    return glyph.text;
  }

  // A move that names its column (CR, CUP) sets the column of a terminal
  // that counts bytes too; a relative one keeps its drift.
  void moveTo(const TerminalPos &pos) {
    std::string move = cursorMove(state.cursor, pos);
    if (!move.empty() && (move.front() == '\r' || move.back() == 'H'))
      state.byteDrift = 0;
    out += move;
  }

  // After the glyph's bytes: where a terminal counting bytes as cells has
  // gone past the line's end it has wrapped, and a relative move from here
  // would take it to the wrong line; the next move names line and column.
  void countGlyphBytes(const TerminalPos &pos, const std::string &text) {
    state.byteDrift += static_cast<int>(text.size()) - 1;
    if (state.byteDrift > 0 && pos.column + state.byteDrift > size.columns) {
      state.cursor.reset();
      state.byteDrift = 0;
    }
  }

  void writeCell(const TerminalPos &pos, std::uint16_t word) {
    moveTo(pos);
    out += penChange(state.pen, penFor(cellAttr(word), settings.depth));
    state.pen = penFor(cellAttr(word), settings.depth);
    CellGlyph glyph = glyphFor(cellChar(word), settings.glyphs);
    setLineDrawing(glyph.lineDrawing);
    bool lastColumn = pos.column >= size.columns;
    bool guardWrap = lastColumn && settings.lastColumnWraps && pos.line >= size.lines;
    if (guardWrap)
      out += escape::autoWrapOff();
    out += glyph.text;
    if (guardWrap)
      out += escape::autoWrapOn();
    // In the last column the terminal's pending wrap leaves the position
    // uncertain; the next move is absolute.
    if (lastColumn)
      state.cursor.reset();
    else
      state.cursor = TerminalPos{pos.line, pos.column + 1};
    countGlyphBytes(pos, glyph.text);
  }

  // Rewrites shown cells between the cursor and `target` on the same line
  // when that is shorter than moving over them.
  bool bridgeGap(const TerminalPos &target, std::span<const std::uint16_t> rowWords,
                 std::span<const std::optional<std::uint16_t>> rowShown) {
    if (!state.cursor || state.cursor->line != target.line ||
        state.cursor->column >= target.column ||
        static_cast<std::size_t>(target.column - state.cursor->column) > LONGEST_GAP)
      return false;
    std::string gap;
    int drift = state.byteDrift;
    for (int col = state.cursor->column; col < target.column; ++col) {
      auto k = static_cast<std::size_t>(col - 1);
      if (!rowShown[k] || *rowShown[k] != rowWords[k])
        return false;
      std::optional<std::string> bytes = plainCell(rowWords[k]);
      if (!bytes)
        return false;
      gap += *bytes;
      drift += static_cast<int>(bytes->size()) - 1;
      if (drift > 0 && col + drift > size.columns)
        return false; // a move by number is due anyway
    }
    if (gap.size() >= cursorMove(state.cursor, target).size())
      return false;
    out += gap;
    state.cursor = TerminalPos{target.line, target.column};
    state.byteDrift = drift;
    return true;
  }

  // With bce, a run of blanks in one colour that would take more bytes to
  // write is erased: ECH in place, or EL where the run ends the row on a
  // terminal exactly as wide as the panel. The cursor stays at the run's start.
  std::optional<int> eraseBlankRun(int line, int col, std::span<const std::uint16_t> rowWords,
                                   std::span<std::optional<std::uint16_t>> rowShown) {
    if (!settings.scroll.blanksInPen || settings.depth == ColourDepth::MONO)
      return std::nullopt;
    auto first = static_cast<std::size_t>(col - 1);
    std::uint16_t blank = rowWords[first];
    if (cellChar(blank) != ' ')
      return std::nullopt;
    Pen pen = penFor(cellAttr(blank), settings.depth);
    if (pen.reverse || pen.underline) // an erased cell takes the background only
      return std::nullopt;
    std::size_t end = first, changed = 0;
    for (; end < rowWords.size() && rowWords[end] == blank; ++end)
      if (!rowShown[end] || *rowShown[end] != blank)
        ++changed;
    auto count = static_cast<int>(end - first);
    std::string erase;
    if (end == rowWords.size() && size.columns == SCREEN_COLS)
      erase = escape::clearLineRight();
    else if (settings.eraseChars)
      erase = escape::eraseChars(count);
    // Writing the blanks costs a byte for each changed one at least.
    if (erase.empty() || erase.size() >= changed)
      return std::nullopt;
    TerminalPos pos{line, col};
    moveTo(pos);
    out += penChange(state.pen, pen);
    out += erase;
    state.pen = pen;
    state.cursor = pos;
    for (std::size_t k = first; k < end; ++k)
      rowShown[k] = blank;
    return col + count;
  }

  // The row's changed cells, or with `only` those in that pen.
  void drawRow(int row, std::span<const std::uint16_t> rowWords,
               std::span<std::optional<std::uint16_t>> rowShown, const std::optional<Pen> &only) {
    int line = terminalLine(row, size);
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      auto k = static_cast<std::size_t>(col - 1);
      if (rowShown[k] && *rowShown[k] == rowWords[k])
        continue;
      if (only && penFor(cellAttr(rowWords[k]), settings.depth) != *only)
        continue;
      TerminalPos pos{line, col};
      if (std::optional<int> next = eraseBlankRun(line, col, rowWords, rowShown)) {
        col = *next - 1;
        continue;
      }
      bridgeGap(pos, rowWords, rowShown);
      writeCell(pos, rowWords[k]);
      rowShown[k] = rowWords[k];
    }
  }

  void placeCursor(const CursorState &cursor, const std::optional<CursorMark> &mark) {
    int row = cursor.row + 1;
    bool visible = (cursor.startLine & HIDDEN_CURSOR_BIT) == 0 && row >= settings.firstRow &&
                   row <= SCREEN_ROWS && cursor.col < SCREEN_COLS;
    if (!visible) {
      if (!state.cursorVisible || *state.cursorVisible) {
        out += escape::hideCursor();
        state.cursorVisible = false;
      }
      // Hidden, it still stands on the marked item for a screen reader.
      if (std::optional<TerminalPos> at = markedCell(settings, size, mark)) {
        moveTo(*at);
        state.cursor = *at;
      }
      return;
    }
    moveTo(TerminalPos{terminalLine(row, size), cursor.col + 1});
    state.cursor = TerminalPos{terminalLine(row, size), cursor.col + 1};
    // A tall shape (the editor's insert cursor) is a block, a short one an underline.
    int shape =
        cursor.endLine - cursor.startLine >= 4 ? escape::SHAPE_BLOCK : escape::SHAPE_UNDERLINE;
    if (settings.cursorShapes && (!state.cursorShape || *state.cursorShape != shape)) {
      out += escape::cursorShape(shape);
      state.cursorShape = shape;
    }
    if (!state.cursorVisible || !*state.cursorVisible) {
      out += escape::showCursor();
      state.cursorVisible = true;
    }
  }
};

// The pens the changed cells need, the one already set first: drawn pen by
// pen, each rendition is set once however the colours alternate.
std::vector<Pen> pensNeeded(const FrameState &state, const FrameSettings &settings,
                            std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen) {
  std::vector<Pen> pens;
  if (state.pen)
    pens.push_back(*state.pen);
  for (int row = settings.firstRow; row <= SCREEN_ROWS; ++row)
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      auto k = static_cast<std::size_t>((row - 1) * SCREEN_COLS + col - 1);
      auto shown = static_cast<std::size_t>((row - settings.firstRow) * SCREEN_COLS + col - 1);
      if (state.shown[shown] && *state.shown[shown] == screen[k])
        continue;
      Pen pen = penFor(cellAttr(screen[k]), settings.depth);
      if (std::find(pens.begin(), pens.end(), pen) == pens.end())
        pens.push_back(pen);
    }
  return pens;
}

// Panel cells as they would be after the frame without any scroll, row by
// row or pen by pen, whichever is shorter.
std::string drawCells(FrameState &state, const FrameSettings &settings, const TerminalSize &size,
                      std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen,
                      const CursorState &cursor, const std::optional<CursorMark> &mark) {
  auto draw = [&](FrameState &drawn, bool byPen) {
    FrameBuilder frame{drawn, settings, size, {}};
    std::vector<std::optional<Pen>> passes{std::nullopt};
    if (byPen) {
      passes.clear();
      for (const Pen &pen : pensNeeded(drawn, settings, screen))
        passes.emplace_back(pen);
    }
    for (const std::optional<Pen> &only : passes)
      for (int row = settings.firstRow; row <= SCREEN_ROWS; ++row) {
        auto first = static_cast<std::size_t>((row - 1) * SCREEN_COLS);
        auto shownFirst = static_cast<std::size_t>((row - settings.firstRow) * SCREEN_COLS);
        frame.drawRow(row, screen.subspan(first, SCREEN_COLS),
                      std::span(drawn.shown).subspan(shownFirst, SCREEN_COLS), only);
      }
    frame.placeCursor(cursor, mark);
    return std::move(frame.out);
  };
  FrameState byPen = state;
  std::string penOrder = draw(byPen, true);
  std::string rowOrder = draw(state, false);
  if (penOrder.size() < rowOrder.size()) {
    state = std::move(byPen);
    return penOrder;
  }
  return rowOrder;
}

// Rows top..bottom (screen rows) move `by` rows: up when positive.
struct BandShift {
  int top = 0, bottom = 0;
  int by = 0;
};

// Whether the new screen row equals the row shown at `shownRow`, every cell
// known.
bool rowMatches(const FrameState &state, const FrameSettings &settings,
                std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen, int row,
                int shownRow) {
  auto words = screen.subspan(static_cast<std::size_t>((row - 1) * SCREEN_COLS), SCREEN_COLS);
  auto shown = std::span(state.shown)
                   .subspan(static_cast<std::size_t>((shownRow - settings.firstRow) * SCREEN_COLS),
                            SCREEN_COLS);
  for (std::size_t k = 0; k < words.size(); ++k)
    if (!shown[k] || *shown[k] != words[k])
      return false;
  return true;
}

// For each distance and direction the longest run of rows that would be right
// after scrolling, as the band to scroll. The panel's first row never moves:
// a band starts below it, so the scroll touches panel lines only.
std::vector<BandShift>
bandShifts(const FrameState &state, const FrameSettings &settings,
           std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen) {
  std::vector<BandShift> shifts;
  const ScrollCaps &caps = settings.scroll;
  bool up = caps.region && (caps.index || caps.parmIndex);
  bool down = caps.region && (caps.reverseIndex || caps.parmReverseIndex);
  int lowest = settings.firstRow + 1;
  for (int by = 1; by <= SCREEN_ROWS - lowest; ++by) {
    for (int sign : {1, -1}) {
      if ((sign > 0 && !up) || (sign < 0 && !down))
        continue;
      // Rows that take the row `by` below (up) or above (down) them.
      int first = sign > 0 ? lowest : lowest + by;
      int last = sign > 0 ? SCREEN_ROWS - by : SCREEN_ROWS;
      int runStart = 0, bestStart = 0, bestLength = 0;
      for (int row = first; row <= last + 1; ++row) {
        bool match = row <= last && rowMatches(state, settings, screen, row, row + sign * by);
        if (match && runStart == 0)
          runStart = row;
        if (!match && runStart != 0) {
          if (row - runStart > bestLength) {
            bestLength = row - runStart;
            bestStart = runStart;
          }
          runStart = 0;
        }
      }
      if (bestLength == 0)
        continue;
      int runEnd = bestStart + bestLength - 1;
      shifts.push_back(sign > 0 ? BandShift{bestStart, runEnd + by, by}
                                : BandShift{bestStart - by, runEnd, -by});
    }
  }
  return shifts;
}

// Scrolls the band on the terminal and in what we know it shows; the lines
// scrolled in are unknown. Empty when the terminal cannot do it.
// The attribute most of these rows' cells will have, for the blanks a
// scroll brings in: nullopt where a blank would not look like one of ours.
std::optional<std::uint8_t>
blankAttr(const FrameSettings &settings,
          std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen, int firstRow,
          int lastRow) {
  if (!settings.scroll.blanksInPen || settings.depth == ColourDepth::MONO)
    return std::nullopt;
  std::array<int, 256> counts{};
  for (int row = firstRow; row <= lastRow; ++row)
    for (int col = 1; col <= SCREEN_COLS; ++col)
      ++counts[cellAttr(screen[static_cast<std::size_t>((row - 1) * SCREEN_COLS + col - 1)])];
  auto attr =
      static_cast<std::uint8_t>(std::max_element(counts.begin(), counts.end()) - counts.begin());
  Pen pen = penFor(attr, settings.depth);
  if (pen.reverse || pen.underline) // an erased cell takes the background only
    return std::nullopt;
  return attr;
}

std::string scrollBand(FrameState &state, const FrameSettings &settings, const TerminalSize &size,
                       std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen,
                       const BandShift &shift) {
  const ScrollCaps &caps = settings.scroll;
  int lines = shift.by > 0 ? shift.by : -shift.by;
  int top = terminalLine(shift.top, size), bottom = terminalLine(shift.bottom, size);
  std::string move;
  auto consider = [&move](std::string candidate) {
    if (move.empty() || candidate.size() < move.size())
      move = std::move(candidate);
  };
  if (shift.by > 0) {
    if (caps.parmIndex)
      consider(escape::scrollUp(lines));
    if (caps.index)
      consider(escape::cursorToLineStart(bottom) + escape::lineFeeds(lines));
  } else {
    if (caps.parmReverseIndex)
      consider(escape::scrollDown(lines));
    if (caps.reverseIndex) {
      std::string up = escape::cursorToLineStart(top);
      for (int k = 0; k < lines; ++k)
        up += escape::reverseIndex();
      consider(std::move(up));
    }
  }
  if (move.empty())
    return {};
  auto rowAt = [&](int row) {
    return state.shown.begin() + (row - settings.firstRow) * SCREEN_COLS;
  };
  int newFirst = shift.by > 0 ? shift.bottom + 1 - lines : shift.top;
  int newLast = newFirst + lines - 1;
  // With bce the new lines are blanks in the pen's colours: set the pen the
  // rows will mostly need, and the blanks among them need not be written.
  std::string pen;
  std::optional<std::uint16_t> blank;
  if (size.columns != SCREEN_COLS) {
    // Lines scrolled in are blank across the whole width, in the pen's
    // colour on many terminals: in the default one, nothing shows right of
    // the panel (and VTE does not take the blanks for text to rewrap).
    if (state.pen != Pen{}) {
      pen = escape::resetRendition();
      state.pen = Pen{};
    }
  } else if (std::optional<std::uint8_t> attr = blankAttr(settings, screen, newFirst, newLast)) {
    Pen wanted = penFor(*attr, settings.depth);
    pen = penChange(state.pen, wanted);
    state.pen = wanted;
    blank = makeCell(' ', *attr);
  }
  if (shift.by > 0)
    std::copy(rowAt(shift.top + lines), rowAt(shift.bottom + 1), rowAt(shift.top));
  else
    std::copy_backward(rowAt(shift.top), rowAt(shift.bottom + 1 - lines), rowAt(shift.bottom + 1));
  std::fill(rowAt(newFirst), rowAt(newLast + 1), blank);
  // Setting the region homes the cursor. The frame resets the region once,
  // after its last band.
  state.cursor.reset();
  return pen + escape::scrollRegion(top, bottom) + move;
}

// Before the scrolls: the changed cells in the pen already set, in rows no
// band moves, so the blanks' pen the scrolls set need not be left again.
std::string drawInPenOutsideBands(FrameState &state, const FrameSettings &settings,
                                  const TerminalSize &size,
                                  std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen,
                                  const std::vector<BandShift> &shifts) {
  if (!state.pen)
    return {};
  FrameBuilder frame{state, settings, size, {}};
  for (int row = settings.firstRow; row <= SCREEN_ROWS; ++row) {
    bool moved = std::any_of(shifts.begin(), shifts.end(), [row](const BandShift &shift) {
      return row >= shift.top && row <= shift.bottom;
    });
    if (moved)
      continue;
    auto first = static_cast<std::size_t>((row - 1) * SCREEN_COLS);
    auto shownFirst = static_cast<std::size_t>((row - settings.firstRow) * SCREEN_COLS);
    frame.drawRow(row, screen.subspan(first, SCREEN_COLS),
                  std::span(state.shown).subspan(shownFirst, SCREEN_COLS), *state.pen);
  }
  return std::move(frame.out);
}

} // namespace

void invalidateFrame(FrameState &state) {
  state = FrameState{};
}

int terminalLine(int row, const TerminalSize &size) {
  return size.lines - SCREEN_ROWS + row;
}

std::string cursorMove(const std::optional<TerminalPos> &from, const TerminalPos &to) {
  std::string best =
      to.column == 1 ? escape::cursorToLineStart(to.line) : escape::cursorTo(to.line, to.column);
  if (!from)
    return best;
  if (*from == to)
    return {};
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size())
      best = std::move(candidate);
  };
  int down = to.line - from->line;
  int right = to.column - from->column;
  // Down by line feeds where that is shorter: the move never passes the
  // target line, so it never scrolls.
  std::string vertical;
  if (down > 0)
    vertical = down < 4 ? escape::lineFeeds(down) : escape::cursorDown(down);
  else if (down < 0)
    vertical = escape::cursorUp(-down);
  auto horizontal = [](int by) {
    if (by > 0)
      return escape::cursorRight(by);
    if (by < 0 && by > -3)
      return std::string(static_cast<std::size_t>(-by), escape::backspace()[0]);
    if (by < 0)
      return escape::cursorLeft(-by);
    return std::string();
  };
  // From the line's start: CR, then down and right (first: a tie goes to it).
  consider(std::string(escape::carriageReturn()) + vertical + horizontal(to.column - 1));
  consider(vertical + horizontal(right));
  return best;
}

std::optional<TerminalPos> markedCell(const FrameSettings &settings, const TerminalSize &size,
                                      const std::optional<CursorMark> &mark) {
  if (!mark || mark->row < settings.firstRow || mark->row > SCREEN_ROWS || mark->col < 1 ||
      mark->col > SCREEN_COLS)
    return std::nullopt;
  return TerminalPos{terminalLine(mark->row, size), mark->col};
}

std::string renderFrame(FrameState &state, const FrameSettings &settings, const TerminalSize &size,
                        std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen,
                        const CursorState &cursor, std::optional<CursorMark> mark) {
  int panelRows = SCREEN_ROWS - settings.firstRow + 1;
  state.shown.resize(static_cast<std::size_t>(panelRows * SCREEN_COLS));
  FrameState cellsOnly = state;
  std::string best = drawCells(cellsOnly, settings, size, screen, cursor, mark);
  FrameState bestState = std::move(cellsOnly);
  // Band by band while each makes the frame shorter: a window whose middle
  // row stays (the browse bar) moves as two bands.
  FrameState base = state;
  std::string scrolls;
  std::vector<BandShift> shifts;
  const std::string reset(escape::scrollRegionReset());
  for (int band = 0; band < MOST_BANDS; ++band) {
    bool improved = false;
    FrameState nextBase;
    std::string nextScrolls;
    BandShift chosen;
    for (const BandShift &shift : bandShifts(base, settings, screen)) {
      FrameState scrolled = base;
      std::string bytes = scrolls + scrollBand(scrolled, settings, size, screen, shift);
      if (bytes.size() == scrolls.size() || bytes.size() + reset.size() >= best.size())
        continue;
      FrameState drawn = scrolled;
      std::string frame = bytes + reset + drawCells(drawn, settings, size, screen, cursor, mark);
      if (frame.size() < best.size()) {
        best = std::move(frame);
        bestState = std::move(drawn);
        nextBase = std::move(scrolled);
        nextScrolls = std::move(bytes);
        chosen = shift;
        improved = true;
      }
    }
    if (!improved)
      break;
    base = std::move(nextBase);
    scrolls = std::move(nextScrolls);
    shifts.push_back(chosen);
  }
  if (!shifts.empty()) {
    FrameState early = state;
    std::string frame = drawInPenOutsideBands(early, settings, size, screen, shifts);
    for (const BandShift &shift : shifts)
      frame += scrollBand(early, settings, size, screen, shift);
    frame += reset + drawCells(early, settings, size, screen, cursor, mark);
    if (frame.size() < best.size()) {
      best = std::move(frame);
      bestState = std::move(early);
    }
  }
  state = std::move(bestState);
  return best;
}

} // namespace platform
