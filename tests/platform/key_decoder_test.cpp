// The terminal's bytes to keys: sequences, characters, pastes and replies.
#include "platform/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

using platform::InputEvent;
using platform::InputKind;
using platform::KeyDecoder;

// Keeps the order of the keys and drops events of other kinds, so a test that must notice a stray
// reply has to look at the events themselves.
std::vector<KeyCode> keysOf(const std::vector<InputEvent> &events) {
  std::vector<KeyCode> keys;
  for (const InputEvent &e : events)
    if (e.kind == InputKind::KEY)
      keys.push_back(e.key);
  return keys;
}

// Feeds the bytes, then lets the escape timeout pass.
std::vector<KeyCode> decodeAll(KeyDecoder &d, const std::string &bytes) {
  // The events start empty on each call, but the decoder is the caller's and keeps its state, so a
  // second call continues where the first one left it.
  std::vector<InputEvent> events;
  platform::feedBytes(d, bytes, events);
  platform::flushPending(d, events);
  return keysOf(events);
}

// One row of the table: a label, the raw input and the keys that must come out, in order.
struct DecodeCase {
  const char *what;
  // A std::string because one case holds a NUL, which would end a C string. Some literals below
  // are split, as in "\x1b" "c", because a hex escape takes in every hex digit after it: written
  // together, the c would become part of the number.
  std::string bytes;
  std::vector<KeyCode> keys;
};

// GoogleTest finds this by the argument's type, so it has to stay in the namespace of DecodeCase.
// A failing case is then shown by its label and not as a dump of bytes.
void PrintTo(const DecodeCase &c, std::ostream *os) {
  *os << c.what;
}

class KeyDecoderTable : public ::testing::TestWithParam<DecodeCase> {};

// Modifier parameters are one plus a sum of bits: Shift 1, Alt 2, Ctrl 4. So ESC [ 1;5 H is
// Ctrl+Home, as 5 = 1 + 4, and kitty's 133 = 1 + 4 + 128 is still Ctrl+Home, the 128 being Num
// Lock.
TEST_P(KeyDecoderTable, DecodesBytesToKeyCodes) {
  const DecodeCase &c = GetParam();
  // Each case gets a new decoder for UTF-8 input with no terminfo strings, so the table shows the
  // built-in sequences alone and no case inherits an open paste or held bytes.
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  // The timeout in decodeAll matters for the cases that stop early: ESC [ with nothing after it
  // becomes Alt+[ only because the wait has ended.
  EXPECT_EQ(decodeAll(d, c.bytes), c.keys) << c.what;
}

