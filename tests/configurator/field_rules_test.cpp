// zamc's field rules: the ring, the cycles, Tone Freq., Initialize, the hot-key digits.
#include "configurator/field_rules.h"
#include "configurator/startup.h"

#include <gtest/gtest.h>

using namespace configurator;

namespace {

// A control character that the ring gives no meaning, so pressing it must leave field 9 current.
constexpr KeyCode CTRL_A = 1;

} // namespace

// Row n - 1 of the table belongs to field n and holds the field reached by Down or Enter, then the
// one reached by Up. The ring wraps at both ends: Down from 16 gives 1 and Up from 1 gives 16. The
// numbers are written out rather than computed, so a mistake in the wrap arithmetic cannot repeat
// itself here.
TEST(FieldRing, DownAndEnterGoToTheNextFieldAndUpToThePreviousFromEveryField) {
  // From field n: Down and Enter, then Up.
  const int expected[RING_SIZE][2] = {
      {2, 16}, {3, 1},  {4, 2},   {5, 3},   {6, 4},   {7, 5},   {8, 6},   {9, 7},
      {10, 8}, {11, 9}, {12, 10}, {13, 11}, {14, 12}, {15, 13}, {16, 14}, {1, 15},
  };
  for (int field = 1; field <= RING_SIZE; ++field) {
    // Fields count from 1 and the array from 0, hence the subtraction; field 16 reads the last
    // row, {1, 15}.
    const auto &[next, previous] = expected[field - 1];
    EXPECT_EQ(stepFrom(field, key::DOWN).field, next) << "Down from " << field;
    EXPECT_EQ(stepFrom(field, key::ENTER).field, next) << "Enter from " << field;
    EXPECT_EQ(stepFrom(field, key::UP).field, previous) << "Up from " << field;
    EXPECT_EQ(stepFrom(field, key::DOWN).action, Leave::Next);
    EXPECT_EQ(stepFrom(field, key::UP).action, Leave::Previous);
  }
}

// Of these keys only F2 changes the field, to GENERAL_FIELD. The others report field 9 itself, so
// a caller that gets Leave::Again can enter the returned field without checking which key was
// pressed.
TEST(FieldRing, F2CapturesThenGoesToGeneralEscFinishesAndOtherKeysStay) {
  struct Case {
    KeyCode exitKey;
    Leave action;
    int field; // from field 9
  } cases[] = {
      {key::F2, Leave::CaptureHotKey, GENERAL_FIELD},
      {key::ESC, Leave::Finish, 9},
      {key::HANGUP, Leave::Abandon, 9},
      {key::LEFT, Leave::Again, 9},
      {key::RIGHT, Leave::Again, 9},
      {key::F1, Leave::Again, 9},
      {key::TAB, Leave::Again, 9},
      {CTRL_A, Leave::Again, 9},
      {'7', Leave::Again, 9},
      {key::BACKSPACE, Leave::Again, 9},
  };
  for (const auto &c : cases) {
    const Step step = stepFrom(9, c.exitKey);
    EXPECT_EQ(step.action, c.action) << c.exitKey;
    EXPECT_EQ(step.field, c.field) << c.exitKey;
  }
}

// The third argument says that the field keeps the input, and it outranks the key: even Esc yields
// Again on the same field. A hang-up outranks it in turn. If it did not, a caller that goes round
// on Again could never leave a field whose value stays unacceptable once the terminal has gone.
TEST(FieldRing, AFieldThatKeepsTheInputIsEnteredAgainWhateverTheKeyButAHangUpStillEnds) {
  for (KeyCode k : {key::DOWN, key::ENTER, key::UP, key::F2, key::ESC})
    EXPECT_EQ(stepFrom(TONE_FIELD, k, true).action, Leave::Again) << k;
  EXPECT_EQ(stepFrom(TONE_FIELD, key::ESC, true).field, TONE_FIELD);
  EXPECT_EQ(stepFrom(INITIALIZE_FIELD, key::HANGUP, true).action, Leave::Abandon);
}

