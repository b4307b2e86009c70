/*
 * Tests the bytes renderFrame sends for a panel of character cells at the bottom of a terminal. A
 * test changes cells, cursor or settings in the fixture and renders; the frame state kept between
 * calls makes a later frame hold just the differences, so most tests draw one frame first and
 * compare the second byte for byte. Frames also go to a libvterm terminal, whose cells can be
 * compared with an unoptimised redraw. A second model reads frames one byte per cell, as a
 * byte-counting screen reader would, and cursorMove is checked on its own at the end.
 */
#include "platform/terminal/frame_writer.h"
#include "tests/support/vterm_terminal.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>
#include <algorithm>
#include <cstdlib>

namespace {

using namespace platform;

// Or-ed into a cursor's start line to hide it; the other bits keep the shape.
constexpr std::uint8_t HIDDEN = 0x20;

// A two-row panel (rows 24-25) on a 30-line terminal: lines 29 and 30.
class FrameWriterTest : public ::testing::Test {
protected:
  // Row by row, one word per cell holding character and attribute; renderFrame reads the whole
  // screen, though only rows from settings.firstRow on are drawn.
  std::array<std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen{};
  FrameSettings settings;
  // Carries what the terminal already shows from one frame to the next. Without it, or after
  // invalidateFrame, unchanged cells are sent again.
  FrameState state;
  TerminalSize size{30, 80};
  CursorState cursor{24, 0, HIDDEN, 7};

