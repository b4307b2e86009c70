// The dialer's colours in each colour mode, as libvterm shows the cells.
#include "tests/e2e/dialer_fixture.h"

using namespace e2e;

namespace {

// What a cell shows: a palette index, or kDirectColour with the RGB value.
struct Colour {
  int index;
  std::uint32_t rgb = 0;
  bool operator==(const Colour &) const = default;
};

Colour foreground(const ScreenCell &c) {
  return {c.fg, c.fg == kDirectColour ? c.fgRgb : 0};
}
Colour background(const ScreenCell &c) {
  return {c.bg, c.bg == kDirectColour ? c.bgRgb : 0};
}

std::ostream &operator<<(std::ostream &out, const Colour &c) {
  if (c.index == kDirectColour)
    return out << "rgb " << std::hex << c.rgb << std::dec;
  return out << "index " << c.index;
}

struct ModeCase {
  const char *what;
  std::vector<std::string> environment; // over the harness's (ZAM_PALETTE=terminal)
  Colour barFg, barBg;                  // the bar, 0x7F: bright white on light grey
  Colour keysFg, keysBg;                // key names, 0x1E: yellow on blue
  bool barBold;
};

void PrintTo(const ModeCase &c, std::ostream *out) {
  *out << c.what;
}

const Colour DIRECT_WHITE{kDirectColour, 0xFFFFFF};
const Colour DIRECT_GREY{kDirectColour, 0xAAAAAA};
const Colour DIRECT_YELLOW{kDirectColour, 0xFFFF55};
const Colour DIRECT_BLUE{kDirectColour, 0x0000AA};

// clang-format off
const ModeCase MODES[] = {
    {"COLORTERM=truecolor", {"COLORTERM=truecolor", "ZAM_PALETTE"},
     DIRECT_WHITE, DIRECT_GREY, DIRECT_YELLOW, DIRECT_BLUE, false},
    {"COLORTERM=24bit", {"COLORTERM=24bit", "ZAM_PALETTE"},
     DIRECT_WHITE, DIRECT_GREY, DIRECT_YELLOW, DIRECT_BLUE, false},
    {"256 colours (xterm-256color)", {"ZAM_PALETTE"}, {231}, {248}, {227}, {19}, false},
    {"ZAM_PALETTE=terminal over truecolor", {"COLORTERM=truecolor", "ZAM_PALETTE=terminal"},
     {15}, {7}, {11}, {4}, false},
    {"16 colours (xterm-16color)", {"TERM=xterm-16color", "ZAM_PALETTE"},
     {15}, {7}, {11}, {4}, false},
    // The bar's bright white on light grey reduces to white on white: black.
    {"8 colours (xterm): bright as bold", {"TERM=xterm", "ZAM_PALETTE"},
     {0}, {7}, {3}, {4}, false},
    // screen passes the outer terminal's COLORTERM on, but shows no 24 bits.
    {"GNU screen with an inherited COLORTERM: its own 8 colours",
     {"TERM=screen", "COLORTERM=truecolor", "TMUX", "ZAM_PALETTE"}, {0}, {7}, {3}, {4}, false},
};
// clang-format on

struct ColourE2E : ::testing::Test {
  DialerInstall install;
  void SetUp() override { writeConfig(install, quietConfig()); }

  // The browse screen, the dialer started with these environment entries.
  DialerSession browse(const std::vector<std::string> &environment) {
    ProgramOptions options;
    // The shell's text after the dialer shows the colours it was left with.
    options.path = "/bin/sh";
    options.args = {"-c", "\"$0\"; printf AFTER", install.exe()};
    options.preload = shellScreen({"$ zamn"}, 1, 0);
    options.environment = environment;
    DialerSession s{startProgram(options), 25};
    EXPECT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
    sendKeys(s.program, " ");
    EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
    EXPECT_TRUE(s.waitFor(25, "F1:Hlp")) << s.dump();
    return s;
  }
};

struct ColourModes : ColourE2E, ::testing::WithParamInterface<ModeCase> {};

TEST_P(ColourModes, TheBarAndTheKeyNamesShowInTheModesColours) {
  const ModeCase &mode = GetParam();
  auto s = browse(mode.environment);
  ASSERT_FALSE(HasFailure());

  ScreenCell bar = s.cell(20, 10);
  EXPECT_EQ(foreground(bar), mode.barFg);
  EXPECT_EQ(background(bar), mode.barBg);
  EXPECT_EQ(bar.bold, mode.barBold);
  ScreenCell keyName = s.cell(25, 3);
  EXPECT_EQ(foreground(keyName), mode.keysFg);
  EXPECT_EQ(background(keyName), mode.keysBg);

  // One mode for the whole panel: no cell falls back to another form.
  bool direct = mode.barFg.index == kDirectColour;
  bool palette = mode.barFg.index > 15;
  for (int row = 15; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ScreenCell c = s.cell(row, col);
      EXPECT_EQ(c.fg == kDirectColour, direct) << "row " << row << " col " << col;
      EXPECT_EQ(c.bg == kDirectColour, direct) << "row " << row << " col " << col;
      if (!direct) {
        EXPECT_EQ(c.bg > 15, palette) << "row " << row << " col " << col;
      }
    }

  auto status = exitDialer(s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited && status->code == 0);
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return rowText(p, 1) == "AFTER"; }))
      << s.dump();
  ScreenCell after = cellAt(s.program, 1, 0);
  EXPECT_EQ(after.fg, kDefaultColour) << "colours reset at exit";
  EXPECT_EQ(after.bg, kDefaultColour);
}

TEST_F(ColourE2E, AMonochromeTerminalGetsNoColourWhateverColortermSays) {
  auto s = browse({"TERM=vt220", "COLORTERM=truecolor", "ZAM_PALETTE"});
  ASSERT_FALSE(HasFailure());
  for (int row = 15; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ScreenCell c = s.cell(row, col);
      EXPECT_EQ(c.fg, kDefaultColour) << "row " << row << " col " << col;
      EXPECT_EQ(c.bg, kDefaultColour) << "row " << row << " col " << col;
    }
  EXPECT_TRUE(s.cell(20, 10).reverse) << "the bar in reverse video";
}

INSTANTIATE_TEST_SUITE_P(Modes, ColourModes, ::testing::ValuesIn(MODES),
                         [](const auto &info) { return "Mode" + std::to_string(info.index); });

} // namespace