// clang-format off
const DecodeCase CASES[] = {
    {"CR is Enter", "\r", {13}},
    {"LF is Ctrl+Enter", "\n", {10}},
    {"DEL is Backspace", "\x7f", {8}},
    {"BS is Backspace", "\b", {8}},
    {"Tab", "\t", {9}},
    {"Ctrl+A", "\x01", {1}},
    {"plain text", "aZ1", {'a', 'Z', '1'}},
    {"lone ESC after the timeout", "\x1b", {27}},
    {"xterm Up", "\x1b[A", {key::UP}},
    {"application Up", "\x1bOA", {key::UP}},
    {"Down Right Left", "\x1b[B\x1b[C\x1b[D", {key::DOWN, key::RIGHT, key::LEFT}},
    {"xterm Home End", "\x1b[H\x1b[F", {key::HOME, key::END}},
    {"application Home End", "\x1bOH\x1bOF", {key::HOME, key::END}},
    {"VT220 Home Ins Del End PgUp PgDn", "\x1b[1~\x1b[2~\x1b[3~\x1b[4~\x1b[5~\x1b[6~",
     {key::HOME, key::INS, key::DEL, key::END, key::PGUP, key::PGDN}},
    {"rxvt Home End", "\x1b[7~\x1b[8~", {key::HOME, key::END}},
    {"xterm Ctrl+Home Ctrl+End", "\x1b[1;5H\x1b[1;5F", {key::CTRL_HOME, key::CTRL_END}},
    {"VT220 Ctrl+Home Ctrl+End", "\x1b[1;5~\x1b[4;5~", {key::CTRL_HOME, key::CTRL_END}},
    {"rxvt Ctrl+Home Ctrl+End", "\x1b[7^\x1b[8^", {key::CTRL_HOME, key::CTRL_END}},
    {"Ctrl+Left Ctrl+Right", "\x1b[1;5D\x1b[1;5C", {key::CTRL_LEFT, key::CTRL_RIGHT}},
    {"rxvt Ctrl+Right", "\x1bOc", {key::CTRL_RIGHT}},
    {"Shift+Up is Up", "\x1b[1;2A", {key::UP}},
    {"rxvt Shift+Up is Up", "\x1b[a", {key::UP}},
    {"Alt+Up", "\x1b[1;3A", {key::ALT_UP}},
    {"rxvt Alt+Up", "\x1b\x1b[A", {key::ALT_UP}},
    {"modifiers with Num Lock (kitty)", "\x1b[1;133H", {key::CTRL_HOME}},
    {"xterm F1-F4", "\x1bOP\x1bOQ\x1bOR\x1bOS", {key::F1, key::F2, key::F3, key::F4}},
    {"VT220 F1-F5", "\x1b[11~\x1b[12~\x1b[13~\x1b[14~\x1b[15~",
     {key::F1, key::F2, key::F3, key::F4, key::F5}},
    {"Linux console F1 F5", "\x1b[[A\x1b[[E", {key::F1, key::F5}},
    {"F6-F10", "\x1b[17~\x1b[18~\x1b[19~\x1b[20~\x1b[21~",
     {key::F6, key::F7, key::F8, key::F9, key::F10}},
    {"F11 F12", "\x1b[23~\x1b[24~", {key::F11, key::F12}},
    {"Shift+F1 Ctrl+F10 Alt+F2", "\x1b[1;2P\x1b[21;5~\x1b[1;3Q", {key::SHIFT_F1, key::CTRL_F10, key::ALT_F2}},
    {"Shift+F3 (CSI 1;2 R) without a report awaited", "\x1b[1;2R", {key::SHIFT_F3}},
    {"VT220 F13 is Shift+F3", "\x1b[25~", {key::SHIFT_F3}},
    {"Shift+Tab", "\x1b[Z", {key::SHIFT_TAB}},
    {"Ctrl+PgUp Ctrl+PgDn Ctrl+Ins Ctrl+Del", "\x1b[5;5~\x1b[6;5~\x1b[2;5~\x1b[3;5~",
     {key::CTRL_PGUP, key::CTRL_PGDN, key::CTRL_INS, key::CTRL_DEL}},
    {"Ctrl+Up Ctrl+Down Alt+Ins Alt+Del", "\x1b[1;5A\x1b[1;5B\x1b[2;3~\x1b[3;3~",
     {key::CTRL_UP, key::CTRL_DOWN, key::ALT_INS, key::ALT_DEL}},
    {"keypad 5 plain and with Ctrl", "\x1b[E\x1b[1;5E", {key::CENTER, key::CTRL_CENTER}},
    {"Shift/Ctrl/Alt+F11 and F12", "\x1b[23;2~\x1b[24;5~\x1b[23;3~",
     {key::SHIFT_F11, key::CTRL_F12, key::ALT_F11}},
    {"kitty Ctrl+Tab Alt+Tab Shift+Tab", "\x1b[9;5u\x1b[9;3u\x1b[9;2u",
     {key::CTRL_TAB, key::ALT_TAB, key::SHIFT_TAB}},
    {"kitty Alt+Esc Ctrl+Backspace", "\x1b[27;3u\x1b[127;5u", {key::ALT_ESC, key::CTRL_BACKSPACE}},
    {"NUL is Ctrl+2", std::string(1, '\0'), {key::CTRL_2}},
    {"Alt+symbols by scan code", "\x1b-\x1b=\x1b/\x1b\\", {key::ALT_MINUS, key::ALT_EQUALS, key::ALT_SLASH, key::ALT_BACKSLASH}},

    {"Alt+C and Alt+R", "\x1b" "c\x1br", {key::ALT_C, key::ALT_R}},
    {"Alt with Shift gives the same key", "\x1b" "C", {key::ALT_C}},
    {"Alt+letters by scan code", "\x1bq\x1b" "a\x1bz\x1bm", {key::ALT_Q, key::ALT_A, key::ALT_Z, key::ALT_M}},
    {"Alt+digits", "\x1b" "1\x1b" "9\x1b" "0", {key::ALT_1, key::ALT_9, key::ALT_0}},
    {"Alt+Enter Alt+Backspace", "\x1b\r\x1b\x7f", {key::ALT_ENTER, key::ALT_BACKSPACE}},
    {"ESC [ with nothing following is Alt+[", "\x1b[", {key::ALT_LEFT_BRACKET}},
    {"ESC O with nothing following is Alt+O", "\x1bO", {key::ALT_O}},
    {"kitty Esc", "\x1b[27u", {27}},
    {"kitty Ctrl+Enter", "\x1b[13;5u", {10}},
    {"kitty Enter", "\x1b[13u", {13}},
    {"kitty Alt+c", "\x1b[99;3u", {key::ALT_C}},
    {"kitty Ctrl+a", "\x1b[97;5u", {1}},
    {"kitty Backspace", "\x1b[127u", {8}},
    {"kitty sub-parameters", "\x1b[99:67;3:1u", {key::ALT_C}},
    {"kitty releases are no keys", "\x1b[97;1:3u\x1b[1;1:3A\x1b[15;1:3~x", {'x'}},
    {"kitty repeats are keys", "\x1b[97;1:2u\x1b[1;1:2A", {'a', key::UP}},
    {"kitty keypad moves (Num Lock off)", "\x1b[57419u\x1b[57423;5u\x1b[57426u\x1b[57422u",
     {key::UP, key::CTRL_HOME, key::DEL, key::PGDN}},
    {"kitty keypad Enter and digit", "\x1b[57414;5u\x1b[57400u", {10, '1'}},
    {"modifyOtherKeys Ctrl+Enter", "\x1b[27;5;13~", {10}},
    {"SS3 keypad Enter", "\x1bOM", {13}},
    {"keypad Ctrl+Enter and Alt+Enter in application mode", "\x1bO5M\x1bO3M", {10, key::ALT_ENTER}},
    {"keypad application keys: xterm's table", "\x1bOj\x1bOk\x1bOl\x1bOm\x1bOn\x1bOo\x1bOp\x1bOq\x1bOu\x1bOw\x1bOy\x1bOX",
     {'*', '+', ',', '-', '.', '/', '0', '1', '5', '7', '9', '='}},
    {"keypad Tab in application mode", "\x1bOI", {9}},
    {"keypad moves in application cursor mode", "\x1bOA\x1bOH\x1bOF\x1bOE", {key::UP, key::HOME, key::END, key::CENTER}},
    {"modifyOtherKeys Ctrl+Tab and Alt+Ctrl+Enter", "\x1b[27;5;9~\x1b[27;7;13~", {key::CTRL_TAB, 10}},
    {"modifyOtherKeys Ctrl+Enter in the CSI u form", "\x1b[13;5u", {10}},
    {"ESC P typed is Alt+P: no reply awaited", "\x1bP\x1bp", {key::ALT_P, key::ALT_P}},
    {"unknown CSI swallowed whole", "\x1b[99;99zx", {'x'}},
    {"bracketed paste marker swallowed", "\x1b[200~", {}},
    {"focus report swallowed", "\x1b[I", {}},
    {"stray cursor report swallowed", "\x1b[12;40R", {}},
    {"device attributes reply never a key", "\x1b[?1;2c", {}},
    {"kitty flags reply never a key", "\x1b[?1u", {}},
    {"sequence broken off by another", "\x1b[12\x1b[A", {key::UP}},
    {"parameter too large for a number swallowed", "\x1b[99999999999999999999~x", {'x'}},
    {"UTF-8 e acute is CP437 130", "\xc3\xa9", {130}},
    {"UTF-8 box line is CP437 179", "\xe2\x94\x82", {179}},
    {"UTF-8 sharp s and beta", "\xc3\x9f\xce\xb2", {225, 225}},
    {"UTF-8 pound, one half, u umlaut", "\xc2\xa3\xc2\xbd\xc3\xbc", {156, 171, 129}},
    {"no-break space is CP437 255", "\xc2\xa0", {255}},
    {"UTF-8 without a CP437 glyph is untypable", "\xe2\x82\xac" "a", {key::UNTYPABLE, 'a'}},
    {"UTF-8 smiley would be Ctrl+A: untypable", "\xe2\x98\xba", {key::UNTYPABLE}},
    {"four-byte UTF-8 (an emoji) is untypable", "\xf0\x9f\x98\x80", {key::UNTYPABLE}},
    {"Alt with an untypable character is untypable", "\x1b\xe2\x82\xac", {key::UNTYPABLE}},
    {"kitty e acute is CP437 130", "\x1b[233u", {130}},
    {"kitty euro sign is untypable", "\x1b[8364;3u", {key::UNTYPABLE}},
    {"kitty Caps Lock and media keys swallowed", "\x1b[57358u\x1b[57428ux", {'x'}},
    {"UTF-8 C1 control is no character", "\xc2\x85" "c", {'c'}},
    {"UTF-8 surrogate is no character", "\xed\xa0\x80" "d", {'d'}},
    {"overlong UTF-8 is no character", "\xe0\x80\x8d" "e", {'e'}},
    {"broken UTF-8 dropped", "\xa9" "b", {'b'}},
    {"an overlong SS3 sequence dropped whole", "\x1bO" + std::string(100, '1') + "Ab", {'b'}},
    {"an overlong SS3 sequence after ESC ESC dropped whole",
     "\x1b\x1bO" + std::string(100, '1') + "Ab", {'b'}},
    {"an overlong CSI sequence dropped whole", "\x1b[" + std::string(100, '1') + "Ab", {'b'}},

    // Bracketed paste: text, never commands.
    {"pasted CR is a blank", "\x1b[200~ab\rcd\x1b[201~", {'a', 'b', 32, 'c', 'd'}},
    {"pasted LF and CR LF are one blank each", "\x1b[200~a\nb\r\nc\x1b[201~",
     {'a', 32, 'b', 32, 'c'}},
    {"pasted LF CR and CR CR are two line breaks", "\x1b[200~\n\r\r\r\x1b[201~", {32, 32, 32, 32}},
    {"a paste of only a line break is no Enter nor Ctrl+Enter", "\x1b[200~\r\x1b[201~\x1b[200~\n\x1b[201~",
     {32, 32}},
    {"pasted ESC and control characters dropped, the rest typed",
     "\x1b[200~a\x1b[Ab\t\x7f\b\x01\x1b" "c\x1b[201~", {'a', '[', 'A', 'b', 'c'}},
    {"pasted NUL dropped", std::string("\x1b[200~x\0y\x1b[201~", 15), {'x', 'y'}},
    {"pasted UTF-8 is CP437 or untypable", "\x1b[200~\xc3\xa9\xe2\x82\xac\xe2\x94\x82\xc2\x85\x1b[201~",
     {130, key::UNTYPABLE, 179}},
    {"keys after the paste are keys again", "\x1b[200~\r\x1b[201~\r\n\x1b[A", {32, 13, 10, key::UP}},
    {"a pasted start marker is text", "\x1b[200~\x1b[200~a\x1b[201~b", {'[', '2', '0', '0', '~', 'a', 'b'}},
    {"nearly the end marker is text", "\x1b[200~\x1b[201x\x1b[20\x1b[201~", {'[', '2', '0', '1', 'x', '[', '2', '0'}},
    {"Alt before the start marker still opens a paste", "\x1b\x1b[200~\r\x1b[201~", {32}},
    {"a stray end marker swallowed", "\x1b[201~x", {'x'}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoderTable, ::testing::ValuesIn(CASES));

TEST(KeyDecoder, WaitsForTheRestOfASplitSequence) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  // The cuts fall after ESC, inside the parameters of ESC [ 1;5 H, and between the two UTF-8 bytes
  // of e acute.
  for (const char *part : {"\x1b", "[", "1;", "5", "H", "\xc3", "\xa9"}) {
    // Runs before each piece is fed, so it sees what the pieces so far have given: nothing until
    // the H has arrived, then one key while the character is incomplete.
    EXPECT_TRUE(keysOf(events).empty() || keysOf(events).size() == 1);
    platform::feedBytes(d, part, events);
  }
  // No timeout was let pass, so both keys come from their last byte alone and none from a
  // fragment.
  EXPECT_EQ(keysOf(events), (std::vector<KeyCode>{key::CTRL_HOME, 130}));
  EXPECT_FALSE(platform::hasPendingBytes(d));
}