// Fields 2 to 5 are missing from the table because only the ends of the colour column, rows 17 and
// 22, are spelled out. The loop after it covers the slots of all six colour fields.
TEST(FieldRing, TheTableHoldsTheFieldsWhereTheScreenShowsThem) {
  struct Case {
    int field;
    int row, col, width;
    FieldKind kind;
  } cases[] = {
      {1, 17, 18, 3, FieldKind::Color},     {6, 22, 18, 3, FieldKind::Color},
      {7, 17, 42, 1, FieldKind::YesNo},     {8, 18, 42, 1, FieldKind::YesNo},
      {9, 19, 42, 4, FieldKind::Cycle},     {10, 20, 42, 4, FieldKind::Tone},
      {11, 21, 42, 6, FieldKind::Code},     {12, 22, 42, 6, FieldKind::Code},
      {13, 17, 67, 4, FieldKind::Cycle},    {14, 18, 67, 4, FieldKind::Cycle},
      {15, 19, 67, 5, FieldKind::DialType}, {16, 21, 53, 25, FieldKind::Initialize},
  };
  for (const auto &c : cases) {
    const FieldSpec &f = fieldSpec(c.field);
    // The number stored in the entry must match the number asked for, which catches an entry put
    // in the wrong place in the table.
    EXPECT_EQ(f.number, c.field);
    EXPECT_EQ(f.row, c.row) << c.field;
    EXPECT_EQ(f.col, c.col) << c.field;
    EXPECT_EQ(f.width, c.width) << c.field;
    EXPECT_EQ(f.kind, c.kind) << c.field;
  }
  // A colour field's slot equals its field number, so moving a colour field in the ring would also
  // change the colour it edits.
  for (int slot = 1; slot <= 6; ++slot)
    EXPECT_EQ(fieldSpec(slot).slot, slot);
}

