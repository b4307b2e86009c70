#pragma once
#include "platform/host.h"
#include "platform/terminal/escapes.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/terminal_pen.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Turns screen memory into the bytes of one frame: only the panel cells that
// differ from what the terminal shows, with the fewest cursor moves and
// rendition changes, then the cursor as the toolkit set it. Where the new
// panel is the old one moved by whole rows inside a band, and the terminal
// can, the band is scrolled first when that costs fewer bytes; the scroll
// region is reset within the same frame, so it never outlives it.
namespace platform {

struct TerminalSize {
  int lines = 0;
  int columns = 0;
};

// Which ways of scrolling a band of lines the terminal has (see TerminalCaps).
struct ScrollCaps {
  bool region = false; // without it nothing scrolls
  bool index = false;
  bool reverseIndex = false;
  bool parmIndex = false;
  bool parmReverseIndex = false;
  // bce: lines scrolled in are blank in the current background colour.
  bool blanksInPen = false;
};

struct FrameSettings {
  int firstRow = 15; // rows firstRow..25 are shown on the terminal's last lines
  GlyphSet glyphs;
  ColourDepth depth = ColourDepth::COLOURS_16;
  std::string enterLineDrawing = std::string(escape::lineDrawingInG0());
  std::string exitLineDrawing = std::string(escape::asciiInG0());
  bool cursorShapes = true;     // DECSCUSR is understood
  bool lastColumnWraps = false; // no xenl: writing the last column moves on
  bool eraseChars = false;      // ECH, CSI n X (with bce it erases in the pen's colour)
  ScrollCaps scroll;
};

struct TerminalPos {
  int line = 1;
  int column = 1;
  bool operator==(const TerminalPos &) const = default;
};

// What the terminal shows, as far as we know it.
struct FrameState {
  std::vector<std::optional<std::uint16_t>> shown; // panel cells, row by row
  std::optional<Pen> pen;
  std::optional<bool> lineDrawing;
  std::optional<TerminalPos> cursor;
  // How far ahead of `cursor` a terminal stands that takes each byte for a
  // cell (yasr keeps its copy of the screen so): the extra bytes of the
  // glyphs written on this line since the last move to a column by number.
  int byteDrift = 0;
  std::optional<bool> cursorVisible;
  std::optional<int> cursorShape; // DECSCUSR value
};

// Forget everything shown: the next frame draws the whole panel.
void invalidateFrame(FrameState &state);

// Terminal line of a screen row for this panel on this terminal.
int terminalLine(int row, const TerminalSize &size);

// `mark`: where a hidden cursor is left (see setCursorMark); without one, or
// outside the panel, a hidden cursor stays wherever the frame left it.
std::string renderFrame(FrameState &state, const FrameSettings &settings, const TerminalSize &size,
                        std::span<const std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen,
                        const CursorState &cursor, std::optional<CursorMark> mark = std::nullopt);

// The terminal cell a hidden cursor waits on for this mark, if the mark lies
// inside the panel.
std::optional<TerminalPos> markedCell(const FrameSettings &settings, const TerminalSize &size,
                                      const std::optional<CursorMark> &mark);

// The shortest way from `from` (unknown: nullopt) to `to`.
std::string cursorMove(const std::optional<TerminalPos> &from, const TerminalPos &to);

} // namespace platform