TEST(KeyDecoder, LoneEscWaitsForTheTimeout) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1b", events);
  EXPECT_TRUE(events.empty());
  // This is how a caller learns that a timeout has to run: no event came out, yet a byte is held
  // that may be a key by itself or the start of a sequence.
  EXPECT_TRUE(platform::hasPendingBytes(d));
  platform::flushPending(d, events);
  EXPECT_EQ(keysOf(events), std::vector<KeyCode>{27});
}

TEST(KeyDecoder, TerminfoStringsComeFirst) {
  // The Linux console sends ESC Tab for Shift+Tab; built in it reads Alt+Tab.
  KeyDecoder plain = platform::makeKeyDecoder(true, {});
  // Without terminfo strings, ESC before a character means Alt, and the Tab follows that rule.
  EXPECT_EQ(decodeAll(plain, "\x1b\t"), std::vector<KeyCode>{key::ALT_TAB});
  // The first string overrides a built-in reading. The second agrees with the built-in one, and F1
  // must still come out once.
  KeyDecoder linux =
      platform::makeKeyDecoder(true, {{"\x1b\t", key::SHIFT_TAB}, {"\x1b[[A", key::F1}});
  EXPECT_EQ(decodeAll(linux, "\x1b\t\x1b[[A"), (std::vector<KeyCode>{key::SHIFT_TAB, key::F1}));
}

