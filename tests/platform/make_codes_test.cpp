// PC make codes for the raw scan-code capture: raw console bytes, kitty's
// key events and the chords of ordinary keys.
#include "platform/terminal/make_codes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

using Codes = std::vector<std::uint8_t>;

// One row of the chord table. The expected rows show how a chord fills up: one modifier is sent
// twice before its key (Alt+Space is 56, 56, 57), two modifiers once each (29, 42, 88), and a key
// with no modifier gives a single code.
struct ChordCase {
  const char *what;
  // The key code may carry a modifier of its own: CTRL_F12 with only Shift in `held` still expects
  // Ctrl's 29 first, then Shift's 42.
  KeyCode key;
  // Filled by position in the rows: Shift, Alt, Ctrl. Swapping the order of these flags would
  // silently change what each row tests.
  Modifiers held;
  // In sending order; empty where the key code has no PC key behind it, such as HANGUP.
  Codes codes;
};

class ChordMakeCodes : public ::testing::TestWithParam<ChordCase> {};

TEST_P(ChordMakeCodes, GiveThePcKeyboardsBytesForTheChord) {
  const ChordCase &c = GetParam();
  // Whole vectors are compared, so a missing repeat or swapped modifiers fail as much as a wrong
  // code does.
  EXPECT_EQ(chordMakeCodes(c.key, c.held), c.codes) << c.what;
}

