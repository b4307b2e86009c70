// PC attributes as the renditions each colour mode sends, and their changes.
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/terminal_pen.h"

#include <gtest/gtest.h>

#include <array>

namespace {

using namespace platform;

struct PenCase {
  std::uint8_t attr;
  ColourDepth depth;
  std::string sgr; // from an unknown rendition
};

TEST(TerminalPen, PcAttributesAsRenditions) {
  const PenCase cases[] = {
      {0x07, ColourDepth::COLOURS_16, "\x1b[0;37;40m"},
      {0x1F, ColourDepth::COLOURS_16, "\x1b[0;97;44m"},   // bright white on blue
      {0x4E, ColourDepth::COLOURS_16, "\x1b[0;93;41m"},   // yellow on red
      {0x36, ColourDepth::COLOURS_16, "\x1b[0;33;46m"},   // brown on cyan
      {0x52, ColourDepth::COLOURS_16, "\x1b[0;32;45m"},   // green on magenta
      {0x8F, ColourDepth::COLOURS_16, "\x1b[0;5;97;40m"}, // blink
      {0x0F, ColourDepth::COLOURS_8, "\x1b[0;1;37;40m"},  // bright as bold
      {0x07, ColourDepth::MONO, "\x1b[0m"},
      {0x70, ColourDepth::MONO, "\x1b[0;7m"}, // light background: reverse
      {0x0F, ColourDepth::MONO, "\x1b[0;1m"}, // bright: bold
      {0x01, ColourDepth::MONO, "\x1b[0;4m"}, // foreground 1: underline
      {0x09, ColourDepth::MONO, "\x1b[0;1;4m"},
      {0xF0, ColourDepth::MONO, "\x1b[0;5;7m"},
  };
  for (const PenCase &c : cases)
    EXPECT_EQ(penChange(std::nullopt, penFor(c.attr, c.depth)), c.sgr)
        << "attr " << int(c.attr) << " depth " << int(c.depth);
}

TEST(TerminalPen, ChangesOnlyWhatDiffers) {
  auto pen = [](std::uint8_t a) { return penFor(a, ColourDepth::COLOURS_16); };
  EXPECT_EQ(penChange(pen(0x07), pen(0x07)), "");
  EXPECT_EQ(penChange(pen(0x07), pen(0x17)), "\x1b[44m");
  EXPECT_EQ(penChange(pen(0x17), pen(0x1F)), "\x1b[97m");
  EXPECT_EQ(penChange(pen(0x07), pen(0x87)), "\x1b[5m");
  // Blink cannot be switched off alone portably: reset and set the rest.
  EXPECT_EQ(penChange(pen(0x87), pen(0x07)), "\x1b[0;37;40m");
  auto bold = penFor(0x0F, ColourDepth::COLOURS_8);
  EXPECT_EQ(penChange(bold, penFor(0x07, ColourDepth::COLOURS_8)), "\x1b[0;37;40m");
}

// On eight colours no foreground is the background's colour: where they
// reduce to one, the text is black on a light background, white on a dark one.
TEST(TerminalPen, EightColoursNeverHideTheText) {
  for (int attr = 0; attr < 256; ++attr) {
    Pen pen = penFor(static_cast<std::uint8_t>(attr), ColourDepth::COLOURS_8);
    EXPECT_NE(pen.fg, pen.bg) << "attr " << attr;
  }
  const PenCase cases[] = {
      {0x77, ColourDepth::COLOURS_8, "\x1b[0;30;47m"},   // grey on grey
      {0x08, ColourDepth::COLOURS_8, "\x1b[0;1;37;40m"}, // dark grey on black
      {0x19, ColourDepth::COLOURS_8, "\x1b[0;1;37;44m"}, // light blue on blue
      {0x2A, ColourDepth::COLOURS_8, "\x1b[0;30;42m"},   // light green on green
      {0x1F, ColourDepth::COLOURS_8, "\x1b[0;1;37;44m"}, // the title: as it was
      {0x70, ColourDepth::COLOURS_8, "\x1b[0;30;47m"},
  };
  for (const PenCase &c : cases)
    EXPECT_EQ(penChange(std::nullopt, penFor(c.attr, c.depth)), c.sgr) << "attr " << int(c.attr);
}

// The bar colour 0x7F (bright white on light grey) and a few more in every
// mode: the PC's palette where the terminal has it, the named colours else.
TEST(TerminalPen, EachColourModeSendsItsOwnForm) {
  const PenCase cases[] = {
      {0x7F, ColourDepth::DIRECT, "\x1b[0;38;2;255;255;255;48;2;170;170;170m"},
      {0x7F, ColourDepth::COLOURS_256, "\x1b[0;38;5;231;48;5;248m"},
      {0x7F, ColourDepth::COLOURS_16, "\x1b[0;97;47m"},
      {0x7F, ColourDepth::COLOURS_8, "\x1b[0;30;47m"}, // white on white: black
      {0x7F, ColourDepth::MONO, "\x1b[0;1;7m"},
      {0x1E, ColourDepth::DIRECT, "\x1b[0;38;2;255;255;85;48;2;0;0;170m"}, // yellow on blue
      {0x1E, ColourDepth::COLOURS_256, "\x1b[0;38;5;227;48;5;19m"},
      {0x06, ColourDepth::DIRECT, "\x1b[0;38;2;170;85;0;48;2;0;0;0m"}, // brown, not dark yellow
      {0x06, ColourDepth::COLOURS_256, "\x1b[0;38;5;130;48;5;16m"},
      {0x38, ColourDepth::COLOURS_256, "\x1b[0;38;5;240;48;5;37m"},         // dark grey on cyan
      {0x8F, ColourDepth::DIRECT, "\x1b[0;5;38;2;255;255;255;48;2;0;0;0m"}, // blink bit
      {0xCF, ColourDepth::COLOURS_256, "\x1b[0;5;38;5;231;48;5;124m"},
  };
  for (const PenCase &c : cases)
    EXPECT_EQ(penChange(std::nullopt, penFor(c.attr, c.depth)), c.sgr)
        << "attr " << int(c.attr) << " depth " << int(c.depth);
}

TEST(TerminalPen, PcColoursTakeTheNearestCubeOrGreyEntries) {
  const std::array<int, 16> expected = {16,  19, 34, 37, 124, 127, 130, 248,
                                        240, 63, 83, 87, 203, 207, 227, 231};
  for (int pc = 0; pc < 16; ++pc)
    EXPECT_EQ(paletteEntry256(pc), expected[static_cast<std::size_t>(pc)]) << "PC colour " << pc;
}

TEST(TerminalPen, PaletteModesChangeOnlyWhatDiffers) {
  auto rgb = [](std::uint8_t a) { return penFor(a, ColourDepth::DIRECT); };
  EXPECT_EQ(penChange(rgb(0x17), rgb(0x17)), "");
  EXPECT_EQ(penChange(rgb(0x17), rgb(0x1F)), "\x1b[38;2;255;255;255m");
  EXPECT_EQ(penChange(rgb(0x17), rgb(0x27)), "\x1b[48;2;0;170;0m");
  EXPECT_EQ(penChange(rgb(0x17), rgb(0x97)), "\x1b[5m");
  auto indexed = [](std::uint8_t a) { return penFor(a, ColourDepth::COLOURS_256); };
  EXPECT_EQ(penChange(indexed(0x07), indexed(0x08)), "\x1b[38;5;240m");
  EXPECT_EQ(penChange(indexed(0x87), indexed(0x07)), "\x1b[0;38;5;248;48;5;16m");
  // Black is a colour, not the terminal's default: it is sent like any other.
  EXPECT_NE(penChange(rgb(0x70), rgb(0x07)).find("48;2;0;0;0"), std::string::npos);
}

TEST(TerminalPen, AFrameInTrueColourSendsOneRenditionPerRun) {
  std::array<std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screen{};
  screen.fill(makeCell(' ', 0x17));
  for (int col = 10; col < 14; ++col)
    screen[static_cast<std::size_t>(24 * SCREEN_COLS + col)] = makeCell('X', 0x7F);
  FrameSettings settings;
  settings.firstRow = 25;
  settings.glyphs = glyphSetFor(true, "");
  settings.depth = ColourDepth::DIRECT;
  FrameState state;
  CursorState cursor{25, 0, 0x20, 7};
  std::string first = renderFrame(state, settings, TerminalSize{25, 80}, screen, cursor);
  // Drawn colour by colour: the blue cells, then the bar's.
  EXPECT_EQ(first, "\x1b[25H\x1b[0;38;2;170;170;170;48;2;0;0;170m" + std::string(10, ' ') +
                       "\x1b[4C" + std::string(66, ' ') +
                       "\x1b[25;11H\x1b[38;2;255;255;255;48;2;170;170;170mXXXX\x1b[?25l");
  screen[static_cast<std::size_t>(24 * SCREEN_COLS + 11)] = makeCell('Y', 0x7F);
  EXPECT_EQ(renderFrame(state, settings, TerminalSize{25, 80}, screen, cursor), "\x1b[3DY");
}

TEST(TerminalPen, ColourDepthFromTerminfo) {
  EXPECT_EQ(colourDepthFor(-1), ColourDepth::MONO);
  EXPECT_EQ(colourDepthFor(2), ColourDepth::MONO);
  EXPECT_EQ(colourDepthFor(8), ColourDepth::COLOURS_8);
  EXPECT_EQ(colourDepthFor(256), ColourDepth::COLOURS_16);
}

} // namespace