TEST(KeyDecoder, TerminfoPrefixWaitsInsteadOfAlt) {
  // ESC x would be Alt+X by itself, but it is also the start of this longer string, so the decoder
  // may not decide after two bytes.
  KeyDecoder d = platform::makeKeyDecoder(true, {{"\x1bxy", key::F9}});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1bx", events);
  // Nothing comes out yet. An Alt key given here would leave the y to be typed as a letter.
  EXPECT_TRUE(events.empty());
  platform::feedBytes(d, "y", events);
  EXPECT_EQ(keysOf(events), std::vector<KeyCode>{key::F9});
}

TEST(KeyDecoder, AwaitedCursorReportIsAReportNotF3) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  // ESC [ 1;2 R has two meanings: a cursor report with the numbers 1 and 2, or F3 with Shift, as 2
  // = 1 + 1. The bytes cannot tell them apart, so whoever asks for a report has to set this flag
  // first.
  d.cursorReportExpected = true;
  std::vector<InputEvent> events;
  platform::feedBytes(d, "a\x1b[1;2Rb", events);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], (InputEvent{InputKind::KEY, 'a'}));
  // The zero fills the key, which a report does not have; 1 and 2 are the two numbers of the
  // report.
  EXPECT_EQ(events[1], (InputEvent{InputKind::CURSOR_REPORT, 0, 1, 2}));
  EXPECT_EQ(events[2], (InputEvent{InputKind::KEY, 'b'}));
  // Only one report was asked for: the next one is Shift+F3 again.
  events.clear();
  platform::feedBytes(d, "\x1b[1;2R", events);
  // The flag was used up by the report, without the test clearing it. Otherwise the next Shift+F3
  // would be lost to a report nobody asked for.
  EXPECT_EQ(keysOf(events), std::vector<KeyCode>{key::SHIFT_F3});
}

TEST(KeyDecoder, RepliesAreEventsOfTheirOwn) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  // Neither reply was announced to the decoder. The question mark after ESC [ sets them apart from
  // keys, so they need no flag as the cursor report does.
  platform::feedBytes(d, "\x1b[?1u\x1b[?62;22c", events);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, InputKind::KITTY_FLAGS);
  // The number in ESC [ ? 1 u is handed on as the flags.
  EXPECT_EQ(events[0].flags, 1);
  EXPECT_EQ(events[1].kind, InputKind::DEVICE_ATTRIBUTES);
}

// DECRQSS for DECSCUSR: DCS 1 $ r Ps SP q ST (older xterms: 0 $ r).
TEST(KeyDecoder, AnAwaitedCursorShapeReplyIsAnEventOfItsOwn) {
  // One reply, the shape it must report and the keys typed behind it.
  struct ShapeCase {
    const char *what;
    std::string bytes;
    // Empty means that no CURSOR_SHAPE event may come at all, which differs from an event with
    // shape 0.
    std::optional<int> shape;
    std::vector<KeyCode> keys;
  };
  // In "\x1b\\x" the reply ends with ESC and a backslash, and the x is a key typed after it. Each
  // such key shows that the decoder stops swallowing exactly at the end of the reply.
  const ShapeCase cases[] = {
      {"a steady block", "\x1bP1$r2 q\x1b\\x", 2, {'x'}},
      {"a bar, the old xterm's valid flag", "\x1bP0$r6 q\x1b\\", 6, {}},
      {"ended by BEL", "\x1bP1$r4 q\ay", 4, {'y'}},
      {"not understood: no shape, no keys", "\x1bP0$r\x1b\\z", std::nullopt, {'z'}},
      {"another setting's reply swallowed", "\x1bP1$r0m\x1b\\", std::nullopt, {}},
      {"a shape that is no number swallowed", "\x1bP1$rx q\x1b\\", std::nullopt, {}},
      {"never ended: dropped at the escape timeout", "\x1bP1$r2 q", std::nullopt, {}},
  };
  for (const ShapeCase &c : cases) {
    KeyDecoder d = platform::makeKeyDecoder(true, {});
    // Without an awaited reply, ESC P is Alt+P and the rest of the string would be typed as text.
    // The count opens the way for one control string.
    d.statusRepliesExpected = 1;
    std::vector<InputEvent> events;
    // Fed a byte at a time: a reply split over reads waits for its end.
    for (char b : c.bytes)
      platform::feedBytes(d, std::string(1, b), events);
    // Needed for the case that is never ended: its bytes are still held and must go without
    // leaving a key.
    platform::flushPending(d, events);
    std::optional<int> shape;
    for (const InputEvent &e : events)
      if (e.kind == InputKind::CURSOR_SHAPE)
        shape = e.flags;
    // In the first case the 2 between "$r" and " q" is the shape. A reply without that " q"
    // belongs to another setting, or says the question was not understood, and gives none.
    EXPECT_EQ(shape, c.shape) << c.what;
    EXPECT_EQ(keysOf(events), c.keys) << c.what;
    EXPECT_LE(d.pending.size(), platform::LONGEST_PENDING) << c.what;
  }
}