  // Starts from blanks in attribute 7, light grey on black, with UTF-8 glyphs and 16 colours. The
  // expected bytes below rest on these, so a test that needs others sets them before its first
  // frame.
  void SetUp() override {
    screen.fill(makeCell(' ', 7));
    settings.firstRow = 24;
    settings.glyphs = glyphSetFor(true, "");
    settings.depth = ColourDepth::COLOURS_16;
  }
  // Row and column count from 1: row 24, column 5 is index 23 * 80 + 4 = 1844.
  void put(int row, int col, std::uint8_t ch, std::uint8_t attr = 7) {
    screen[static_cast<std::size_t>((row - 1) * SCREEN_COLS + col - 1)] = makeCell(ch, attr);
  }
  // Every frame also goes to a libvterm terminal, to read the screen back.
  test_vterm::Terminal vt{30, 80};
  // Each call moves the state on, so a second call without a change returns nothing. The libvterm
  // terminal stays 30 by 80 whatever `size` says; expectScreenRight needs the two to agree.
  std::string frame() {
    std::string bytes = renderFrame(state, settings, size, screen, cursor);
    vt.feed(bytes);
    return bytes;
  }
  // The terminal shows each panel cell as a plain redraw, cell by cell with
  // its own move and rendition, would.
  void expectScreenRight() {
    // The reference gets an absolute move and a full rendition for each cell, so no saving made by
    // the frame writer can hide an error in both.
    test_vterm::Terminal plain(size.lines, size.columns);
    for (int row = settings.firstRow; row <= SCREEN_ROWS; ++row)
      for (int col = 1; col <= SCREEN_COLS; ++col) {
        std::uint16_t word = screen[static_cast<std::size_t>((row - 1) * SCREEN_COLS + col - 1)];
        plain.feed(escape::cursorTo(terminalLine(row, size), col) +
                   penChange(std::nullopt, penFor(cellAttr(word), settings.depth)) +
                   glyphFor(cellChar(word), settings.glyphs).text);
      }
    for (int row = settings.firstRow; row <= SCREEN_ROWS; ++row)
      for (int col = 1; col <= SCREEN_COLS; ++col) {
        // Terminal lines and columns count from 1, libvterm's cells from 0.
        int line = terminalLine(row, size);
        VTermScreenCell got = vt.cell(line - 1, col - 1), want = plain.cell(line - 1, col - 1);
        ASSERT_EQ(test_vterm::cellText(got), test_vterm::cellText(want))
            << "line " << line << " column " << col;
        ASSERT_TRUE(test_vterm::sameColour(vt.rgb(got.bg), plain.rgb(want.bg)))
            << "line " << line << " column " << col;
        // A blank shows no foreground, so the writer may leave a different one there; only the
        // background must match.
        if (test_vterm::cellText(want) != " ") {
          ASSERT_TRUE(test_vterm::sameColour(vt.rgb(got.fg), plain.rgb(want.fg)))
              << "line " << line << " column " << col;
        }
      }
  }
};

// The SGR sequences in a frame.
int renditions(const std::string &bytes) {
  // Skips digits and semicolons after each CSI and looks at the byte that follows: "\x1b[0;37;40m"
  // counts, "\x1b[30;10H" does not, and "\x1b[?25l" stops at the question mark.
  int count = 0;
  for (std::size_t at = bytes.find("\x1b["); at != std::string::npos;
       at = bytes.find("\x1b[", at + 1)) {
    std::size_t end = bytes.find_first_not_of("0123456789;", at + 2);
    if (end != std::string::npos && bytes[end] == 'm')
      ++count;
  }
  return count;
}

std::string blanks(int n) {
  return std::string(static_cast<std::size_t>(n), ' ');
}

TEST_F(FrameWriterTest, FirstFrameDrawsThePanelOnTheLastLines) {
  // The pen is unknown at first, so the rendition starts with a reset; the second row reuses it.
  // After column 80 the cursor may be waiting to wrap, so the next row is reached by an absolute
  // move.
  EXPECT_EQ(frame(), "\x1b[29H\x1b[0;37;40m" + blanks(80) + "\x1b[30H" + blanks(80) + "\x1b[?25l");
  EXPECT_EQ(frame(), "") << "nothing changed, nothing sent";
}

TEST_F(FrameWriterTest, RowsAboveThePanelAreNeverDrawn) {
  frame();
  // Rows 23 and 1 lie before firstRow, 24.
  put(23, 1, 'X');
  put(1, 1, 'Y');
  EXPECT_EQ(frame(), "");
}

struct ChangeCase {
  const char *what;
  // In the attribute the low four bits are the foreground, the next three the background and the
  // top bit blinks: 0xCF gives 97 (bright white), 41 (red) and 5 (blink).
  std::vector<std::tuple<int, int, std::uint8_t, std::uint8_t>> cells; // row, col, ch, attr
  std::string bytes;
};

class FrameChanges : public FrameWriterTest, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(FrameChanges, SendsExactlyTheChange) {
  // Draws the blank panel first, leaving the pen at 37;40 and the cursor hidden. So cells in
  // attribute 7 need no rendition and no case repeats the hiding. With A in column 10 the cursor
  // stands in column 11: a B in column 12 costs one blank, one in column 30 a move of 19.
  frame();
  for (auto [row, col, ch, attr] : GetParam().cells)
    put(row, col, ch, attr);
  EXPECT_EQ(frame(), GetParam().bytes) << GetParam().what;
  expectScreenRight();
}

// clang-format off
const ChangeCase CHANGES[] = {
    {"one cell in a new colour", {{25, 10, 'A', 0x1E}}, "\x1b[30;10H\x1b[93;44mA"},
    {"a run keeps one move and one colour", {{25, 10, 'A', 0x1E}, {25, 11, 'B', 0x1E}},
     "\x1b[30;10H\x1b[93;44mAB"},
    {"a short gap is rewritten, not moved over", {{25, 10, 'A', 7}, {25, 12, 'B', 7}},
     "\x1b[30;10HA B"},
    {"a long gap is moved over", {{25, 10, 'A', 7}, {25, 30, 'B', 7}},
     "\x1b[30;10HA\x1b[19CB"},
    {"a gap in another colour is moved over", {{25, 10, 'A', 0x1E}, {25, 12, 'B', 0x1E}},
     "\x1b[30;10H\x1b[93;44mA\x1b[CB"},
    {"next line from column 1 is CR LF", {{24, 5, 'A', 7}, {25, 1, 'B', 7}},
     "\x1b[29;5HA\r\nB"},
    {"same column one line down is LF", {{24, 5, 'A', 7}, {25, 6, 'B', 7}}, "\x1b[29;5HA\nB"},
    {"down and left by LF and backspaces", {{24, 5, 'A', 7}, {25, 4, 'B', 7}},
     "\x1b[29;5HA\n\b\bB"},
    {"next line near its start by CR LF and a move right", {{24, 60, 'A', 7}, {25, 3, 'B', 7}},
     "\x1b[29;60HA\r\n\x1b[2CB"},
    {"after the last column the next move is absolute", {{24, 80, 'A', 7}, {25, 1, 'B', 7}},
     "\x1b[29;80HA\x1b[30HB"},
    {"bright on red, blinking", {{24, 1, 'x', 0xCF}}, "\x1b[29H\x1b[5;97;41mx"},
    {"brown background", {{24, 1, 'x', 0x60}}, "\x1b[29H\x1b[30;43mx"},
    {"box line glyph", {{24, 1, 179, 7}}, "\x1b[29H\xe2\x94\x82"},
    {"arrows of the key lines", {{24, 1, 24, 7}, {24, 2, 27, 7}},
     "\x1b[29H\xe2\x86\x91\xe2\x86\x90"},
    {"NUL and 255 are blanks", {{24, 1, 0, 0x70}, {24, 2, 255, 0x70}}, "\x1b[29H\x1b[30;47m  "},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Cells, FrameChanges, ::testing::ValuesIn(CHANGES));

TEST_F(FrameWriterTest, CursorShapeFollowsInsertAndOverwrite) {
  frame();
  // The drawn panel left the cursor past the last column, hence the absolute move; the shape is
  // set before the cursor is shown.
  cursor = CursorState{24, 4, 0, 7}; // block: insert mode
  EXPECT_EQ(frame(), "\x1b[30;5H\x1b[1 q\x1b[?25h");
  // Position and visibility are unchanged, so only the shape is sent.
  cursor = CursorState{24, 4, 6, 7}; // underline: overwrite
  EXPECT_EQ(frame(), "\x1b[3 q");
  cursor.startLine |= HIDDEN;
  EXPECT_EQ(frame(), "\x1b[?25l");
}

TEST_F(FrameWriterTest, TallCursorShapesAreBlocksAndShortOnesUnderlines) {
  struct Case {
    std::uint8_t startLine, endLine;
    int shape;
  };
  const Case cases[] = {
      {3, 7, escape::SHAPE_BLOCK},     {6, 13, escape::SHAPE_BLOCK},
      {0, 7, escape::SHAPE_BLOCK},     {3, 6, escape::SHAPE_UNDERLINE},
      {6, 7, escape::SHAPE_UNDERLINE}, {12, 13, escape::SHAPE_UNDERLINE},
      {7, 0, escape::SHAPE_UNDERLINE},
  };
  for (const Case &c : cases) {
    // Forgets the last case's shape and redraws with the cursor hidden. Otherwise two blocks in a
    // row would not both send the shape, and the move would not be absolute.
    invalidateFrame(state);
    cursor = CursorState{24, 4, HIDDEN, 7};
    frame();
    cursor = CursorState{24, 4, c.startLine, c.endLine};
    EXPECT_EQ(frame(), "\x1b[30;5H\x1b[" + std::to_string(c.shape) + " q\x1b[?25h")
        << int(c.startLine) << "-" << int(c.endLine);
    cursor.startLine |= HIDDEN;
    EXPECT_EQ(frame(), "\x1b[?25l") << "hidden stays hidden";
  }
}

TEST_F(FrameWriterTest, CursorComesBackAfterDrawing) {
  cursor = CursorState{24, 4, 6, 7};
  frame();
  put(24, 10, 'Q');
  EXPECT_EQ(frame(), "\x1b[A\x1b[5CQ\n\x1b[6D"); // up one, right five; down, back six
}

TEST_F(FrameWriterTest, CursorAboveThePanelIsHidden) {
  // Row 0 is outside the panel, so the cursor is hidden although its start line has no HIDDEN bit.
  cursor = CursorState{0, 0, 6, 7};
  std::string out = frame();
  EXPECT_TRUE(out.ends_with("\x1b[?25l")) << out;
}

TEST_F(FrameWriterTest, NoShapesWhereTheTerminalLacksThem) {
  settings.cursorShapes = false;
  frame();
  cursor = CursorState{24, 4, 0, 7};
  EXPECT_EQ(frame(), "\x1b[30;5H\x1b[?25h");
}

TEST_F(FrameWriterTest, ResizeRedrawsEverythingAtTheNewBottom) {
  put(24, 1, 'A', 0x1F);
  put(25, 80, 'Z', 0x1F);
  frame();
  // Drops the remembered panel, so cells that have not changed are drawn again on their new lines.
  invalidateFrame(state);
  size = TerminalSize{40, 100};
  std::string expected = "\x1b[39H\x1b[0;97;44mA\x1b[37;40m" + blanks(79) + "\r\n" + blanks(79) +
                         "\x1b[97;44mZ\x1b[?25l";
  EXPECT_EQ(frame(), expected);
}

TEST_F(FrameWriterTest, LineDrawingSetOutsideUtf8) {
  // The string is terminfo's acsc, pairs of a line-drawing character and the byte that draws it;
  // here each byte stands for itself.
  settings.glyphs = glyphSetFor(false, "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~");
  frame();
  put(24, 1, 218);
  put(24, 2, 196);
  put(24, 3, 'T');
  put(24, 4, 130); // e acute: a look-alike
  // Both box cells share one switch into the line-drawing set, and the switch back comes before
  // the plain T.
  EXPECT_EQ(frame(), "\x1b[29H\x1b(0lq\x1b(BTe");
}

TEST_F(FrameWriterTest, LastCellWithoutXenlDoesNotScroll) {
  settings.lastColumnWraps = true;
  frame();
  put(25, 80, 'Z');
  put(24, 80, 'Y');
  EXPECT_EQ(frame(), "\x1b[29;80HY\x1b[30;80H\x1b[?7lZ\x1b[?7h");
}

// With bce, blanks that replace text are erased rather than written: ECH in
// the row, EL for a tail on a terminal as wide as the panel.
TEST_F(FrameWriterTest, BlankRunsAreErasedWhereTheTerminalErasesInThePen) {
  settings.scroll.blanksInPen = true;
  settings.eraseChars = true;
  size = TerminalSize{30, 80};
  for (int col = 2; col <= 80; ++col) {
    put(24, col, 'x', 0x1F);
    put(25, col, 'y', 0x1F);
  }
  put(24, 80, 179, 0x1F); // a frame's right edge stays
  frame();
  for (int col = 2; col <= 80; ++col) {
    put(24, col, col == 80 ? 179 : ' ', 0x1F);
    put(25, col, ' ', 0x1F);
  }
  std::string bytes = frame();
  // Columns 2 to 79 of row 24 are 78 cells, erased by count because the edge in column 80 must
  // stay. Row 25 is blank up to the margin, so EL can clear its tail.
  EXPECT_NE(bytes.find("\x1b[78X"), std::string::npos) << testing::PrintToString(bytes);
  EXPECT_NE(bytes.find("\x1b[K"), std::string::npos) << testing::PrintToString(bytes);
  // Writing the blanks out would take 78 + 79 = 157 bytes.
  EXPECT_LT(bytes.size(), 30u) << testing::PrintToString(bytes);
  expectScreenRight();
}

TEST_F(FrameWriterTest, NoErasingWithoutBceNorAcrossCellsBeyondThePanel) {
  // ECH alone is not enough: without blanksInPen the erased cells might not take the pen's
  // background.
  settings.eraseChars = true;
  for (int col = 1; col <= 80; ++col)
    put(25, col, 'y', 0x1F);
  frame();
  for (int col = 1; col <= 80; ++col)
    put(25, col, ' ', 0x1F);
  std::string bytes = frame();
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos) << "no bce";
  // The cells hold only a lower-case y and blanks, so an X could come only from ECH.
  EXPECT_EQ(bytes.find('X'), std::string::npos) << "no bce";
  expectScreenRight();
  // With bce on a wider terminal the row's tail is erased by count, never
  // to the terminal's margin.
  settings.scroll.blanksInPen = true;
  test_vterm::Terminal wide(30, 100);
  // The fixture's terminal has 80 columns, so these frames are rendered directly instead of
  // through frame().
  size = TerminalSize{30, 100};
  invalidateFrame(state);
  for (int col = 1; col <= 80; ++col)
    put(25, col, 'y', 0x1F);
  wide.feed(renderFrame(state, settings, size, screen, cursor));
  for (int col = 1; col <= 80; ++col)
    put(25, col, ' ', 0x1F);
  bytes = renderFrame(state, settings, size, screen, cursor);
  EXPECT_EQ(bytes.find("\x1b[K"), std::string::npos) << testing::PrintToString(bytes);
  EXPECT_NE(bytes.find("\x1b[80X"), std::string::npos) << testing::PrintToString(bytes);
}

