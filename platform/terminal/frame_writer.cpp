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

  void writeCell(const TerminalPos &pos, std::uint16_t word) {
    out += cursorMove(state.cursor, pos);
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
    for (int col = state.cursor->column; col < target.column; ++col) {
      auto k = static_cast<std::size_t>(col - 1);
      if (!rowShown[k] || *rowShown[k] != rowWords[k])
        return false;
      std::optional<std::string> bytes = plainCell(rowWords[k]);
      if (!bytes)
        return false;
      gap += *bytes;
    }
    if (gap.size() >= cursorMove(state.cursor, target).size())
      return false;
    out += gap;
    state.cursor = TerminalPos{target.line, target.column};
    return true;
  }

  void drawRow(int row, std::span<const std::uint16_t> rowWords,
               std::span<std::optional<std::uint16_t>> rowShown) {
    int line = terminalLine(row, size);
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      auto k = static_cast<std::size_t>(col - 1);
      if (rowShown[k] && *rowShown[k] == rowWords[k])
        continue;
      TerminalPos pos{line, col};
      bridgeGap(pos, rowWords, rowShown);
      writeCell(pos, rowWords[k]);
      rowShown[k] = rowWords[k];
    }
  }

  void placeCursor(const CursorState &cursor) {
    int row = cursor.row + 1;
    bool visible = (cursor.startLine & HIDDEN_CURSOR_BIT) == 0 && row >= settings.firstRow &&
                   row <= SCREEN_ROWS && cursor.col < SCREEN_COLS;
    if (!visible) {
      if (!state.cursorVisible || *state.cursorVisible) {
        out += escape::hideCursor();
        state.cursorVisible = false;
      }
      return;
    }
    out += cursorMove(state.cursor, TerminalPos{terminalLine(row, size), cursor.col + 1});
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

// Panel cells as they would be after the frame without any scroll.
std::string drawCells(FrameState &state, const FrameSettings &settings, const TerminalSize &size,
                      std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen,
                      const CursorState &cursor) {
  FrameBuilder frame{state, settings, size, {}};
  for (int row = settings.firstRow; row <= SCREEN_ROWS; ++row) {
    auto first = static_cast<std::size_t>((row - 1) * SCREEN_COLS);
    auto shownFirst = static_cast<std::size_t>((row - settings.firstRow) * SCREEN_COLS);
    frame.drawRow(row, screen.subspan(first, SCREEN_COLS),
                  std::span(state.shown).subspan(shownFirst, SCREEN_COLS));
  }
  frame.placeCursor(cursor);
  return std::move(frame.out);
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
  if (std::optional<std::uint8_t> attr = blankAttr(settings, screen, newFirst, newLast)) {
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
  // Setting and resetting the region homes the cursor.
  state.cursor.reset();
  return pen + escape::scrollRegion(top, bottom) + move + std::string(escape::scrollRegionReset());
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
  std::string vertical = down > 0   ? escape::cursorDown(down)
                         : down < 0 ? escape::cursorUp(-down)
                                    : std::string();
  if (right == 0)
    consider(vertical);
  if (to.column == 1)
    consider(down == 1 ? std::string(escape::nextLineStart())
                       : std::string(escape::carriageReturn()) + vertical);
  if (right > 0)
    consider(vertical + escape::cursorRight(right));
  if (right < 0)
    consider(vertical +
             (right == -1 ? std::string(escape::backspace()) : escape::cursorLeft(-right)));
  return best;
}

std::string renderFrame(FrameState &state, const FrameSettings &settings, const TerminalSize &size,
                        std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen,
                        const CursorState &cursor) {
  int panelRows = SCREEN_ROWS - settings.firstRow + 1;
  state.shown.resize(static_cast<std::size_t>(panelRows * SCREEN_COLS));
  FrameState cellsOnly = state;
  std::string best = drawCells(cellsOnly, settings, size, screen, cursor);
  FrameState bestState = std::move(cellsOnly);
  // Band by band while each makes the frame shorter: a window whose middle
  // row stays (the browse bar) moves as two bands.
  FrameState base = state;
  std::string scrolls;
  for (int band = 0; band < MOST_BANDS; ++band) {
    bool improved = false;
    FrameState nextBase;
    std::string nextScrolls;
    for (const BandShift &shift : bandShifts(base, settings, screen)) {
      FrameState scrolled = base;
      std::string bytes = scrolls + scrollBand(scrolled, settings, size, screen, shift);
      if (bytes.size() == scrolls.size() || bytes.size() >= best.size())
        continue;
      FrameState drawn = scrolled;
      std::string frame = bytes + drawCells(drawn, settings, size, screen, cursor);
      if (frame.size() < best.size()) {
        best = std::move(frame);
        bestState = std::move(drawn);
        nextBase = std::move(scrolled);
        nextScrolls = std::move(bytes);
        improved = true;
      }
    }
    if (!improved)
      break;
    base = std::move(nextBase);
    scrolls = std::move(nextScrolls);
  }
  state = std::move(bestState);
  return best;
}

} // namespace platform