TEST(KeyDecoder, AnEndlessControlStringStaysWithinTheBound) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  d.statusRepliesExpected = 1;
  std::vector<InputEvent> events;
  // A good beginning with no end, so the decoder has to wait for more while the digits below keep
  // coming.
  platform::feedBytes(d, "\x1bP1$r", events);
  for (int k = 0; k < 200; ++k) {
    platform::feedBytes(d, "2", events);
    // Tested after each byte and not once at the end, since the held bytes may grow and be dropped
    // again in between.
    ASSERT_LE(d.pending.size(), platform::LONGEST_PENDING);
  }
  // A string that outgrew the bound must not be read as a shape from the part that was kept.
  for (const InputEvent &e : events)
    EXPECT_NE(e.kind, InputKind::CURSOR_SHAPE);
}

TEST(KeyDecoder, OnlyOneCursorShapeReplyIsAwaited) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  d.statusRepliesExpected = 1;
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1bP1$r2 q\x1b\\", events);
  // The reply gave its event without a timeout, because its terminator had arrived.
  ASSERT_EQ(events.size(), 1u);
  events.clear();
  // ESC P is a key again, so the first reply has used up the count. Were one still awaited, Alt+P
  // would be taken for the start of a control string and lost.
  EXPECT_EQ(decodeAll(d, "\x1bP"), std::vector<KeyCode>{key::ALT_P});
}

// XTVERSION's reply, asked with the cursor shape: both awaited, each taken.
TEST(KeyDecoder, TheTerminalsNameComesWithItsVersion) {
  // A version reply and whether it names xterm: 1 for XTerm(390), 0 for the others.
  struct VersionCase {
    const char *bytes;
    int namesXterm;
  };
  const VersionCase cases[] = {
      {"\x1bP>|XTerm(390)\x1b\\", 1},
      {"\x1bP>|kitty(0.26.5)\x1b\\", 0},
      {"\x1bP>|tmux 3.3a\x1b\\", 0},
  };
  for (const VersionCase &c : cases) {
    KeyDecoder d = platform::makeKeyDecoder(true, {});
    // Two questions are open, and each reply takes one off the count, whichever kind it is.
    d.statusRepliesExpected = 2;
    std::vector<InputEvent> events;
    // The version comes first and the shape right behind it, a byte at a time, so the end of the
    // first string must not disturb the second. The joined string is a temporary that the loop
    // keeps alive until it is done.
    for (char b : std::string(c.bytes) + "\x1bP1$r2 q\x1b\\")
      platform::feedBytes(d, std::string(1, b), events);
    // Exactly two events: no byte of either reply may slip through as a key.
    ASSERT_EQ(events.size(), 2u) << c.bytes;
    EXPECT_EQ(events[0].kind, InputKind::TERMINAL_VERSION);
    EXPECT_EQ(events[0].flags, c.namesXterm) << c.bytes;
    EXPECT_EQ(events[1].kind, InputKind::CURSOR_SHAPE);
    EXPECT_EQ(decodeAll(d, "\x1bP"), std::vector<KeyCode>{key::ALT_P}) << "none awaited now";
  }
}

// xterm's eightBitInput under LANG=C: Meta sets the high bit. Only in an
// ASCII-only locale, where no typed byte above 0x7F is a character.
TEST(KeyDecoder, EightBitMetaBytesAreAltKeysInAnAsciiOnlyLocale) {
  // The setting is made after construction and needs a decoder that does not read UTF-8, where
  // bytes above 0x7F would be parts of characters.
  KeyDecoder d = platform::makeKeyDecoder(false, {});
  d.eightBitMeta = true;
  // Taking off the high bit gives the key: 0xE3 - 0x80 = 0x63 is c, so Alt+C, and 0x8D becomes
  // 0x0D, so Alt+Enter. 0x9B becomes 0x1B and is Alt+Esc; it does not open a sequence as the C1
  // control CSI would.
  EXPECT_EQ(decodeAll(d, "\xe3\xf2\xb1\x8d\xff\x9b"),
            (std::vector<KeyCode>{key::ALT_C, key::ALT_R, key::ALT_1, key::ALT_ENTER,
                                  key::ALT_BACKSPACE, key::ALT_ESC}));
  // A paste is text: its bytes stay Latin-1 characters.
  EXPECT_EQ(decodeAll(d, "\x1b[200~\xe9\x1b[201~"), std::vector<KeyCode>{130});
  // Latin-1 proper: the same bytes are characters.
  KeyDecoder latin1 = platform::makeKeyDecoder(false, {});
  // Without eightBitMeta, 0xE9 is e acute, CP437 130, and 0xF2 is o grave, CP437 149.
  EXPECT_EQ(decodeAll(latin1, "\xe9\xf2"), (std::vector<KeyCode>{130, 149}));
}

TEST(KeyDecoder, TheAsciiOnlyLocaleIsTheFirstOneSet) {
  // With nothing set the C locale applies, and that one is ASCII-only.
  EXPECT_TRUE(platform::localeIsAsciiOnly(nullptr, nullptr, nullptr));
  EXPECT_TRUE(platform::localeIsAsciiOnly(nullptr, nullptr, "C"));
  // An empty value counts as not set, so the second argument decides and the third is not looked
  // at.
  EXPECT_TRUE(platform::localeIsAsciiOnly("", "POSIX", "de_DE.ISO-8859-1"));
  EXPECT_FALSE(platform::localeIsAsciiOnly(nullptr, nullptr, "de_DE.ISO-8859-1"));
  EXPECT_FALSE(platform::localeIsAsciiOnly("en_US", nullptr, "C"));
  // The whole name has to match, not its beginning: C.UTF-8 starts with C but is no ASCII-only
  // locale.
  EXPECT_FALSE(platform::localeIsAsciiOnly(nullptr, "C.UTF-8", nullptr));
}

