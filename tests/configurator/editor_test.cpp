// zamc on the in-memory host: the static screen, each kind of field, the save at exit.
#include "config_record/config_record.h"
#include "configurator/field_editor.h"
#include "configurator/field_rules.h"
#include "configurator/layout.h"
#include "configurator/startup.h"
#include "configurator/static_screen.h"
#include "console/screen_output.h"
#include "platform/host.h"
#include "platform/memory/memory_host.h"
#include "tests/support/screen_cells.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <initializer_list>
#include <string>

using namespace configurator;
using test_support::screenAttr;
using test_support::screenText;
using test_support::TempDir;

namespace {

constexpr KeyCode CTRL_A = 1;
// These are the colours of the colour set's new record, repeated as numbers so that expected
// attributes do not come from the code under test. Bar, 127, is written out where needed.
constexpr int GENERAL = 23, HIGHLIGHT = 27, EDIT = 112, HEADER = 48, KEYS = 30;

// Built from iterators, so the zero bytes inside the record do not cut the string short. Comparing
// two of these compares whole records, spare values included.
std::string bytesOf(const config::ConfigRecord &r) {
  auto bytes = config::encodeConfigRecord(r);
  return std::string(bytes.begin(), bytes.end());
}

// The colour set's record with a few values changed, so each field shows.
config::ConfigRecord sampleSettings() {
  config::ConfigRecord r = config::newConfigRecord(true);
  r.comPort = 2;
  r.accessCode = "9";
  r.initString = "ATZ";
  return r;
}

struct EditorTest : ::testing::Test {
  config::ConfigRecord settings = sampleSettings();
  // The colours handed to the editor at its start; edits go to settings and do not change this
  // copy in the fixture.
  EditorColors colors{GENERAL, HIGHLIGHT, EDIT};

  // These tests call the editor directly, so the frame and the values it edits over are drawn here
  // first.
  void SetUp() override {
    memhost::reset();
    drawStaticScreen(settings);
    showValues(settings);
  }
  // Runs the editor over the keys; they must all be used.
  EditorEnd edit(std::initializer_list<KeyCode> keys) {
    memhost::pushKeys(keys);
    EditorEnd end = runEditor(settings, colors);
    // A key left over would mean that the editor ended sooner than the script intended.
    EXPECT_EQ(memhost::keysLeft(), 0u);
    return end;
  }
  // Runs the editor until the keys are used up, for a look at the screen
  // while a field has the input.
  void editAndStop(std::initializer_list<KeyCode> keys) {
    // The in-memory host throws when a key is wanted and none is left. The screen and the values
    // stored up to then stay as they are and can be checked.
    memhost::pushKeys(keys);
    EXPECT_THROW(runEditor(settings, colors), memhost::ScriptExhausted);
  }
  // Down n times from General.
  static std::vector<KeyCode> down(int n) { return std::vector<KeyCode>(n, key::DOWN); }
  // Fields count from 1 in the order Down visits them: General, Highlight, Edit, Header, Bar,
  // Keys, Sys.Time, Log Call, Log Type, Tone Freq., Access Code, L.Dist Code, Com Port, Baud Rate,
  // Dial Type, Initialize. Field 9 therefore takes eight Downs. The numbers in the tests below
  // depend on this order.
  EditorEnd editFrom(int field, std::initializer_list<KeyCode> keys) {
    for (KeyCode k : down(field - 1))
      memhost::pushKeys({k});
    return edit(keys);
  }
  void editFromAndStop(int field, std::initializer_list<KeyCode> keys) {
    for (KeyCode k : down(field - 1))
      memhost::pushKeys({k});
    editAndStop(keys);
  }
};

} // namespace

