#include "platform/terminal/terminal_pen.h"

#include <gtest/gtest.h>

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

TEST(TerminalPen, ColourDepthFromTerminfo) {
  EXPECT_EQ(colourDepthFor(-1), ColourDepth::MONO);
  EXPECT_EQ(colourDepthFor(2), ColourDepth::MONO);
  EXPECT_EQ(colourDepthFor(8), ColourDepth::COLOURS_8);
  EXPECT_EQ(colourDepthFor(256), ColourDepth::COLOURS_16);
}

} // namespace