TEST(KeyDecoder, DiscardDropsASequenceStillArriving) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1b[", events);
  // Drops the held bytes but remembers that a sequence was under way. The A arriving next is its
  // final byte and is swallowed; only the b is typed.
  platform::discardPending(d);
  platform::feedBytes(d, "Ab", events);
  EXPECT_EQ(keysOf(events), std::vector<KeyCode>{'b'});
}

TEST(KeyDecoder, Latin1InputOutsideUtf8) {
  KeyDecoder d = platform::makeKeyDecoder(false, {});
  EXPECT_EQ(decodeAll(d, "\xe9\xfc"), (std::vector<KeyCode>{130, 129}));
  // Currency sign and copyright have no CP437 byte; a C1 control is no
  // character at all.
  EXPECT_EQ(decodeAll(d, "\xa4\xa9\x85\xa3"),
            (std::vector<KeyCode>{key::UNTYPABLE, key::UNTYPABLE, 156}));
  // The paste rules are the same without UTF-8: CR LF gives one blank, the control 0x85 gives
  // nothing, and the CR behind the end marker is Enter again.
  EXPECT_EQ(decodeAll(d, "\x1b[200~\xe9\xa4\r\n\x85\x1b[201~\r"),
            (std::vector<KeyCode>{130, key::UNTYPABLE, 32, 13}));
}

TEST(KeyDecoder, OverlongGarbageIsDropped) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1b[" + std::string(100, '1'), events);
  // The x comes in a read of its own, after the run has been dropped, and is a key. In the table
  // above, the A stands in the same read as the digits and goes with them.
  platform::feedBytes(d, "x", events);
  EXPECT_EQ(keysOf(events), std::vector<KeyCode>{'x'});
}

TEST(KeyDecoder, AnOverlongSs3RunIsDroppedLikeACsiRun) {
  // The three ways into a long parameter run: SS3, SS3 with Alt before it, and CSI. All must act
  // alike.
  for (std::string start : {"\x1bO", "\x1b\x1bO", "\x1b["}) {
    KeyDecoder d = platform::makeKeyDecoder(true, {});
    std::vector<InputEvent> events;
    platform::feedBytes(d, start + std::string(100, '1'), events);
    // Dropping the run may not give keys, neither an Alt+O for its start nor the digits as typed
    // text.
    EXPECT_TRUE(events.empty());
    EXPECT_LE(d.pending.size(), platform::LONGEST_PENDING);
    platform::feedBytes(d, "x", events);
    EXPECT_EQ(keysOf(events), std::vector<KeyCode>{'x'});
  }
}

// A label and a long input for which only the number of held bytes matters, not the keys.
struct BoundCase {
  const char *what;
  std::string bytes;
};

void PrintTo(const BoundCase &c, std::ostream *os) {
  *os << c.what;
}

// A suite apart from KeyDecoderTable because its parameter is another type.
class PendingBound : public ::testing::TestWithParam<BoundCase> {};

// Whatever arrives, and however it is split into reads, the decoder never
// holds more than the bound: so no input costs more than its length.
TEST_P(PendingBound, TheBytesHeldStayWithinTheBoundWhateverTheReads) {
  const BoundCase &c = GetParam();
  // Reads from one byte up to 4096. Small ones make the decoder resume over and over; at 4096 a
  // run of some 20000 bytes arrives in about five reads.
  for (std::size_t piece : {1, 7, 64, 4096}) {
    // This string has parameters inside an SS3 sequence, so ESC O 2 is the start of a known key.
    // The run of 2s below therefore shares its beginning with a terminfo string before it departs
    // from it.
    KeyDecoder d = platform::makeKeyDecoder(true, {{"\x1bO2;5P", key::CTRL_F1}});
    std::vector<InputEvent> events;
    std::size_t most = 0;
    for (std::size_t at = 0; at < c.bytes.size(); at += piece) {
      // substr shortens the last piece when fewer bytes are left, so the length needs no check
      // here.
      platform::feedBytes(d, std::string_view(c.bytes).substr(at, piece), events);
      // Keeps the highest count seen after a read. Looking only at the end would miss a peak in
      // the middle.
      most = std::max(most, d.pending.size());
    }
    EXPECT_LE(most, platform::LONGEST_PENDING) << c.what << ", " << piece << " bytes a read";
    platform::flushPending(d, events);
    // One timeout has to be enough, even for the case whose paste stays open, or a caller would
    // keep waiting on bytes that never resolve.
    EXPECT_FALSE(platform::hasPendingBytes(d)) << c.what << ", " << piece << " bytes a read";
  }
}

