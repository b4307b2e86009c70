// The hot key on row 23: its display and its capture from scripted make codes.
#include "configurator/hot_key.h"

#include "platform/host.h"
#include "platform/memory/memory_host.h"
#include "tests/support/screen_cells.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using configurator::EditorColors;

// Rows and columns count from 1 here, while the cursor state counts from 0; that is why the cursor
// checks below subtract 1.
constexpr int ROW = 23;
constexpr int MASK_COL = 67;
constexpr int CODE_COL = 76;
// Three different attributes, so a cell drawn in the wrong one of them is noticed.
constexpr EditorColors COLORS{0x17, 0x1E, 0x70};
// A release code is the make code plus 0x80: Alt is 56, or 0x38, and gives 0xB8; Space is 57, or
// 0x39, and gives 0xB9.
constexpr int RELEASE_ALT = 0xB8;
constexpr int RELEASE_SPACE = 0xB9;
// Sent ahead of the code of an extended key, such as the right Alt or Ctrl.
constexpr int PREFIX = 0xE0;

class HotKey : public ::testing::Test {
protected:
  void SetUp() override {
    memhost::reset();
    // Row 23 as the editor drew it, so cells the capture must not touch show.
    for (int col = 1; col <= platform::SCREEN_COLS; ++col)
      platform::writeCell(ROW, col, platform::makeCell('.', 0x07));
  }

  static std::string text(int col) { return test_support::screenText(ROW, col, 2); }
  static void expectAttr(int col, int attr) {
    EXPECT_EQ(test_support::screenAttr(ROW, col), attr) << "column " << col;
    EXPECT_EQ(test_support::screenAttr(ROW, col + 1), attr) << "column " << col + 1;
  }
  // Each refused press sounds one tone. Pitch and length are checked while counting, so any other
  // sound during the capture fails the test too.
  static std::size_t refusals() {
    std::size_t n = 0;
    for (const memhost::Tone &t : memhost::tones()) {
      EXPECT_EQ(t.hertz, 500);
      EXPECT_EQ(t.ticks, 2u);
      ++n;
    }
    return n;
  }
};

struct CaptureCase {
  const char *what;
  std::vector<int> codes;
  std::int16_t hotKey;
  std::string mask, code;
  std::size_t refusals;
};

// Deriving from HotKey resets the host and redraws the row of dots before each case.
class HotKeyCapture : public HotKey, public ::testing::WithParamInterface<CaptureCase> {};

// The capture takes two modifier presses, joins their bits and then takes one more press as the
// key. Right Shift counts 1, left Shift 2, Ctrl 4 and Alt 8, so Ctrl and Alt give 0x0C, and F10,
// code 68 or 0x44, completes 0x0C44. Joining rather than adding makes the same modifier twice
// equal to itself once. Among 30, 56, 16, 44, 42, 57 the three letters are refused, leaving Alt
// and left Shift for 0x0A and Space as the key.
TEST_P(HotKeyCapture, StoresMaskAndScanCodeAndShowsThem) {
  const CaptureCase &c = GetParam();
  for (int code : c.codes)
    memhost::pushScanCodes({code});
  EXPECT_EQ(configurator::captureHotKey(COLORS), c.hotKey) << c.what;
  // The script must be used up: refused presses, releases and prefixes are consumed, and the
  // capture does not return before the key press.
  EXPECT_EQ(memhost::scanCodesLeft(), 0u) << c.what;
  EXPECT_EQ(text(MASK_COL), c.mask) << c.what;
  EXPECT_EQ(text(CODE_COL), c.code) << c.what;
  expectAttr(MASK_COL, COLORS.value);
  expectAttr(CODE_COL, COLORS.value);
  EXPECT_EQ(refusals(), c.refusals) << c.what;
  // The cells beside the two displays are the editor's.
  EXPECT_EQ(test_support::screenText(ROW, MASK_COL - 1, 1), ".");
  EXPECT_EQ(test_support::screenText(ROW, MASK_COL + 2, 7), ".......");
  EXPECT_EQ(test_support::screenText(ROW, CODE_COL + 2, 1), ".");
}