TEST_F(EditorTest, TheStaticScreenHasItsTextsWhereTheyBelong) {
  // The line under the Initialize text: both start at column 53 and are 25 cells wide.
  const std::string rule25(25, '\xC4');
  struct Text {
    int row, col;
    std::string text;
  } texts[] = {
      {14, 1, "   ZAMc   \xB3 vr.1.14 \xB3" + std::string(59, ' ')},
      {15, 1, "\xDA" + std::string(78, '\xC4') + "\xBF"},
      {16, 1, "\xB3  Color" + std::string(17, ' ') + "Options" + std::string(20, ' ') + "Modem"},
      {17, 1, "\xB3  General    :  23   \xB3  Sys.Time     :  Y"},
      {17, 50, "\xB3  Com Port   :  Com2 "},
      {18, 4, "Highlight  :  27   \xB3  Log Call     :  N       \xB3  Baud Rate  :  1200 "},
      {19, 4, "Edit       :  112  \xB3  Log Type     :  Both    \xB3  Dial Type  :  Tone "},
      {20, 4, "Header     :  48   \xB3  Tone Freq.   :  200  Hz \xB3  Initialize :  "},
      {21, 4, "Bar        :  127  \xB3  Access Code  :  9       \xB3  ATZ  "},
      {22, 4, "Keys       :  30   \xB3  L.Dist Code  :          \xB3  " + rule25 + "  \xB3"},
      {23, 1, "\xB3" + std::string(21, ' ') + "\xB3" + std::string(26, ' ') + "\xB3"},
      {23, 53, "HotKey : Mask 08  Scan 39  \xB3"},
      {24, 1, "\xC0" + std::string(78, '\xC4') + "\xD9"},
      {25, 1,
       "         \x18\x19:Move   Space:Toggle   F1:Color Select   F2:HotKey   Esc:Exit       "},
  };
  for (const auto &t : texts)
    EXPECT_EQ(screenText(t.row, t.col, static_cast<int>(t.text.size())), t.text)
        << t.row << "," << t.col;
  for (int row = 16; row <= 23; ++row) {
    EXPECT_EQ(screenText(row, 1, 1), "\xB3") << row;
    EXPECT_EQ(screenText(row, 80, 1), "\xB3") << row;
  }
  // Column 80 of the key line is not written.
  EXPECT_EQ(screenText(25, 80, 1), " ");
}

TEST_F(EditorTest, TheStaticScreenPaintsEachPartInItsColour) {
  // The six colour numbers at column 18 are drawn in the colour they stand for, so each row there
  // has a different attribute. In the key line F1 is already lit, while Space at column 20 is
  // still in General.
  struct Cell {
    int row, col, attr;
  } cells[] = {
      {14, 1, HEADER},     {14, 2, HEADER},     {14, 3, 15},         {14, 8, 15},
      {14, 9, HEADER},     {14, 80, HEADER},    {15, 1, GENERAL},    {16, 1, GENERAL},
      {16, 4, HIGHLIGHT},  {16, 8, HIGHLIGHT},  {16, 9, GENERAL},    {16, 26, HIGHLIGHT},
      {16, 53, HIGHLIGHT}, {16, 57, HIGHLIGHT}, {17, 4, GENERAL},    {17, 15, GENERAL},
      {17, 18, GENERAL},   {18, 18, HIGHLIGHT}, {19, 18, EDIT},      {20, 18, HEADER},
      {21, 18, 127},       {22, 18, KEYS},      {17, 42, HIGHLIGHT}, {20, 47, GENERAL},
      {17, 67, HIGHLIGHT}, {21, 53, HIGHLIGHT}, {22, 53, GENERAL},   {23, 53, HIGHLIGHT},
      {23, 58, HIGHLIGHT}, {23, 59, GENERAL},   {23, 67, HIGHLIGHT}, {23, 76, HIGHLIGHT},
      {25, 1, GENERAL},    {25, 10, KEYS},      {25, 11, KEYS},      {25, 12, GENERAL},
      {25, 20, GENERAL},   {25, 35, KEYS},      {25, 36, KEYS},      {25, 53, KEYS},
      {25, 54, KEYS},      {25, 65, KEYS},      {25, 67, KEYS},      {25, 68, GENERAL},
      {25, 79, GENERAL},   {24, 80, GENERAL},
  };
  for (const auto &c : cells)
    EXPECT_EQ(screenAttr(c.row, c.col), c.attr) << c.row << "," << c.col;
  // Column 80 of the key line is not written.
  EXPECT_EQ(screenAttr(25, 80), 7);
}