// Used for every run below, so the cost of the suite grows with it: at one byte a read, each case
// makes about this many calls.
const std::size_t LONG_RUN = 20000;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Runs, PendingBound, ::testing::Values(
    BoundCase{"SS3 digits", "\x1bO" + std::string(LONG_RUN, '1')},
    BoundCase{"SS3 semicolons", "\x1bO" + std::string(LONG_RUN, ';')},
    BoundCase{"SS3 digits after ESC ESC", "\x1b\x1bO" + std::string(LONG_RUN, '2')},
    BoundCase{"CSI digits", "\x1b[" + std::string(LONG_RUN, '1')},
    BoundCase{"CSI digits after ESC ESC", "\x1b\x1b[" + std::string(LONG_RUN, '9')},
    BoundCase{"CSI intermediates", "\x1b[1" + std::string(LONG_RUN, ' ')},
    BoundCase{"ESC after ESC", std::string(LONG_RUN, '\x1b')},
    BoundCase{"UTF-8 lead bytes", std::string(LONG_RUN, '\xf0')},
    BoundCase{"a long paste of end-marker beginnings",
              "\x1b[200~" + std::string(LONG_RUN, '\x1b') + "\x1b[20\x1b[20\xe2\x82"},
    BoundCase{"Alt with UTF-8 lead bytes", "\x1b\xf0\x9f" + std::string(LONG_RUN, '\xe2')}));
// clang-format on

// Pastes as they come over a slow line: every split point, down to one
// byte a read, gives the keys the whole paste gives.
TEST(KeyDecoder, APasteSplitAnywhereGivesTheSameKeys) {
  // The first has a CR LF pair to cut through, the second has UTF-8 characters and two pastes in a
  // row, the third has beginnings of the end marker that turn out to be text.
  const std::string pastes[] = {
      "\x1b[200~ab\r\ncd\x1b[201~\r",
      "x\x1b[200~\xc3\xa9\x1b[201~\x1b[200~\xe2\x82\xac\n\x1b[201~\n",
      "\x1b[200~\x1b[201x\x1b[20\r\x1b[201~\x1b[A",
  };
  for (const std::string &paste : pastes) {
    KeyDecoder whole = platform::makeKeyDecoder(true, {});
    // What is expected comes from the decoder itself, fed in one go, so this test proves only that
    // splitting changes nothing. The keys as such are fixed by the table.
    std::vector<KeyCode> expected = decodeAll(whole, paste);
    // From 1 to one less than the size, so neither part is empty. In the first paste a cut at 9
    // falls between CR and LF, which must still give one blank.
    for (std::size_t cut = 1; cut < paste.size(); ++cut) {
      KeyDecoder d = platform::makeKeyDecoder(true, {});
      std::vector<InputEvent> events;
      platform::feedBytes(d, paste.substr(0, cut), events);
      platform::feedBytes(d, paste.substr(cut), events);
      // No timeout is let pass here, unlike in decodeAll, so the second part has to finish
      // everything.
      EXPECT_EQ(keysOf(events), expected) << "cut at " << cut;
    }
    KeyDecoder d = platform::makeKeyDecoder(true, {});
    std::vector<InputEvent> events;
    for (char c : paste)
      platform::feedBytes(d, std::string(1, c), events);
    EXPECT_EQ(keysOf(events), expected) << "a byte a read";
  }
}

TEST(KeyDecoder, AnUnterminatedPasteOutlastsTheEscapeTimeout) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1b[200~a", events);
  // The escape timeout passes with the paste open and must not close it: the CR fed next is a
  // blank, 32, and not Enter.
  platform::flushPending(d, events);
  platform::feedBytes(d, "\r", events);
  platform::flushPending(d, events);
  // The end marker's first bytes wait for its rest with no timeout to run.
  platform::feedBytes(d, "\x1b[20", events);
  EXPECT_FALSE(platform::hasPendingBytes(d));
  // The held start of the marker survives this flush. Were it given up, the 1~ that follows would
  // be typed as text and the paste would stay open.
  platform::flushPending(d, events);
  platform::feedBytes(d, "1~\r", events);
  // The last CR comes after the completed marker, so it is Enter, 13, while the one inside the
  // paste was 32.
  EXPECT_EQ(keysOf(events), (std::vector<KeyCode>{'a', 32, 13}));
  EXPECT_FALSE(platform::hasPendingBytes(d));
}

// A paste that never ends (the end marker lost) is over once its pause has
// passed: Esc, F2 and F10 are keys again, an end marker cut off with it too.
TEST(KeyDecoder, AnUnterminatedPasteEndsAtItsPauseAndKeysActAgain) {
  // What the lost connection may leave behind: nothing, half an end marker, or the first byte of a
  // two-byte character.
  for (const char *cutOff : {"", "\x1b[20", "\xc3"}) {
    SCOPED_TRACE(cutOff);
    KeyDecoder d = platform::makeKeyDecoder(true, {});
    std::vector<InputEvent> events;
    platform::feedBytes(d, std::string("\x1b[200~ab\r") + cutOff, events);
    EXPECT_TRUE(platform::pasteOpen(d));
    platform::endPaste(d); // the pause passed
    EXPECT_FALSE(platform::pasteOpen(d));
    EXPECT_FALSE(platform::hasPendingBytes(d));
    // F2, F10 and Enter. In an open paste the ESC bytes would be dropped and the rest typed as
    // text.
    platform::feedBytes(d, "\x1bOQ\x1b[21~\r", events);
    platform::feedBytes(d, "\x1b", events);
    // The lone ESC still waits for its timeout, as it does when no paste has been.
    platform::flushPending(d, events);
    // Between the blank and F2 there is no key, so the cut-off bytes were dropped and not typed.
    EXPECT_EQ(keysOf(events),
              (std::vector<KeyCode>{'a', 'b', 32, key::F2, key::F10, key::ENTER, key::ESC}));
  }
}

