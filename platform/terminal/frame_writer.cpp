#include "platform/terminal/frame_writer.h"

namespace platform {
namespace {

constexpr std::uint8_t HIDDEN_CURSOR_BIT = 0x20;
constexpr std::size_t LONGEST_GAP = 8; // cells rewritten instead of a move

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

} // namespace platform