// Rows that alternate colours are drawn colour by colour when that is
// shorter: each rendition is sent once.
TEST_F(FrameWriterTest, AlternatingColoursAreSetOnceEach) {
  settings.depth = ColourDepth::COLOURS_256;
  frame();
  for (int col = 1; col <= 20; ++col) {
    // Column 1 has one colour, 2 and 3 the other, 4 and 5 the first again, which makes 11 runs a
    // row; row 25 swaps the colours. Drawn left to right, the two rows would need 22 renditions
    // instead of 2.
    put(24, col, 'a' + col % 26, col % 4 < 2 ? 0x1F : 0x70);
    put(25, col, 'A' + col % 26, col % 4 < 2 ? 0x70 : 0x1F);
  }
  std::string bytes = frame();
  EXPECT_EQ(renditions(bytes), 2) << testing::PrintToString(bytes);
  expectScreenRight();
}

// The hidden cursor waits on the marked item; a visible one stays the
// toolkit's, and a mark outside the panel leaves the hidden cursor alone.
TEST_F(FrameWriterTest, AHiddenCursorStandsOnTheMarkInsideThePanel) {
  put(24, 1, 'A');
  frame();
  EXPECT_EQ(renderFrame(state, settings, size, screen, cursor, CursorMark{25, 10}),
            "\x1b[30;10H");
  EXPECT_EQ(renderFrame(state, settings, size, screen, cursor, CursorMark{25, 10}), "")
      << "already there";
  EXPECT_EQ(renderFrame(state, settings, size, screen, cursor, CursorMark{24, 3}), "\x1b[29;3H");
  EXPECT_EQ(renderFrame(state, settings, size, screen, cursor, CursorMark{10, 3}), "")
      << "above the panel";
  CursorState visible{24, 4, 6, 7};
  EXPECT_EQ(renderFrame(state, settings, size, screen, visible, CursorMark{24, 3}),
            "\n\x1b[2C\x1b[3 q\x1b[?25h");
}