TEST_F(EditorTest, EscInTheFirstFieldEndsWithNothingChanged) {
  EXPECT_EQ(edit({key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(bytesOf(settings), bytesOf(sampleSettings()));
}

TEST_F(EditorTest, AColourNumberIsTakenAsTypedAndDrawnInItsNewColour) {
  // Typing goes over the old digits, so 3 and 1 turn 23 into 31. Enter moves on to Highlight, and
  // Up comes back so that Esc is given in General.
  EXPECT_EQ(edit({'3', '1', key::ENTER, key::UP, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.generalColor, 31);
  EXPECT_EQ(screenText(17, 18, 3), "31 ");
  EXPECT_EQ(screenAttr(17, 18), 31);
  EXPECT_EQ(screenAttr(17, 20), 31);
  // Letters do not reach a numeric field; digits up to the end are taken.
  EXPECT_EQ(editFrom(2, {'x', '3', '0', '0', key::ESC}), EditorEnd::Finished);
  // Esc stores the field it is pressed in. The number is not held to the 128 colours of the
  // chooser's grid.
  EXPECT_EQ(settings.highlightColor, 300);
}

TEST_F(EditorTest, F1IsLitOnlyWhileAColourFieldHasTheInputInTheKeysColourOfTheMoment) {
  editAndStop({});
  EXPECT_EQ(screenAttr(25, 35), KEYS);
  settings = sampleSettings();
  // Keys becomes 79; Up to Bar lights F1 in the new keys colour.
  editFromAndStop(6, {'7', '9', key::DEL, key::UP});
  EXPECT_EQ(settings.keysColor, 79);
  EXPECT_EQ(screenAttr(25, 35), 79);
  EXPECT_EQ(screenAttr(25, 36), 79);
}

TEST_F(EditorTest, LeavingAColourFieldPaintsF1InTheGeneralColourOfTheMoment) {
  // 65 is stored by Enter. After Up the 9 goes over its first digit and makes 95, and six Downs
  // lead from field 1 to field 7.
  editAndStop({'6', '5', key::ENTER, key::UP, '9', key::DOWN, key::DOWN, key::DOWN, key::DOWN,
               key::DOWN, key::DOWN});
  // Field 7 has the input; General was changed to 65, then 95.
  EXPECT_EQ(settings.generalColor, 95);
  // F1 takes the colour General has now, not the 23 the editor was started with.
  EXPECT_EQ(screenAttr(25, 35), 95);
  EXPECT_EQ(screenAttr(25, 20), KEYS); // Space, for the toggle
}

TEST_F(EditorTest, F1RunsTheChooserAndTheFieldIsEditedAgain) {
  // The chooser starts on the typed number; the field then takes its answer
  // and is edited again, so the last Esc is the editor's.
  EXPECT_EQ(edit({'4', '0', key::F1, key::RIGHT, key::ENTER, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.generalColor, 41);
  // The first Esc belongs to the chooser and drops the move to 41, so the typed 40 remains; the
  // second ends the editor.
  EXPECT_EQ(edit({'4', '0', key::F1, key::RIGHT, key::ESC, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.generalColor, 40) << "Esc in the chooser keeps the number";
}

TEST_F(EditorTest, YesNoTogglesWithSpaceAndIgnoreOtherKeys) {
  settings.logCalls = 1;
  // Neither the letter nor Left changes the value or leaves the field, so one Space takes 1 to 0.
  editFromAndStop(8, {'x', key::LEFT, key::SPACE});
  EXPECT_EQ(settings.logCalls, 0);
  EXPECT_EQ(screenText(18, 42, 1), "N");
  EXPECT_EQ(screenAttr(18, 42), EDIT);
  // Columns 20 and 24 are the ends of the word Space in the key line, lit while a toggle has the
  // input.
  EXPECT_EQ(screenAttr(25, 20), KEYS);
  EXPECT_EQ(screenAttr(25, 24), KEYS);

  settings.logCalls = 1;
  EXPECT_EQ(editFrom(8, {key::SPACE, key::SPACE, key::ESC}), EditorEnd::Finished);
  // Any value but 0 counts as yes, and toggling back to yes stores -1: 1 goes to 0, then to -1.
  EXPECT_EQ(settings.logCalls, -1);
  EXPECT_EQ(screenText(18, 42, 1), "Y");
  EXPECT_EQ(screenAttr(18, 42), HIGHLIGHT);
  EXPECT_EQ(screenAttr(25, 20), GENERAL);
}

TEST_F(EditorTest, ComPortStepsFromUnchosenAndNeverBackToIt) {
  settings.comPort = 0;
  const char *shown[] = {"Com1", "Com2", "Com3", "Com4", "Com1"};
  for (int presses = 1; presses <= 5; ++presses) {
    // The pass before has stored its port, so the unchosen state is set again; otherwise the
    // presses would add up.
    settings.comPort = 0;
    memhost::reset();
    // Twelve Downs lead from General to field 13, Com Port.
    std::vector<KeyCode> keys = down(12);
    keys.insert(keys.end(), static_cast<std::size_t>(presses), key::SPACE);
    for (KeyCode k : keys)
      memhost::pushKeys({k});
    EXPECT_THROW(runEditor(settings, colors), memhost::ScriptExhausted);
    EXPECT_EQ(screenText(17, 67, 4), shown[presses - 1]) << presses;
    EXPECT_EQ(screenAttr(17, 67), EDIT);
    // The field is five columns wide though the text has four, and the input colour covers the
    // fifth too.
    EXPECT_EQ(screenAttr(17, 71), EDIT);
  }
  EXPECT_EQ(settings.comPort, 1);
}

TEST_F(EditorTest, BaudRateBlanksTheFourthColumnWhenItGoesTo300AndStrangeRatesStay) {
  settings.baudRate = "9600";
  editFromAndStop(14, {key::SPACE});
  // 300 follows 9600 and is one digit shorter, so the old last digit has to be wiped from the
  // screen.
  EXPECT_EQ(settings.baudRate, "300");
  EXPECT_EQ(screenText(18, 67, 5), "300  ");
  settings.baudRate = "4800";
  // 4800 is not among the rates Space steps through; it is left alone rather than replaced by the
  // first one.
  EXPECT_EQ(editFrom(14, {key::SPACE, 'q', key::SPACE, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.baudRate, "4800");
  EXPECT_EQ(screenAttr(18, 67), HIGHLIGHT);
}

TEST_F(EditorTest, DialTypeAndLogTypeStepWithSpace) {
  EXPECT_EQ(editFrom(15, {key::SPACE, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.dialCommand, "ATDP");
  EXPECT_EQ(screenText(19, 67, 5), "Pulse");
  EXPECT_EQ(editFrom(15, {key::SPACE, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.dialCommand, "ATDT");
  // The trailing blank matters: without it the last letter of Pulse would stay on the screen.
  EXPECT_EQ(screenText(19, 67, 5), "Tone ");
  // Two steps on from Both.
  EXPECT_EQ(editFrom(9, {key::SPACE, key::SPACE, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.logType, "LDst");
}

TEST_F(EditorTest, AToneBelowFiftyKeepsTheInputEvenOnEsc) {
  // 4 and 9 go over the first digits of 200 and Del removes the last, giving 49. The first Esc is
  // refused and the field starts again at its first column, so 5 and 0 make 50 and the second Esc
  // ends the editor.
  EXPECT_EQ(editFrom(10, {'4', '9', key::DEL, key::ESC, '5', '0', key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.toneFrequency, 50);
  settings.toneFrequency = 200;
  // Up, F2 and Down are refused like Esc while the number is below 50.
  editFromAndStop(10, {'4', '9', key::DEL, key::UP, key::F2, key::DOWN, '7'});
  // Still in Tone Freq.: the 7 went into it.
  EXPECT_EQ(screenText(20, 42, 4), "79  ");
  // The low number is stored although the field keeps the input; the 79 on the screen is not, as
  // the field has not been left yet.
  EXPECT_EQ(settings.toneFrequency, 49);
}

TEST_F(EditorTest, CodesAreStoredWithoutSurroundingBlanks) {
  // The blanks are typed over the old 9, and Down stores what remains after trimming. Esc is then
  // given in L.Dist Code, which stays empty.
  EXPECT_EQ(editFrom(11, {' ', ' ', '8', key::DOWN, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.accessCode, "8");
  EXPECT_EQ(settings.longDistanceCode, "");
  // Left at the first column re-enters the field; the code is kept going.
  EXPECT_EQ(editFrom(12, {'1', key::HOME, key::LEFT, key::END, '2', key::ENTER, key::ESC}),
            EditorEnd::Finished);
  EXPECT_EQ(settings.longDistanceCode, "12");
}

TEST_F(EditorTest, InitializeIsUpperCaseAndATextWithoutATGetsThePrefixAToneAndTheInput) {
  // Up from General: Initialize. Alt+C clears the field.
  EXPECT_EQ(edit({key::UP, key::ALT_C, 'a', 't', '&', 'f', key::ENTER, key::ESC}),
            EditorEnd::Finished);
  EXPECT_EQ(settings.initString, "AT&F");
  EXPECT_TRUE(memhost::tones().empty());

  // Enter puts AT and a blank before the text and keeps the input in Initialize, so this Esc is
  // pressed there and stores the completed text.
  EXPECT_EQ(edit({key::UP, key::ALT_C, '&', 'f', key::ENTER, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.initString, "AT &F");
  // The text that began with AT made no sound, so this is the first tone recorded.
  ASSERT_EQ(memhost::tones().size(), 1u);
  EXPECT_EQ(memhost::tones()[0].hertz, 500);
  EXPECT_EQ(memhost::tones()[0].ticks, 2u);
  EXPECT_EQ(screenText(21, 53, 25), "AT &F" + std::string(20, ' '));

  // An empty text is accepted as it is; no prefix is added to it.
  EXPECT_EQ(edit({key::UP, key::ALT_C, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.initString, "");
}

TEST_F(EditorTest, F2CapturesTheHotKeyAndTheInputGoesToGeneral) {
  settings.hotKey = 0x0C44;
  // The hot key is captured from scan codes, which are scripted apart from the ordinary keys. Alt
  // gives the mask 08 in the high byte and Space, scan code 57 or hex 39, the low byte: 0x0839.
  memhost::pushScanCodes({56, 56, 57}); // Alt, Alt, Space
  // After the capture the input is in General: 5 goes over the 2 of 23 and Del removes the 3.
  EXPECT_EQ(editFrom(9, {key::F2, '5', key::DEL, key::ENTER, key::UP, key::ESC}),
            EditorEnd::Finished);
  EXPECT_EQ(settings.hotKey, 0x0839);
  EXPECT_EQ(settings.generalColor, 5);
  // Leaving Log Type through F2 does not change its value.
  EXPECT_EQ(settings.logType, "Both");
}

TEST_F(EditorTest, CtrlAResumesTheLineEditorWhereItWasLeft) {
  // The 2 lands behind the 1 because the cursor keeps its column. Had the field started over, it
  // would have replaced the 1 and left just 2.
  EXPECT_EQ(editFrom(11, {'1', CTRL_A, '2', key::ENTER, key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.accessCode, "12");
}

TEST_F(EditorTest, ValuesTooWideForTheirFieldsAreShownCutAndKeptUnlessEdited) {
  settings.generalColor = 1000;
  settings.toneFrequency = -1000;
  memhost::reset();
  showValues(settings);
  // The colour field has three columns and the tone field four, so 1000 shows as 100 and -1000 as
  // -100, each followed by a blank.
  EXPECT_EQ(screenText(17, 18, 4), "100 ");
  EXPECT_EQ(screenText(20, 42, 5), "-100 ");
  // Tone Freq. below 50 keeps the input, so it is edited last.
  EXPECT_EQ(editFrom(9, {key::DOWN, '6', '0', '0', '0', key::ESC}), EditorEnd::Finished);
  EXPECT_EQ(settings.toneFrequency, 6000);
  EXPECT_EQ(edit({key::DOWN, key::ESC}), EditorEnd::Finished);
  // General was entered and left with the cut text on the screen. Since nothing was typed, the
  // full number stays instead of the 100 that was shown.
  EXPECT_EQ(settings.generalColor, 1000);
}

TEST_F(EditorTest, AHangUpEndsTheEditorFromAnyKindOfField) {
  // One field of each kind: colour number, yes/no, stepped text, tone, code and the Initialize
  // text.
  for (int field : {1, 7, 9, 10, 11, 16}) {
    memhost::reset();
    EXPECT_EQ(editFrom(field, {key::HANGUP}), EditorEnd::HungUp) << field;
  }
  memhost::reset();
  // 1 goes over the first digit of 200, and 100 is high enough to be accepted; the hang-up then
  // arrives in the next field, Access Code.
  EXPECT_EQ(editFrom(10, {'1', key::ENTER, key::HANGUP}), EditorEnd::HungUp);
}

// The whole program on the in-memory host with its files in a directory.
struct ProgramRun : ::testing::Test {
  TempDir dir;
  void SetUp() override { memhost::reset(); }
  std::string cnf() const { return dir.readFile("ZAM.CNF"); }
  // Runs the program from reading the file to its exit status. The keys must all be used, as in
  // the editor's own tests.
  int run(std::initializer_list<KeyCode> keys) {
    memhost::pushKeys(keys);
    int status = runConfigurator(dir.dir());
    EXPECT_EQ(memhost::keysLeft(), 0u);
    return status;
  }
};

TEST_F(ProgramRun, EscWritesTheRecordAndKeepsTheBytesAfterIt) {
  config::ConfigRecord stored = config::newConfigRecord(false);
  // Values no field of the editor shows are set away from their defaults, so losing them on the
  // way through would change the file.
  stored.spare14 = 77;
  stored.spare22 = -3;
  stored.caseSensitive = -1;
  stored.directoryFile = "WORK.DIR";
  const std::string tail = "tail bytes\r\n";
  dir.writeFile("ZAM.CNF", bytesOf(stored) + tail);
  namespace fs = std::filesystem;
  const auto perms = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
  fs::permissions(dir.file("ZAM.CNF"), perms);

  // Two Downs reach Edit, where Alt+C clears 112 before the 9. Four Ups pass Highlight, General
  // and Initialize and end at Dial Type, where Space turns ATDT into ATDP.
  EXPECT_EQ(run({key::DOWN, key::DOWN, key::ALT_C, '9', key::UP, key::UP, key::UP, key::UP,
                 key::SPACE, key::ESC}),
            0);
  config::ConfigRecord expected = stored;
  expected.editColor = 9;
  expected.dialCommand = "ATDP";
  EXPECT_EQ(cnf(), bytesOf(expected) + tail);
  EXPECT_EQ(fs::status(dir.file("ZAM.CNF")).permissions(), perms);
}

TEST_F(ProgramRun, WithoutAFileTheColourSetIsWrittenAt89BytesOnAColourDisplay) {
  EXPECT_EQ(run({key::ESC}), 0);
  EXPECT_EQ(cnf(), bytesOf(config::newConfigRecord(true)));
}

TEST_F(ProgramRun, AShortFileIsCompletedFromTheDefaults) {
  const std::string full = bytesOf(config::newConfigRecord(true));
  const std::string mono = bytesOf(config::newConfigRecord(false));
  // 0 is a file that exists but is empty, 1 cuts the first number in half, 12 keeps the six
  // colours and 88 lacks the last byte.
  for (std::size_t size : {0u, 1u, 12u, 88u}) {
    memhost::reset();
    dir.writeFile("ZAM.CNF", mono.substr(0, size));
    EXPECT_EQ(run({key::ESC}), 0) << size;
    // The file's own bytes come first and the colour set supplies the rest, even in the middle of
    // a number.
    EXPECT_EQ(cnf(), mono.substr(0, size) + full.substr(size)) << size;
  }
}

TEST_F(ProgramRun, TheScreenAndTheCursorComeBackAsTheyWere) {
  // Rows differ in both letter and colour, so a row put back in the wrong place is noticed.
  for (int row = 1; row <= 25; ++row)
    console::printAt(std::string(80, static_cast<char>('A' + row)), row, 1, row);
  platform::setCursorState({3, 9, 0x26, 7});
  std::vector<std::uint16_t> before(platform::screenWords().begin(), platform::screenWords().end());
  EXPECT_EQ(run({key::DOWN, key::ESC}), 0);
  std::vector<std::uint16_t> after(platform::screenWords().begin(), platform::screenWords().end());
  EXPECT_EQ(after, before);
  const platform::CursorState cursor = platform::cursorState();
  EXPECT_EQ(cursor.row, 3);
  EXPECT_EQ(cursor.col, 9);
  EXPECT_EQ(cursor.startLine, 0);
  EXPECT_EQ(cursor.endLine, 7);
}

TEST_F(ProgramRun, TheEditingCursorIsVisibleOnTheFirstField) {
  memhost::pushKeys({});
  EXPECT_THROW(runConfigurator(dir.dir()), memhost::ScriptExhausted);
  const platform::CursorState cursor = platform::cursorState();
  // Counted from 0, so this is row 17, column 18, the first digit of General.
  EXPECT_EQ(cursor.row, 16);
  EXPECT_EQ(cursor.col, 17);
  // 0x20 in the start line is the bit that hides the cursor.
  EXPECT_EQ(cursor.startLine & 0x20, 0);
}

// A Highlight on another background than General's (bytes 2-3 of ZAM.CNF
// 4F 00) shows which cells the first screen paints in it: the stored texts
// alone. A field once entered and left is painted over its whole width.
TEST_F(ProgramRun, TheFirstScreenPaintsOnlyTheStoredTextsInHighlight) {
  std::string stored = bytesOf(config::newConfigRecord(true));
  stored[2] = '\x4F';
  stored[3] = '\0';
  dir.writeFile("ZAM.CNF", stored);
  constexpr int RED_HIGHLIGHT = 0x4F;
  memhost::pushKeys({});
  EXPECT_THROW(runConfigurator(dir.dir()), memhost::ScriptExhausted);
  struct Value {
    // A text of length 0 checks blanks alone: an empty code or Initialize field shows no Highlight
    // at first. Com? stands for a port not yet chosen.
    int row, col;
    std::string text;
    int blanksAfter; // the frame's, left in General
  } values[] = {
      {17, 42, "Y", 0},     {18, 42, "N", 0}, {19, 42, "Both", 0}, {20, 42, "200", 1},
      {21, 42, "", 6},      {22, 42, "", 6},  {17, 67, "Com?", 1}, {18, 67, "1200", 1},
      {19, 67, "Tone ", 0}, {21, 53, "", 25}, {23, 67, "08", 0},   {23, 76, "39", 0},
  };
  for (const Value &v : values) {
    const int length = static_cast<int>(v.text.size());
    EXPECT_EQ(screenText(v.row, v.col, length + v.blanksAfter),
              v.text + std::string(static_cast<std::size_t>(v.blanksAfter), ' '))
        << v.row << "," << v.col;
    for (int col = v.col; col < v.col + length; ++col)
      EXPECT_EQ(screenAttr(v.row, col), RED_HIGHLIGHT) << v.row << "," << col;
    for (int col = v.col + length; col < v.col + length + v.blanksAfter; ++col)
      EXPECT_EQ(screenAttr(v.row, col), GENERAL) << v.row << "," << col;
  }

  // Access Code entered and left: its six columns in Highlight, as before.
  memhost::reset();
  // The same bytes again, so the two runs differ in nothing but their keys.
  dir.writeFile("ZAM.CNF", stored);
  // Eleven Downs end in field 12, so field 11, Access Code, has been entered and left.
  memhost::pushKeys({key::DOWN, key::DOWN, key::DOWN, key::DOWN, key::DOWN, key::DOWN, key::DOWN,
                     key::DOWN, key::DOWN, key::DOWN, key::DOWN});
  EXPECT_THROW(runConfigurator(dir.dir()), memhost::ScriptExhausted);
  for (int col = 42; col <= 47; ++col)
    EXPECT_EQ(screenAttr(21, col), RED_HIGHLIGHT) << col;
  // Column 48 is the first one past the field.
  EXPECT_EQ(screenAttr(21, 48), GENERAL);
}

TEST_F(ProgramRun, AHangUpEndsWithoutWritingAndWithTheHangUpStatus) {
  const std::string old = bytesOf(config::newConfigRecord(false));
  dir.writeFile("ZAM.CNF", old);
  // The 5 was already stored in the record in memory by Enter; it must not reach the file. The
  // status is the one shells report for a program ended by SIGHUP.
  EXPECT_EQ(run({'5', key::ENTER, key::HANGUP}), 128 + SIGHUP);
  EXPECT_EQ(cnf(), old);
  memhost::reset();
  std::filesystem::remove(dir.file("ZAM.CNF"));
  // Without a file to begin with, a hang-up must not leave one behind either.
  EXPECT_EQ(run({key::HANGUP}), 128 + SIGHUP);
  EXPECT_FALSE(std::filesystem::exists(dir.file("ZAM.CNF")));
}

TEST_F(ProgramRun, AConfigurationThatCannotBeWrittenGivesOneLineAndStatusOne) {
  // Read at start as missing; by the time Esc writes it, a directory of that
  // name stands in the way.
  platform::TickHookId hook =
      platform::addTickHook([this] { std::filesystem::create_directory(dir.file("ZAM.CNF")); });
  // Giving Esc a later tick makes the editor wait, so the hook has run before the save. Making the
  // directory again on a further tick does no harm, as create_directory accepts one that exists.
  memhost::pushKeyAt(2, key::ESC);
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run({}), 1);
  // The hook refers to this test object and must be gone before the object is.
  platform::removeTickHook(hook);
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_TRUE(err.starts_with("zamc: cannot write ZAM.CNF: ")) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("ZAM.CNF")));
}

TEST_F(ProgramRun, AConfigurationThatCannotBeReadEndsAtOnceWithOneLineAndStatusOne) {
  std::filesystem::create_directory(dir.file("ZAM.CNF"));
  ::testing::internal::CaptureStderr();
  // No key is scripted: had the editor been reached, the host would have thrown for want of one.
  EXPECT_EQ(run({}), 1);
  const std::string err = ::testing::internal::GetCapturedStderr();
  // Unlike the message for a failed write, this one names the whole path.
  EXPECT_EQ(err, "zamc: cannot read " + dir.file("ZAM.CNF") + ": Is a directory\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("ZAM.CNF")));
}

TEST_F(ProgramRun, ValuesFromAFileThatFitNoRuleSurviveAPassThroughTheirFields) {
  config::ConfigRecord odd = config::newConfigRecord(true);
  odd.generalColor = 1000;
  odd.highlightColor = -100;
  odd.editColor = 32767;
  odd.headerColor = -32768;
  // 5 and -7 both count as yes. A pass without Space must not turn them into the -1 that toggling
  // stores.
  odd.showTime = 5;
  odd.logCalls = -7;
  odd.logType = "x\x01y";
  odd.comPort = 9;
  odd.baudRate = "4800";
  dir.writeFile("ZAM.CNF", bytesOf(odd));
  // Down through General .. Log Type, Esc there; then Up from General to Com
  // Port and Baud Rate, Esc.
  EXPECT_EQ(run({key::DOWN, key::DOWN, key::DOWN, key::DOWN, key::DOWN, key::DOWN, key::DOWN,
                 key::DOWN, key::ESC}),
            0);
  EXPECT_EQ(cnf(), bytesOf(odd));
  memhost::reset();
  // The third Up reaches Baud Rate and the fourth Com Port. Space is pressed in both, but 4800 and
  // 9 are outside the values it steps through, so they stay.
  EXPECT_EQ(run({key::UP, key::UP, key::UP, key::SPACE, key::UP, key::SPACE, key::ESC}), 0);
  EXPECT_EQ(cnf(), bytesOf(odd));
}

TEST_F(ProgramRun, NothingIsDrawnOutsideTheFieldsForValuesTooWide) {
  config::ConfigRecord wide = config::newConfigRecord(true);
  wide.generalColor = -32768;
  wide.toneFrequency = 32767;
  dir.writeFile("ZAM.CNF", bytesOf(wide));
  memhost::pushKeys({});
  EXPECT_THROW(runConfigurator(dir.dir()), memhost::ScriptExhausted);
  // Three columns hold -32, and the two blanks up to the divider at column 23 are untouched.
  EXPECT_EQ(screenText(17, 18, 5), "-32  ");
  EXPECT_EQ(screenText(17, 23, 1), "\xB3");
  // Four columns hold 3276; the blank and the unit after it belong to the frame and must not be
  // overwritten.
  EXPECT_EQ(screenText(20, 42, 7), "3276 Hz");
}

TEST_F(ProgramRun, ACharacterTheCodePageLacksIsRefusedWithTheBeepOfTheToneFrequency) {
  config::ConfigRecord r = config::newConfigRecord(true);
  r.toneFrequency = 440;
  dir.writeFile("ZAM.CNF", bytesOf(r));
  // In L.Dist Code: refused aloud, and the next character goes in.
  EXPECT_EQ(
      run({key::UP, key::UP, key::UP, key::UP, key::UP, key::UNTYPABLE, '7', key::DOWN, key::ESC}),
      0);
  ASSERT_EQ(memhost::tones().size(), 1u);
  // This beep uses the record's own tone frequency, where the one for a missing AT in Initialize
  // is 500. With one tone recorded, the 7 was taken silently.
  EXPECT_EQ(memhost::tones()[0].hertz, 440);
  r.longDistanceCode = "7";
  EXPECT_EQ(cnf(), bytesOf(r));
}
