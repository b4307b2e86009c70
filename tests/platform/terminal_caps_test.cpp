// The colour mode chosen from the environment and terminfo, and terminfo's 24-bit flags read.
#include "platform/terminal/terminal_caps.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

namespace {

using namespace platform;

struct ModeCase {
  const char *colorTerm;
  const char *palette;
  int colours;
  bool directColour;
  ColourDepth mode;
};

TEST(ColourMode, ComesFromColortermTerminfoAndZamPalette) {
  const ModeCase cases[] = {
      {"", "", 256, false, ColourDepth::COLOURS_256},
      {"truecolor", "", 256, false, ColourDepth::DIRECT},
      {"24bit", "", 256, false, ColourDepth::DIRECT},
      {"", "", 256, true, ColourDepth::DIRECT},                // RGB or Tc
      {"", "", 0x1000000, true, ColourDepth::DIRECT},          // a -direct entry
      {"truecolor", "", 8, false, ColourDepth::DIRECT},        // the terminal knows better
      {"yes", "", 256, false, ColourDepth::COLOURS_256},       // not a claim of 24 bits
      {"TrueColor", "", 256, false, ColourDepth::COLOURS_256}, // nor is a misspelling
      {"", "", 88, false, ColourDepth::COLOURS_16},
      {"", "", 16, false, ColourDepth::COLOURS_16},
      {"", "", 8, false, ColourDepth::COLOURS_8},
      {"truecolor", "terminal", 256, true, ColourDepth::COLOURS_16},
      {"", "terminal", 256, false, ColourDepth::COLOURS_16},
      {"", "terminal", 8, false, ColourDepth::COLOURS_8},
      {"", "pc", 256, false, ColourDepth::COLOURS_256}, // an unknown value changes nothing
      {"", "", 0, false, ColourDepth::MONO},
      {"", "", 2, false, ColourDepth::MONO},
      {"truecolor", "", 0, true, ColourDepth::MONO}, // monochrome stays monochrome
      {"", "terminal", -1, false, ColourDepth::MONO},
  };
  for (const ModeCase &c : cases)
    EXPECT_EQ(colourModeFor(ColourFacts{c.colorTerm, c.palette, c.colours, c.directColour}), c.mode)
        << "COLORTERM=" << c.colorTerm << " ZAM_PALETTE=" << c.palette << " colors " << c.colours
        << (c.directColour ? " RGB" : "");
}

// GNU screen passes the outer terminal's COLORTERM on but drops 24-bit
// colours: there only terminfo's own claim counts.
TEST(ColourMode, InsideGnuScreenAnInheritedColortermIsNoClaim) {
  auto mode = [](std::string_view term, std::string_view tmux, int colours, bool direct) {
    return colourModeFor(
        ColourFacts{"truecolor", "", colours, direct, insideGnuScreen(term, tmux)});
  };
  EXPECT_EQ(mode("screen", "", 8, false), ColourDepth::COLOURS_8);
  EXPECT_EQ(mode("screen-256color", "", 256, false), ColourDepth::COLOURS_256);
  EXPECT_EQ(mode("screen.xterm-256color", "", 256, false), ColourDepth::COLOURS_256);
  EXPECT_EQ(mode("screen-256color", "", 256, true), ColourDepth::DIRECT); // terminfo says so
  // tmux with TERM=screen: COLORTERM is what the user exported inside.
  EXPECT_EQ(mode("screen", "/tmp/tmux-1000/default,1234,0", 8, false), ColourDepth::DIRECT);
  EXPECT_EQ(mode("xterm-256color", "", 256, false), ColourDepth::DIRECT);
}

TEST(ColourMode, BuiltInValuesKnowDirectAnd16ColourNames) {
  EXPECT_TRUE(builtinCaps("xterm-direct").directColour);
  EXPECT_FALSE(builtinCaps("xterm-256color").directColour);
  EXPECT_EQ(builtinCaps("xterm-256color").colours, 256);
  EXPECT_EQ(builtinCaps("xterm-16color").colours, 16);
  EXPECT_EQ(builtinCaps("xterm").colours, 8);
}

// Terminfo entries of our own, compiled with tic into a directory that
// TERMINFO points at while the test runs.
class TerminfoColours : public ::testing::Test {
protected:
  test_support::TempDir dir{"zamterminfo"};
  std::optional<std::string> savedTerminfo;

  void SetUp() override {
    if (const char *t = std::getenv("TERMINFO"))
      savedTerminfo = t;
    dir.writeFile("entries.src", "zam-plain|no 24-bit colour, colors#256, am,\n"
                                 "zam-rgb|RGB flag, colors#256, RGB, am,\n"
                                 "zam-rgbnum|RGB as a number, colors#0x1000000, RGB#8, am,\n"
                                 "zam-tc|tmux Tc flag, colors#256, Tc, am,\n"
                                 "zam-eight|eight colours, colors#8, am,\n");
    std::string tic =
        "tic -x -o '" + dir.path.string() + "' '" + dir.file("entries.src") + "' >/dev/null 2>&1";
    if (std::system(tic.c_str()) != 0)
      GTEST_SKIP() << "tic cannot compile terminfo entries here";
    ::setenv("TERMINFO", dir.path.c_str(), 1);
  }
  void TearDown() override {
    if (savedTerminfo)
      ::setenv("TERMINFO", savedTerminfo->c_str(), 1);
    else
      ::unsetenv("TERMINFO");
  }
};

TEST_F(TerminfoColours, RgbAndTcMean24BitColour) {
  struct Case {
    const char *term;
    int colours;
    bool directColour;
  };
  const Case cases[] = {
      {"zam-plain", 256, false}, {"zam-rgb", 256, true},  {"zam-rgbnum", 0x1000000, true},
      {"zam-tc", 256, true},     {"zam-eight", 8, false},
  };
  for (const Case &c : cases) {
    TerminalCaps caps = loadTerminalCaps(c.term, -1);
    ASSERT_TRUE(caps.fromTerminfo) << c.term;
    EXPECT_EQ(caps.colours, c.colours) << c.term;
    EXPECT_EQ(caps.directColour, c.directColour) << c.term;
  }
}

} // namespace