// A paste gives PASTE_MOST_KEYS keys at most, each marked pasted, however it
// is split into reads; the rest is dropped up to the end marker, and a cut
// drops it sooner. Keys after the paste are keys.
TEST(KeyDecoder, APasteGivesABoundedRunOfPastedKeys) {
  // Three times the limit, so two thirds of the text must be dropped.
  const std::string text(3 * platform::PASTE_MOST_KEYS, 'x');
  const std::string paste = "\x1b[200~" + text + "\x1b[201~\r";
  // The sizes are written as std::size_t because the list also holds paste.size(), and the type
  // can be deduced only if all entries agree.
  for (std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{4096}, paste.size()}) {
    KeyDecoder d = platform::makeKeyDecoder(true, {});
    std::vector<InputEvent> events;
    for (std::size_t at = 0; at < paste.size(); at += piece)
      platform::feedBytes(d, std::string_view(paste).substr(at, piece), events);
    // One more than the limit: the Enter behind the end marker, which has to be found although the
    // text before it was being dropped. The checks below rely on the list not being empty.
    ASSERT_EQ(events.size(), platform::PASTE_MOST_KEYS + 1) << piece << " bytes a read";
    EXPECT_TRUE(std::all_of(events.begin(), events.end() - 1,
                            [](const InputEvent &e) { return e.pasted && e.key == 'x'; }));
    EXPECT_EQ(events.back(), (InputEvent{InputKind::KEY, key::ENTER}));
  }
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1b[200~abc", events);
  // Drops the rest of the text but leaves the paste open, so def is lost and the end marker is
  // still recognised; g behind it is an ordinary key.
  platform::cutPaste(d);
  platform::feedBytes(d, "def\x1b[201~g", events);
  EXPECT_EQ(keysOf(events), (std::vector<KeyCode>{'a', 'b', 'c', 'g'}));
  EXPECT_FALSE(events.back().pasted);
}

TEST(KeyDecoder, APastedCharacterStillArrivingWaitsForTheTimeout) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1b[200~\xc3", events);
  // Half a character does start the timeout, unlike the beginning of an end marker, which waits in
  // the paste without one.
  EXPECT_TRUE(platform::hasPendingBytes(d));
  platform::flushPending(d, events); // the rest never came
  EXPECT_FALSE(platform::hasPendingBytes(d));
  // The lost character left no key and did not end the paste: the first CR is a blank, and only
  // the one after the marker is Enter.
  platform::feedBytes(d, "b\r\x1b[201~\r", events);
  EXPECT_EQ(keysOf(events), (std::vector<KeyCode>{'b', 32, 13}));
}

TEST(KeyDecoder, ADiscardLeavesAPasteInProgressOpen) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1b[200~ab", events);
  // Only held bytes are discarded; that a paste is open is kept. Otherwise the pasted CR arriving
  // next would act as Enter.
  platform::discardPending(d);
  events.clear();
  platform::feedBytes(d, "\rc\x1b[201~\r", events);
  EXPECT_EQ(keysOf(events), (std::vector<KeyCode>{32, 'c', 13}));
}

TEST(KeyDecoder, ForgettingTheInputEndsAPasteInProgress) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "\x1b[200~a\x1b[20", events);
  // Goes further than discardPending: the paste itself is forgotten, with the piece of its end
  // marker. So the CR below is Enter, 13, where after a discard it would be 32.
  platform::forgetInput(d);
  EXPECT_FALSE(platform::hasPendingBytes(d));
  events.clear();
  platform::feedBytes(d, "\r", events);
  EXPECT_EQ(keysOf(events), std::vector<KeyCode>{13});
}

} // namespace

// The scan-code capture turns a key into the PC's chord, so the decoder keeps
// the modifiers a key's code cannot show.
TEST(KeyDecoder, KeepsTheModifiersAKeyWasSentWith) {
  struct Case {
    const char *what;
    std::string bytes;
    KeyCode key;
    // In the order Ctrl, Alt, Shift, as the cases show: Ctrl+Shift+F12 is {true, false, true}.
    Modifiers held;
  };
  // In ESC [ 24;6 ~ the 6 is 1 + 1 + 4, Shift and Ctrl. The key becomes CTRL_F12, which has no
  // room for Shift, so only the modifiers tell of it. Alt+Space likewise has the code of a plain
  // Space.
  const Case cases[] = {
      {"Alt+Space", "\x1b ", key::SPACE, {false, true, false}},
      {"kitty Alt+Space", "\x1b[32;3u", key::SPACE, {false, true, false}},
      {"Ctrl+Shift+F12", "\x1b[24;6~", key::CTRL_F12, {true, false, true}},
      {"rxvt Alt+Up", "\x1b\x1b[A", key::ALT_UP, {false, true, false}},
      {"plain a", "a", 'a', {}},
  };
  for (const Case &c : cases) {
    KeyDecoder d = platform::makeKeyDecoder(true, {});
    std::vector<InputEvent> events;
    platform::feedBytes(d, c.bytes, events);
    platform::flushPending(d, events);
    // Exactly one event, also because the lines below read the first without looking.
    ASSERT_EQ(events.size(), 1u) << c.what;
    EXPECT_EQ(events[0].key, c.key) << c.what;
    EXPECT_EQ(events[0].held, c.held) << c.what;
  }
}

// A question must tell a key typed from the same character pasted.
TEST(KeyDecoder, KeysFromAPasteAreMarkedAsPasted) {
  KeyDecoder d = platform::makeKeyDecoder(true, {});
  std::vector<InputEvent> events;
  platform::feedBytes(d, "y\x1b[200~Y\r\xc3\xa9\x1b[201~n", events);
  // The three keys in the middle come from the paste: the letter, the CR turned into a blank, and
  // e acute as 0x82, which is 130. The count is settled here before the marks are compared.
  ASSERT_EQ(keysOf(events), (std::vector<KeyCode>{'y', 'Y', key::SPACE, 0x82, 'n'}));
  std::vector<bool> pasted;
  for (const InputEvent &e : events)
    pasted.push_back(e.pasted);
  // The mark follows each key and is not a state of the whole read: y and n came in the same call
  // as the paste but were typed.
  EXPECT_EQ(pasted, (std::vector<bool>{false, true, true, true, false}));
}