// Log type and baud rate go round a closed list and return an unlisted value unchanged; the match
// is exact, so "loc." counts as unlisted. The dial command has no such rest state: ATDT becomes
// ATDP and the unknown "XYZ" becomes ATDT.
TEST(SpaceCycles, EachListStepsInItsOrderAndAValueNotInItStays) {
  struct Case {
    // The three functions share one signature, so a single table can drive them all.
    std::string (*next)(std::string_view);
    const char *from, *to;
  } cases[] = {
      {nextLogType, "Loc.", "LDst"},
      {nextLogType, "LDst", "Both"},
      {nextLogType, "Both", "Loc."},
      {nextLogType, "loc.", "loc."},
      {nextLogType, "", ""},
      {nextBaudRate, "300", "1200"},
      {nextBaudRate, "1200", "2400"},
      {nextBaudRate, "2400", "9600"},
      {nextBaudRate, "9600", "300"},
      {nextBaudRate, "4800", "4800"},
      {nextBaudRate, "", ""},
      {toggledDialCommand, "ATDT", "ATDP"},
      {toggledDialCommand, "ATDP", "ATDT"},
      {toggledDialCommand, "XYZ", "ATDT"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(c.next(c.from), c.to) << c.from;
}

// Port 0 means not chosen and is left by the first step; from then on the cycle is 1, 2, 3, 4, 1
// and does not come back to 0. The out-of-range values 5, -1 and 300 stay as they are and show as
// "Com?", the same text as 0.
TEST(SpaceCycles, ComPortStepsFromUnchosenThroughOneToFourAndLeavesStrangeValues) {
  struct Case {
    std::int16_t from, to;
    const char *shownBefore;
  } cases[] = {{0, 1, "Com?"}, {1, 2, "Com1"}, {2, 3, "Com2"},   {3, 4, "Com3"},
               {4, 1, "Com4"}, {5, 5, "Com?"}, {-1, -1, "Com?"}, {300, 300, "Com?"}};
  for (const auto &c : cases) {
    EXPECT_EQ(nextComPort(c.from), c.to) << c.from;
    EXPECT_EQ(comPortText(c.from), c.shownBefore) << c.from;
  }
}

// Display and toggle treat odd values differently. Only -1 shows as Y, while the toggle turns any
// tested value other than 0 into 0. A stored 1 therefore shows N, toggles to 0 and still shows N;
// it takes a second toggle to reach -1 and Y.
TEST(SpaceCycles, FlagsShowYOnlyForMinusOneAndToggleToZeroOrMinusOne) {
  struct Case {
    std::int16_t from;
    const char *shown;
    std::int16_t toggled;
  } cases[] = {{-1, "Y", 0}, {0, "N", -1}, {1, "N", 0}, {-2, "N", 0}};
  for (const auto &c : cases) {
    EXPECT_EQ(flagText(c.from), c.shown) << c.from;
    EXPECT_EQ(toggledFlag(c.from), c.toggled) << c.from;
  }
  // Both texts are five characters, the width of field 15, so the blank after "Tone" overwrites
  // the last letter of "Pulse". An empty command reads as Pulse.
  EXPECT_EQ(dialTypeText("ATDT"), "Tone ");
  EXPECT_EQ(dialTypeText("ATDP"), "Pulse");
  EXPECT_EQ(dialTypeText(""), "Pulse");
}

// Blanks are skipped even between digits, so "1 2 " gives 12, and a field of nothing but blanks
// gives 0. A sign is accepted, and parsing ends at the first other character: "1e3 " gives 1 and
// ".5  " gives 0.
TEST(NumberFields, TextIsParsedUpToTheFirstOtherCharacterAndAnUntouchedTextKeepsTheValue) {
  struct Case {
    std::int16_t stored;
    const char *edited;
    std::int16_t settled;
  } cases[] = {
      {200, "200 ", 200},
      {200, "49  ", 49},
      {200, "    ", 0},
      {200, "1e3 ", 1},
      {200, "-5  ", -5},
      {200, "+70 ", 70},
      {200, ".5  ", 0},
      {200, "1 2 ", 12},
      // Wider than the field: shown cut, kept while the text is untouched.
      {12345, "1234", 12345},
      {-1000, "-100", -1000},
      {12345, "123 ", 123},
  };
  for (const auto &c : cases) {
    const int width = 4;
    // The second argument is the text as it was shown before editing. When the edited text equals
    // it, the stored value is returned without parsing. 12345 shows as "1234" in four columns, so
    // without this comparison merely passing through the field would turn it into 1234.
    EXPECT_EQ(settledNumber(c.stored, numberText(c.stored, width), c.edited), c.settled)
        << c.edited;
  }
  // Short numbers are padded on the right and long ones lose their last characters, so 1000 in
  // three columns reads "100".
  EXPECT_EQ(numberText(23, 3), "23 ");
  EXPECT_EQ(numberText(1000, 3), "100");
  EXPECT_EQ(numberText(-100, 3), "-10");
}

// The limit itself is accepted: 49 keeps the input, 50 lets it go. Zero and negative tones, which
// an emptied or signed field can produce, are held as well.
TEST(NumberFields, AToneBelowFiftyKeepsTheInput) {
  struct Case {
    std::int16_t tone;
    bool keeps;
  } cases[] = {{49, true}, {50, false}, {0, true}, {-5, true}, {200, false}, {32767, false}};
  for (const auto &c : cases)
    EXPECT_EQ(toneKeepsInput(c.tone), c.keeps) << c.tone;
}

// Only the outer blanks go. The one inside "1 2" stays, unlike in a number field, and a field of
// blanks settles to an empty code.
TEST(TextFields, CodesLoseTheirSurroundingBlanks) {
  EXPECT_EQ(settledCode("  9   "), "9");
  EXPECT_EQ(settledCode("      "), "");
  EXPECT_EQ(settledCode("1 2   "), "1 2");
}

// A text whose first non-blank characters are AT is kept exactly, leading blanks included. Any
// other text is trimmed, given "AT " in front and then cut to 25 characters. The order matters: "
// X12345678901234567890  " trims to 21 characters and fits with the prefix at 24, whereas the
// unbroken 25-character text grows to 28 and loses its last three.
TEST(TextFields, AnInitializeTextWithoutATGetsThePrefixAndKeepsTheInput) {
  // Field 16 is 25 columns wide, so this is what an empty field looks like when it is full of
  // blanks. It must settle to an empty setting and not to a bare prefix.
  const std::string blank25(25, ' ');
  struct Case {
    std::string edited;
    const char *setting;
    bool prefixed;
  } cases[] = {
      {"AT&F", "AT&F", false},
      {"&F", "AT &F", true},
      {"  &F  ", "AT &F", true},
      {"  ATZ", "  ATZ", false},
      {"at&f", "AT at&f", true}, // the two characters are compared as they are
      {"", "", false},
      {blank25, "", false},
      {"A", "AT A", true},
      // Longer than 25 with the prefix: cut to what the record holds.
      {"X123456789012345678901234", "AT X123456789012345678901", true},
      {"  X12345678901234567890  ", "AT X12345678901234567890", true},
  };
  for (const auto &c : cases) {
    const InitOutcome outcome = settledInitString(c.edited);
    EXPECT_EQ(outcome.setting, c.setting) << c.edited;
    EXPECT_EQ(outcome.prefixed, c.prefixed) << c.edited;
    // The limit holds for every case, prefixed or not.
    EXPECT_LE(outcome.setting.size(), 25u);
  }
}

// The mask is the high byte and the scan code the low byte: 3140 is 0x0C44, shown as 0C and 44.
// The value is signed, so -1 checks that each byte is cut to eight bits and gives FF twice rather
// than a longer, sign-extended number.
TEST(HotKeyDisplay, TheMaskAndTheScanCodeAreTwoUpperCaseHexDigitsEach) {
  struct Case {
    std::int16_t hotKey;
    const char *mask, *scan;
  } cases[] = {
      {0x0839, "08", "39"}, {3140, "0C", "44"}, {0x0C44, "0C", "44"}, {0x0101, "01", "01"},
      {0x0005, "00", "05"}, {0, "00", "00"},    {-1, "FF", "FF"},     {0x7F7F, "7F", "7F"},
  };
  for (const auto &c : cases) {
    const HotKeyDigits digits = hotKeyDigits(c.hotKey);
    EXPECT_EQ(digits.mask, c.mask) << c.hotKey;
    EXPECT_EQ(digits.scan, c.scan) << c.hotKey;
  }
}

// The display type, 1 to 11, picks the colour set; the mode picks the cursor lines. The two
// numberings are separate, so 7 in one says nothing about 7 in the other.
TEST(StartUpRules, TheDisplayChoosesTheDefaultColoursAndTheEditingCursor) {
  for (int type = 1; type <= 11; ++type) {
    const bool color = type == 5 || type == 7 || type == 9 || type == 10;
    EXPECT_EQ(takesColorSet(type), color) << type;
  }
  for (int mode : {0, 1, 2, 3})
    EXPECT_EQ(editingCursorShape(mode).startLine, 6) << mode;
  EXPECT_EQ(editingCursorShape(3).endLine, 7);
  EXPECT_EQ(editingCursorShape(7).startLine, 12);
  EXPECT_EQ(editingCursorShape(7).endLine, 13);
}

// The word packs row, column, start line and end line into one byte each, from the top down. Bit
// 0x20 of the start line hides the cursor. Restoring a hidden one sets the start line to 0, not to
// the 6 left when the bit is cleared, while position and end line survive.
TEST(StartUpRules, AHiddenCursorComesBackVisibleWithItsEndLine) {
  // Row 10, column 5 (0-based), lines 0x26 (hidden) to 7.
  const console::CursorWord hidden = 10u << 24 | 5u << 16 | 0x26u << 8 | 7u;
  EXPECT_EQ(cursorToRestore(hidden), 10u << 24 | 5u << 16 | 0u << 8 | 7u);
  const console::CursorWord shown = 10u << 24 | 5u << 16 | 13u << 8 | 14u;
  EXPECT_EQ(cursorToRestore(shown), shown);
}

// The argument false asks for the set without colours, whose general colour is 7. Flags are stored
// as 0 or -1, so showTime starts as Y, and port 0 starts as not chosen.
TEST(StartUpRules, ANewConfigurationHoldsTheDefaultsOfTheConfigurationProgram) {
  const config::ConfigRecord r = config::newConfigRecord(false);
  EXPECT_EQ(r.generalColor, 7);
  EXPECT_EQ(r.caseSensitive, 0);
  EXPECT_EQ(r.spare14, 0);
  EXPECT_EQ(r.logCalls, 0);
  EXPECT_EQ(r.comPort, 0);
  EXPECT_EQ(r.toneFrequency, 200);
  EXPECT_EQ(r.spare22, 0);
  EXPECT_EQ(r.showTime, -1);
  EXPECT_EQ(r.hotKey, 0x0839);
  EXPECT_EQ(r.directoryFile, "ZAM.DIR");
  EXPECT_EQ(r.initString, "");
  EXPECT_EQ(r.accessCode, "");
  EXPECT_EQ(r.longDistanceCode, "");
  EXPECT_EQ(r.dialCommand, "ATDT");
  EXPECT_EQ(r.baudRate, "1200");
  EXPECT_EQ(r.logType, "Both");
}