// A screen reader such as yasr keeps its copy of the screen taking each
// byte for a cell: a UTF-8 glyph moves it on by its bytes, and where that
// passes the line's end it wraps. This stand-in reads the frames as it
// does; each row must still hold the same words on the same line.
struct ByteCountingScreen {
  int lines, columns;
  std::vector<std::string> rows;
  int line = 0, col = 0;
  ByteCountingScreen(int l, int c)
      : lines(l), columns(c), rows(static_cast<std::size_t>(l), std::string(c, ' ')) {}
  void feed(std::string_view bytes) {
    for (std::size_t k = 0; k < bytes.size(); ++k) {
      char b = bytes[k];
      if (b == '\x1b' && k + 1 < bytes.size() && bytes[k + 1] == '[') {
        // Parameters run up to the final byte, 0x40 to 0x7e. Finals not handled below, such as m,
        // l and h, are skipped without moving the cursor.
        std::size_t end = k + 2;
        while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e))
          ++end;
        std::string params(bytes.substr(k + 2, end - k - 2));
        char final = bytes[end];
        // A missing number reads as 0 and is raised to 1 below, the default for these moves:
        // "\x1b[C" is one step right.
        int n = std::atoi(params.c_str());
        if (final == 'H') {
          std::size_t semi = params.find(';');
          line = std::max(1, n) - 1;
          col = semi == std::string::npos ? 0 : std::max(1, std::atoi(params.c_str() + semi + 1)) - 1;
        } else if (final == 'A') {
          line = std::max(0, line - std::max(1, n));
        } else if (final == 'B') {
          line = std::min(lines - 1, line + std::max(1, n));
        } else if (final == 'C') {
          col = std::min(columns - 1, col + std::max(1, n));
        } else if (final == 'D') {
          col = std::max(0, col - std::max(1, n));
        }
        k = end;
      } else if (b == '\x1b') {
        ++k;
      } else if (b == '\r') {
        col = 0;
      } else if (b == '\n') {
        line = std::min(lines - 1, line + 1);
      } else if (b == '\b') {
        col = std::max(0, col - 1);
      } else {
        // The wrap waits for the next byte, so a full row alone does not move on. A three-byte
        // glyph begun in the last column puts two of its bytes on the next line.
        if (col >= columns) {
          col = 0;
          line = std::min(lines - 1, line + 1);
        }
        // Each byte of a UTF-8 glyph takes a cell as '#', which words() treats as a gap.
        rows[static_cast<std::size_t>(line)][static_cast<std::size_t>(col++)] =
            (b & 0x80) != 0 ? '#' : b;
      }
    }
  }
  // The row's ASCII words, in order.
  std::string words(int n) const {
    std::string out;
    // Starting in a gap and joining only when there is text already avoids a leading space; longer
    // gaps shrink to one, so "AB    Adams" reads "AB Adams".
    bool gap = true;
    for (char c : rows[static_cast<std::size_t>(n - 1)]) {
      bool letter = c != ' ' && c != '#';
      if (letter && gap && !out.empty())
        out += ' ';
      if (letter)
        out += c;
      gap = !letter;
    }
    return out;
  }
};