// clang-format off
const CaptureCase CAPTURES[] = {
    {"Alt twice, then Space", {56, 56, 57}, 0x0839, "08", "39", 0},
    {"Ctrl, Alt, F10", {29, 56, 68}, 3140, "0C", "44", 0},
    {"right Shift twice is right Shift alone", {54, 54, 30}, 0x011E, "01", "1E", 0},
    {"right and left Shift", {54, 42, 30}, 0x031E, "03", "1E", 0},
    {"left Shift and Ctrl", {42, 29, 1}, 0x0601, "06", "01", 0},
    {"a modifier may be the key", {56, 56, 56}, 0x0838, "08", "38", 0},
    {"letters while a modifier is expected are refused and not counted",
     {30, 56, 16, 44, 42, 57}, 0x0A39, "0A", "39", 3},
    {"releases and prefixes are passed over, never refused",
     {RELEASE_ALT, 56, RELEASE_ALT, PREFIX, 56, RELEASE_ALT, PREFIX, RELEASE_SPACE, 57}, 0x0839,
     "08", "39", 0},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Presses, HotKeyCapture, ::testing::ValuesIn(CAPTURES));

// Code 0 stands for the lost terminal and makes the capture return 0. It leaves the screen as it
// was at that moment, which lets the open mask input be examined.
TEST_F(HotKey, MaskInputIsOpenInTheInputColourWhileTheModifiersAreRead) {
  memhost::pushScanCodes({0}); // the terminal goes while the first press is awaited
  EXPECT_EQ(configurator::captureHotKey(COLORS), 0);
  EXPECT_EQ(text(MASK_COL), "  ");
  expectAttr(MASK_COL, COLORS.input);
  EXPECT_EQ(text(CODE_COL), ".."); // not reached
  platform::CursorState cursor = platform::cursorState();
  EXPECT_EQ(cursor.row, ROW - 1);
  EXPECT_EQ(cursor.col, MASK_COL - 1);
  EXPECT_EQ(cursor.startLine & 0x20, 0) << "the cursor is visible";
}

// Ctrl and left Shift complete the mask, 4 + 2 = 6, before the terminal goes. The return value is
// 0 all the same: a finished mask without a key is not handed back, though it stays on the screen.
TEST_F(HotKey, KeyInputIsOpenInTheInputColourOnceTheMaskIsShown) {
  memhost::pushScanCodes({29, 42, 0});
  EXPECT_EQ(configurator::captureHotKey(COLORS), 0);
  EXPECT_EQ(text(MASK_COL), "06");
  expectAttr(MASK_COL, COLORS.value);
  EXPECT_EQ(text(CODE_COL), "  ");
  expectAttr(CODE_COL, COLORS.input);
  platform::CursorState cursor = platform::cursorState();
  EXPECT_EQ(cursor.row, ROW - 1);
  EXPECT_EQ(cursor.col, CODE_COL - 1);
}

// Bit 0x20 of the start line hides the cursor; it is set beforehand so that the capture itself has
// to clear it.
TEST_F(HotKey, HiddenCursorIsShownForTheCapture) {
  platform::CursorState hidden = platform::cursorState();
  hidden.startLine |= 0x20;
  platform::setCursorState(hidden);
  memhost::pushScanCodes({0});
  configurator::captureHotKey(COLORS);
  EXPECT_EQ(platform::cursorState().startLine & 0x20, 0);
}

// No codes are scripted, so the capture has to notice the hang-up by itself, and it must not sound
// a refusal for it.
TEST_F(HotKey, GoneTerminalEndsTheCaptureAtOnce) {
  memhost::hangUp();
  EXPECT_EQ(configurator::captureHotKey(COLORS), 0);
  EXPECT_TRUE(memhost::tones().empty());
}

struct ShowCase {
  std::int16_t hotKey;
  std::string mask, code;
};

class HotKeyDisplay : public HotKey, public ::testing::WithParamInterface<ShowCase> {};

// Drawing a stored key uses the value colour for both parts and leaves the dots between them
// alone. 0xFEDC is negative as a 16-bit number yet must still show as FE and DC.
TEST_P(HotKeyDisplay, ShowsTwoUpperCaseHexDigitsEachInTheValueColour) {
  const ShowCase &c = GetParam();
  configurator::showHotKey(c.hotKey, COLORS);
  EXPECT_EQ(text(MASK_COL), c.mask);
  EXPECT_EQ(text(CODE_COL), c.code);
  expectAttr(MASK_COL, COLORS.value);
  expectAttr(CODE_COL, COLORS.value);
  EXPECT_EQ(test_support::screenText(ROW, MASK_COL + 2, 7), ".......");
}

// A record shorter than the hot key's field reads as 0; a stray file can hold
// any 16 bits.
INSTANTIATE_TEST_SUITE_P(
    Values, HotKeyDisplay,
    ::testing::Values(ShowCase{0x0839, "08", "39"}, ShowCase{0x0C44, "0C", "44"},
                      ShowCase{0x0A1F, "0A", "1F"}, ShowCase{0x0000, "00", "00"},
                      ShowCase{0x0005, "00", "05"},
                      ShowCase{static_cast<std::int16_t>(0xFEDC), "FE", "DC"}));

} // namespace