// clang-format off
const ChordCase CHORDS[] = {
    {"Alt+Space: Alt and its repeat, then Space", key::SPACE, {false, true, false}, {56, 56, 57}},
    {"Ctrl+Shift+F12: Ctrl, then Shift, then F12", key::CTRL_F12, {true, false, false}, {29, 42, 88}},
    {"a plain letter alone", 'a', {}, {30}},
    {"an upper-case letter is Shift with it", 'A', {}, {42, 42, 30}},
    {"a Ctrl letter is Ctrl with it", 3, {}, {29, 29, 46}},
    {"F10", key::F10, {}, {68}},
    {"Alt+X from its own code", key::ALT_X, {}, {56, 56, 45}},
    {"Alt+F4", key::ALT_F4, {}, {56, 56, 62}},
    {"Shift+F1", key::SHIFT_F1, {}, {42, 42, 59}},
    {"Ctrl+Home", key::CTRL_HOME, {}, {29, 29, 71}},
    {"Alt+1 and Alt+0", key::ALT_0, {}, {56, 56, 11}},
    {"Alt+Down", key::ALT_DOWN, {}, {56, 56, 80}},
    {"F11 and F12", key::F12, {}, {88}},
    {"Esc Enter Tab Backspace", key::ESC, {}, {1}},
    {"Enter", key::ENTER, {}, {28}},
    {"Ctrl+Enter", key::CTRL_ENTER, {}, {29, 29, 28}},
    {"a shifted digit is Shift with the digit", '!', {}, {42, 42, 2}},
    {"a symbol", '/', {}, {53}},
    {"Shift+Tab", key::SHIFT_TAB, {}, {42, 42, 15}},
    {"Ctrl+Alt with a letter the decoder saw", 'x', {false, true, true}, {29, 56, 45}},
    {"a CP437 character without a key", static_cast<KeyCode>(130), {}, {}},
    {"the terminal gone", key::HANGUP, {}, {}},
    {"a character CP437 lacks", key::UNTYPABLE, {}, {}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Keys, ChordMakeCodes, ::testing::ValuesIn(CHORDS));

// A make code is 1 to 127. The same key let go has the top bit set: 0x38 is Alt pressed, 0x38 +
// 0x80 = 0xB8 is Alt released.
TEST(RawConsoleBytes, OnlyMakeCodesCount) {
  EXPECT_EQ(rawConsoleMakeCode(0x38), std::optional<std::uint8_t>(56)); // Alt pressed
  EXPECT_EQ(rawConsoleMakeCode(0x01), std::optional<std::uint8_t>(1));
  EXPECT_EQ(rawConsoleMakeCode(0x7F), std::optional<std::uint8_t>(127));
  EXPECT_EQ(rawConsoleMakeCode(0xB8), std::nullopt); // Alt let go
  EXPECT_EQ(rawConsoleMakeCode(0xE0), std::nullopt); // prefix of the grey keys
  EXPECT_EQ(rawConsoleMakeCode(0xE1), std::nullopt); // prefix of Pause
  // Zero names no key, with the release bit or without it.
  EXPECT_EQ(rawConsoleMakeCode(0x80), std::nullopt);
  EXPECT_EQ(rawConsoleMakeCode(0x00), std::nullopt);
}

// Every make code the scan finds in the bytes, in order.
Codes scanAll(std::string bytes) {
  Codes codes;
  // A view into the by-value parameter, which outlives the loop; consuming bytes only moves the
  // view's start.
  std::string_view rest = bytes;
  while (!rest.empty()) {
    KittyStep step = scanKittyEvent(rest);
    // Nothing used means the rest is an unfinished sequence. No more bytes will come here, so
    // without this break the loop would never end.
    if (step.used == 0)
      break;
    rest.remove_prefix(step.used);
    // Releases, replies and stray bytes are used up without giving a code, so an empty code must
    // not stop the scan.
    if (step.makeCode)
      codes.push_back(*step.makeCode);
  }
  return codes;
}

struct KittyCase {
  const char *what;
  // May hold several events back to back, as one read from a terminal can.
  std::string bytes;
  Codes codes;
};

class KittyEvents : public ::testing::TestWithParam<KittyCase> {};

TEST_P(KittyEvents, PressesAndRepeatsGiveMakeCodes) {
  const KittyCase &c = GetParam();
  // Two Alt presses of 10 bytes each, for instance, take two steps and give 56, 56.
  EXPECT_EQ(scanAll(c.bytes), c.codes) << c.what;
}

// clang-format off
const KittyCase KITTY[] = {
    {"left Alt, right Alt", "\x1b[57443;3u\x1b[57449;3u", {56, 56}},
    {"left and right Shift, both Ctrls", "\x1b[57441;2u\x1b[57447;2u\x1b[57442;5u\x1b[57448;5u", {42, 54, 29, 29}},
    {"releases give nothing", "\x1b[57443;1:3u\x1b[32;1:3u\x1b[1;1:3A", {}},
    {"a held modifier repeats its code", "\x1b[57443;3:2u", {56}},
    {"press with its event type spelt out", "\x1b[32;3:1u", {57}},
    {"letters by their unshifted key", "\x1b[97u\x1b[97;2u\x1b[122;5u", {30, 30, 44}},
    {"digits and symbols", "\x1b[49u\x1b[48u\x1b[47u", {2, 11, 53}},
    {"Esc Enter Tab Backspace", "\x1b[27u\x1b[13u\x1b[9u\x1b[127u", {1, 28, 15, 14}},
    {"arrows", "\x1b[A\x1b[1;1B\x1b[1;3:1C\x1b[D", {72, 80, 77, 75}},
    {"Home End", "\x1b[H\x1b[F", {71, 79}},
    {"F1 F2 F4 and kitty's F3", "\x1b[P\x1b[1;2Q\x1b[S\x1b[13~", {59, 60, 62, 61}},
    {"F5 to F12", "\x1b[15~\x1b[17~\x1b[21~\x1b[23~\x1b[24;5~", {63, 64, 68, 87, 88}},
    {"Insert Delete PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {82, 83, 73, 81}},
    {"keypad 7 and keypad Enter", "\x1b[57406u\x1b[57414u", {71, 28}},
    {"Caps Lock", "\x1b[57358u", {58}},
    {"keys the PC lacks", "\x1b[57376u\x1b[57445u\x1b[233u", {}},
    {"replies and stray bytes are passed over", "\x1b[?1u\x1b[?62;22cabc\x1b[24;80R\x1b[32u", {57}},
    {"a sequence broken off by another", "\x1b[57\x1b[57443u", {56}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Events, KittyEvents, ::testing::ValuesIn(KITTY));

// A caller must keep the bytes when `used` is 0 and scan again once more have arrived; even a lone
// Escape may begin a sequence.
TEST(KittyEvents, AnUnfinishedSequenceWaits) {
  EXPECT_EQ(scanKittyEvent("\x1b[5744").used, 0u);
  EXPECT_EQ(scanKittyEvent("\x1b").used, 0u);
  // One call stops after the first complete event: ESC, [, five digits, ;, 3 and u make 10 bytes,
  // and the three of the broken-off tail stay for the next call.
  KittyStep whole = scanKittyEvent("\x1b[57443;3u\x1b[3");
  EXPECT_EQ(whole.used, 10u);
  EXPECT_EQ(whole.makeCode, std::optional<std::uint8_t>(56));
}

} // namespace