TEST_F(FrameWriterTest, AReaderCountingBytesKeepsEachRowOnItsLine) {
  ByteCountingScreen reader(size.lines, size.columns);
  auto putText = [&](int row, int col, std::string_view text, std::uint8_t attr) {
    for (char c : text)
      put(row, col++, static_cast<std::uint8_t>(c), attr);
  };
  // A bar between its markers over a rule of box lines, as the dialer's.
  auto draw = [&](std::string_view name, std::string_view number) {
    put(24, 1, 0xB3);
    put(24, 2, 0xAF, 0x1E);
    putText(24, 4, name, 0x70);
    putText(24, 60, number, 0x70);
    put(24, 79, 0xAE, 0x1E);
    put(24, 80, 0xB3);
    // Eighty box lines are 240 bytes in UTF-8, three rows' worth to this reader, so the frame has
    // to place the cursor anew for the words to stay on their lines.
    for (int col = 1; col <= 80; ++col)
      put(25, col, 0xC4);
    putText(25, 3, "F1 Help", 0x1F);
  };
  draw("AB    Adams", "555-0101");
  reader.feed(frame());
  EXPECT_EQ(reader.words(29), "AB Adams 555-0101");
  EXPECT_EQ(reader.words(30), "F1 Help");
  // The second frame carries only changes, so the reader's copy from the first must still be right
  // where nothing is sent.
  draw("BA    Baker", "555-0102");
  reader.feed(frame());
  EXPECT_EQ(reader.words(29), "BA Baker 555-0102");
  EXPECT_EQ(reader.words(30), "F1 Help");
  expectScreenRight();
}

