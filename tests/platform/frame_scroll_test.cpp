// The frame writer's scrolled bands: the bytes, and the screen they leave
// through libvterm, against the plain cell diff.
#include "platform/terminal/frame_writer.h"
#include "tests/support/vterm_terminal.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <random>
#include <string>

namespace {

using namespace platform;
using Screen = std::array<std::uint16_t, SCREEN_ROWS * SCREEN_COLS>;

// The panel is rows 15-25 on a 30-line terminal: lines 20-30. Lines above
// hold the shell's text.
constexpr int FIRST_ROW = 15;
constexpr int LINES = 30;
// Text-mode attributes: the low four bits are the foreground, the high ones the background. 0x07
// is grey on black, 0x70 the reverse, 0x1F bright white on blue.
constexpr std::uint8_t NORMAL = 0x07;
constexpr std::uint8_t BAR = 0x70;
constexpr std::uint8_t TITLE = 0x1F;

// Rows and columns count from 1. The whole row is written: short text is padded with blanks in
// `attr`, and text beyond the last column is cut.
void putText(Screen &s, int row, const std::string &text, std::uint8_t attr) {
  for (int col = 1; col <= SCREEN_COLS; ++col) {
    auto k = static_cast<std::size_t>(col - 1);
    char ch = k < text.size() ? text[k] : ' ';
    s[static_cast<std::size_t>((row - 1) * SCREEN_COLS) + k] =
        makeCell(static_cast<std::uint8_t>(ch), attr);
  }
}

// A record line whose every field differs from its neighbours'.
std::string recordText(int n) {
  // Room for 80 columns and the terminating zero; the format fills 71. Record 19 reads "19T",
  // "Namet133", "remark 247", "(219) 555-1589". With so much changing from line to line, rewriting
  // a row costs far more than scrolling it.
  char line[81];
  std::snprintf(
      line, sizeof line, "%02d%c  %-30s %-18s %16s", n % 100, 'A' + n % 26,
      ("Name" + std::string(1, static_cast<char>('a' + n % 26)) + std::to_string(n * 7)).c_str(),
      ("remark " + std::to_string(n * 13)).c_str(),
      ("(" + std::to_string(200 + n) + ") 555-" + std::to_string(1000 + n * 31)).c_str());
  return line;
}

// Title on row 15, records first.. on rows 16-24 (the bar on `barRow`, 0 for
// none), the key line on row 25.
Screen window(int first, int barRow = 0, int titleShift = 0, int fixedRow = 0) {
  // Rows above 15 stay zero, as they are not drawn. A nonzero `titleShift` makes row 15 a record
  // too, so that it moves with the rest; `fixedRow` shows record 0 whatever `first` is, a row that
  // stays while its neighbours move.
  Screen s{};
  putText(s, FIRST_ROW, titleShift == 0 ? "Directory  View" : recordText(first - 1), TITLE);
  // Row r holds record first + r - 16: row 24 is record 18 in window(10) and 19 in window(11), so
  // after a scroll by one only record 19 is new.
  for (int row = 16; row <= 24; ++row)
    putText(s, row, recordText(row == fixedRow ? 0 : first + row - 16),
            row == barRow ? BAR : NORMAL);
  putText(s, 25, "F1 Help  F10 Quit", TITLE);
  return s;
}

// The flags are positional. With the first off the result is the cell diff even if the rest are
// on; the fourth and fifth choose SU and SD over line feed and reverse index; the sixth says that
// blanks take the pen's colours.
constexpr ScrollCaps NO_SCROLL{};
constexpr ScrollCaps PARM{true, true, true, true, true};
constexpr ScrollCaps INDEX_ONLY{true, true, true, false, false};
constexpr ScrollCaps NO_REGION{false, true, true, true, true};
constexpr ScrollCaps PARM_BCE{true, true, true, true, true, true};

struct ScrollCase {
  const char *what;
  ScrollCaps caps;
  Screen prev, next;
  // A prefix, so a case may spell out just the scrolling and leave the repairs after it to the
  // screen comparison.
  std::string bytesStart; // what the frame begins with
  bool scrolls;
};

// GoogleTest finds this by argument type and prints the case's name in place of a dump of two
// whole screens.
void PrintTo(const ScrollCase &c, std::ostream *os) {
  *os << c.what;
}

// A record row drawn whole, in the normal colours the frame before ended in.
std::string rowBytes(int n) {
  // The 71 characters of text and 9 blanks. Without bce the blanks of the scrolled-in row are
  // written out as well, so all 80 columns are expected.
  return recordText(n) + std::string(80 - recordText(n).size(), ' ');
}

// Serves the table and the single tests alike; the latter are plain TEST_F and must not call
// `GetParam`.
class FrameScroll : public ::testing::TestWithParam<ScrollCase> {
protected:
  FrameSettings settings(const ScrollCaps &caps) {
    FrameSettings s;
    s.firstRow = FIRST_ROW;
    s.glyphs = glyphSetFor(true, "");
    s.scroll = caps;
    return s;
  }
  // The cursor is hidden (0x20 in its start line), so no move back to it is mixed into the bytes
  // after the drawing.
  static std::string render(FrameState &state, const FrameSettings &s, const Screen &screen) {
    return renderFrame(state, s, TerminalSize{LINES, SCREEN_COLS}, screen,
                       CursorState{24, 0, 0x20, 7});
  }
};

TEST_P(FrameScroll, WritesTheExpectedBytesAndLeavesTheSameScreenAsTheCellDiff) {
  const ScrollCase &c = GetParam();
  // Two terminals, each with a `FrameState` of its own. A state describes what its terminal shows,
  // so the two must not be crossed: every frame rendered from one goes to the same terminal.
  test_vterm::Terminal scrolled(LINES, SCREEN_COLS), plain(LINES, SCREEN_COLS);
  for (auto *vt : {&scrolled, &plain})
    for (int line = 1; line < 20; ++line)
      vt->feed("\x1b[" + std::to_string(line) + "H$ shell line " + std::to_string(line));

  FrameState withScroll, withoutScroll;
  FrameSettings on = settings(c.caps), off = settings(NO_SCROLL);
  scrolled.feed(render(withScroll, on, c.prev));
  plain.feed(render(withoutScroll, off, c.prev));
  // Both states have seen `prev`, so these are pure updates to `next`, one free to scroll and one
  // not.
  std::string bytes = render(withScroll, on, c.next);
  std::string diff = render(withoutScroll, off, c.next);
  scrolled.feed(bytes);
  plain.feed(diff);

  EXPECT_TRUE(bytes.starts_with(c.bytesStart)) << c.what << "\n" << testing::PrintToString(bytes);
  // A scroll has to pay for itself, region setup and reset included, and must not leave the region
  // set.
  if (c.scrolls) {
    EXPECT_LT(bytes.size(), diff.size()) << c.what;
    EXPECT_TRUE(bytes.find(escape::scrollRegionReset()) != std::string::npos) << c.what;
  } else {
    EXPECT_EQ(bytes, diff) << c.what;
  }
  // All 30 lines are compared, the shell's included. Colours are compared as the RGB values they
  // come to. libvterm counts from 0, hence the - 1.
  for (int line = 1; line <= LINES; ++line) {
    ASSERT_EQ(scrolled.rowText(line - 1), plain.rowText(line - 1)) << c.what << ", line " << line;
    for (int col = 1; col <= SCREEN_COLS; ++col) {
      VTermScreenCell a = scrolled.cell(line - 1, col - 1), b = plain.cell(line - 1, col - 1);
      ASSERT_TRUE(test_vterm::sameColour(scrolled.rgb(a.fg), plain.rgb(b.fg)) &&
                  test_vterm::sameColour(scrolled.rgb(a.bg), plain.rgb(b.bg)))
          << c.what << ", line " << line << " column " << col;
    }
  }
  // The region is whole again: a line feed on the last line scrolls the
  // entire screen, the shell's first line included.
  std::string secondLine = scrolled.rowText(1);
  scrolled.feed("\x1b[30H\n");
  EXPECT_EQ(scrolled.rowText(0), secondLine) << c.what;
}

// clang-format off
const ScrollCase CASES[] = {
    {"Down moves the window's rows up with SU", PARM, window(10), window(11),
     "\x1b[21;29r\x1b[S\x1b[r\x1b[29H" + rowBytes(19), true},
    {"Up moves them down with SD", PARM, window(11), window(10),
     "\x1b[21;29r\x1b[T\x1b[r\x1b[21H" + rowBytes(10), true},
    {"Down by line feed on the band's last line without SU", INDEX_ONLY, window(10), window(11),
     "\x1b[21;29r\x1b[29H\n\x1b[r\x1b[29H" + rowBytes(19), true},
    {"Up by reverse index on the band's first line without SD", INDEX_ONLY, window(11), window(10),
     "\x1b[21;29r\x1b[21H\x1bM\x1b[r\x1b[21H" + rowBytes(10), true},
    {"three rows at once", PARM, window(10), window(13), "\x1b[21;29r\x1b[3S\x1b[r\x1b[27H", true},
    {"the bar at the bottom: the band stops above it", PARM, window(10, 24), window(11, 24),
     "\x1b[21;28r\x1b[S\x1b[r", true},
    {"a band touching the panel's top keeps the top row out of it", PARM, window(10, 0, 1),
     window(11, 0, 1), "\x1b[21;29r\x1b[S\x1b[r", true},
    {"with bce the scrolled-in blanks are moved over", PARM_BCE, window(10), window(11),
     "\x1b[21;29r\x1b[S\x1b[r\x1b[29H19T  Namet133\x1b[23Cremark 247\x1b[11C(219) 555-1589",
     true},
    {"a row that stays splits the window into two bands", PARM, window(10, 20, 0, 20),
     window(11, 20, 0, 20), "\x1b[21;24r\x1b[S\x1b[26;29r\x1b[S\x1b[r", true},
    {"no scroll region: the cell diff", NO_REGION, window(10), window(11), "\x1b[21;", false},
    {"no scrolling at all: the cell diff", NO_SCROLL, window(10), window(11), "\x1b[21;", false},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Bands, FrameScroll, ::testing::ValuesIn(CASES));

// Rows that differ in a digit or two are cheaper rewritten than scrolled.
TEST_F(FrameScroll, AShiftThatIsNotCheaperIsLeftToTheCellDiff) {
  Screen prev{}, next{};
  // The whole panel moves up by one, yet each row differs in one digit, or two where 19 becomes
  // 20: twelve cells in all, against a scroll plus repairs.
  for (int row = FIRST_ROW; row <= SCREEN_ROWS; ++row) {
    putText(prev, row, "Person " + std::to_string(row), NORMAL);
    putText(next, row, "Person " + std::to_string(row + 1), NORMAL);
  }
  FrameState withScroll, withoutScroll;
  FrameSettings on = settings(PARM), off = settings(NO_SCROLL);
  render(withScroll, on, prev);
  render(withoutScroll, off, prev);
  std::string diff = render(withoutScroll, off, next);
  // Equal bytes although the terminal can do everything in `PARM`: the choice here comes from the
  // cost alone.
  EXPECT_EQ(render(withScroll, on, next), diff);
}

// On a terminal wider than the panel a scroll brings in lines blank across
// the whole width: nothing of the panel's colours may show right of it.
TEST_F(FrameScroll, NoColourRightOfThePanelOnAWiderTerminal) {
  const TerminalSize wide{LINES, 100};
  test_vterm::Terminal vt(LINES, 100);
  FrameState state;
  FrameSettings on = settings(PARM_BCE);
  auto cursor = CursorState{24, 0, 0x20, 7};
  // Records on blue, which no terminal's default background is.
  auto onBlue = [](Screen s) {
    // Only the plain records turn blue; the title, the key line and the bar keep their colours.
    for (std::uint16_t &cell : s)
      if (cellAttr(cell) == NORMAL)
        cell = makeCell(cellChar(cell), 0x17);
    return s;
  };
  // With bce a scrolled-in line takes the background the pen has at that moment, over the full 100
  // columns. After a frame with blue records, scrolling with a coloured pen would show in columns
  // 81-100.
  vt.feed(renderFrame(state, on, wide, onBlue(window(10, 20)), cursor));
  std::string bytes = renderFrame(state, on, wide, onBlue(window(11, 20)), cursor);
  vt.feed(bytes);
  // Without a scroll the colour check below would prove nothing.
  ASSERT_NE(bytes.find("\x1b[S"), std::string::npos) << "scrolled";
  VTermColor untouched = vt.rgb(vt.cell(0, 99).bg);
  for (int line = 20; line <= LINES; ++line)
    for (int col = 81; col <= 100; ++col)
      ASSERT_TRUE(test_vterm::sameColour(vt.rgb(vt.cell(line - 1, col - 1).bg), untouched))
          << "line " << line << " column " << col;
  EXPECT_EQ(vt.rowText(24), recordText(15));
}

// Frame after frame of windows that move, blank out and change colour, on
// every set of scrolling and erasing a terminal may have, 80 and 100 columns
// wide: the terminal always shows what a plain redraw of each cell would.
TEST_F(FrameScroll, EveryFrameLeavesTheScreenAPlainRedrawWould) {
  // The fixed seed gives the same frames on each run, so a failure can be repeated.
  std::mt19937 random(22);
  const ScrollCaps capsSets[] = {NO_SCROLL, PARM, INDEX_ONLY, PARM_BCE};
  for (const ScrollCaps &caps : capsSets)
    for (int columns : {80, 100})
      for (ColourDepth depth : {ColourDepth::COLOURS_16, ColourDepth::COLOURS_256}) {
        const TerminalSize size{LINES, columns};
        test_vterm::Terminal vt(LINES, columns);
        // The state starts anew with its terminal and then lives through 60 frames, so a wrong
        // belief about the screen in one frame can surface in a later one.
        FrameState state;
        FrameSettings on = settings(caps);
        on.depth = depth;
        on.eraseChars = true;
        int first = 10;
        for (int frameNo = 0; frameNo < 60; ++frameNo) {
          // A step of -4 to 4, kept within 1 to 60. A step of 0 leaves the records in place while
          // the bar and the colours still change.
          first = std::clamp(first + static_cast<int>(random() % 9) - 4, 1, 60);
          Screen next = window(first, 16 + static_cast<int>(random() % 9));
          // Some rows blank, some cells in another colour.
          for (int k = 0; k < 3; ++k)
            if (random() % 3 == 0)
              putText(next, 16 + static_cast<int>(random() % 9), "", random() % 2 ? 0x17 : NORMAL);
          for (int k = 0; k < 12; ++k) {
            // The panel starts at index 14 * 80 = 1120 and has 11 * 80 = 880 cells, so the index
            // falls within 1120-1999.
            auto at = static_cast<std::size_t>((FIRST_ROW - 1) * SCREEN_COLS) +
                      random() % static_cast<unsigned>((SCREEN_ROWS - FIRST_ROW + 1) * SCREEN_COLS);
            // Below 128 the top bit, blinking, stays clear.
            next[at] = makeCell(cellChar(next[at]), static_cast<std::uint8_t>(random() % 128));
          }
          vt.feed(renderFrame(state, on, size, next, CursorState{24, 0, 0x20, 7}));
          // The reference is drawn afresh for each frame. Every cell gets its own absolute move
          // and a full rendition (`nullopt`: no pen known), so nothing in it depends on an earlier
          // cell or frame.
          test_vterm::Terminal plain(LINES, columns);
          for (int row = FIRST_ROW; row <= SCREEN_ROWS; ++row)
            for (int col = 1; col <= SCREEN_COLS; ++col) {
              std::uint16_t word =
                  next[static_cast<std::size_t>((row - 1) * SCREEN_COLS + col - 1)];
              plain.feed(escape::cursorTo(terminalLine(row, size), col) +
                         penChange(std::nullopt, penFor(cellAttr(word), depth)) +
                         glyphFor(cellChar(word), on.glyphs).text);
            }
          // Columns run to the terminal's width, so at 100 the cells right of the panel are held
          // against ones that were not drawn at all.
          for (int line = 20; line <= LINES; ++line)
            for (int col = 1; col <= columns; ++col) {
              VTermScreenCell got = vt.cell(line - 1, col - 1);
              VTermScreenCell want = plain.cell(line - 1, col - 1);
              ASSERT_EQ(test_vterm::cellText(got), test_vterm::cellText(want))
                  << "frame " << frameNo << " line " << line << " column " << col;
              ASSERT_TRUE(test_vterm::sameColour(vt.rgb(got.bg), plain.rgb(want.bg)))
                  << "frame " << frameNo << " line " << line << " column " << col;
              // A blank shows no foreground, and an erased one may differ there from a written
              // one.
              if (test_vterm::cellText(want) != " ") {
                ASSERT_TRUE(test_vterm::sameColour(vt.rgb(got.fg), plain.rgb(want.fg)))
                    << "frame " << frameNo << " line " << line << " column " << col;
              }
            }
        }
      }
}

// The step from window(10) to window(11) scrolls in the table above. Once the state is
// invalidated, what the terminal shows is unknown, and moving it would carry unknown text along,
// so the frame has to be drawn without a scroll.
TEST_F(FrameScroll, NothingScrollsAfterTheFrameWasForgotten) {
  FrameState state;
  FrameSettings on = settings(PARM);
  render(state, on, window(10));
  invalidateFrame(state); // a resize, a stop, a too-small terminal
  std::string bytes = render(state, on, window(11));
  EXPECT_EQ(bytes.find("\x1b[21;29r"), std::string::npos);
  EXPECT_EQ(bytes.find("\x1b[S"), std::string::npos);
}

} // namespace