struct MoveCase {
  TerminalPos from, to;
  std::string bytes;
};

TEST(CursorMove, PicksTheShortestForm) {
  // Three lines down is three LFs, a byte less than "\x1b[3B"; at four the lengths are equal and
  // the counted form is taken. From column 30 to 10, CR and nine right ties with "\x1b[20D" and
  // wins; from 70 to 50, CR and 49 right would be longer.
  const MoveCase cases[] = {
      {{5, 5}, {5, 5}, ""},
      {{5, 5}, {5, 6}, "\x1b[C"},
      {{5, 5}, {5, 4}, "\b"},
      {{5, 9}, {5, 1}, "\r"},
      {{5, 9}, {6, 1}, "\r\n"},
      {{5, 9}, {8, 9}, "\n\n\n"},
      {{5, 9}, {9, 9}, "\x1b[4B"},
      {{5, 9}, {7, 1}, "\r\n\n"},
      {{14, 70}, {15, 3}, "\r\n\x1b[2C"},
      {{5, 9}, {5, 7}, "\b\b"},
      {{8, 9}, {5, 9}, "\x1b[3A"},
      {{5, 9}, {20, 40}, "\x1b[20;40H"},
      {{5, 30}, {5, 10}, "\r\x1b[9C"},
      {{5, 70}, {5, 50}, "\x1b[20D"},
  };
  for (const MoveCase &c : cases)
    EXPECT_EQ(cursorMove(c.from, c.to), c.bytes)
        << c.from.line << "," << c.from.column << " -> " << c.to.line << "," << c.to.column;
  // With no known position only an absolute move is possible; column 1 is the default and is left
  // out.
  EXPECT_EQ(cursorMove(std::nullopt, TerminalPos{3, 1}), "\x1b[3H");
}

} // namespace
