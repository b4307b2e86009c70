// Line editor on the in-memory platform with a colour display: keys, cells, cursor and resume.
#include "console/line_editor.h"
#include "console/timing.h"
#include "memory_fixture.h"

#include <optional>
#include <utility>
#include <vector>

namespace {

using console::KeyCode;
namespace key = console::key;

using console::EditResult;
using console::FieldStyle;

// Rows and columns are 1-based here, as the editor takes them, while platform::CursorState counts
// from 0. That is why the cursor checks compare with ROW - 1 and cursorAfter - 1. A five-cell
// field at column 33 covers columns 33 to 37.
constexpr int ROW = 20;
constexpr int COL = 33;
// The two colours differ so that a look at the cells tells a field still being edited from one
// that has ended.
constexpr int EDIT_ATTR = 0x1E;
constexpr int EXIT_ATTR = 0x70;

// Ctrl+A ends an edit with the same value as console::RESUME_FIELD, so a caller can hand that exit
// key straight back as the next start mode.
constexpr KeyCode CTRL_A = 1;
constexpr KeyCode CTRL_B = 2;

using Shape = std::pair<int, int>;
constexpr Shape TALL{3, 7};  // a caller typing in insert mode
constexpr Shape SHORT{6, 7}; // the PC's normal cursor

// Leaves out row and column, so a test can compare the shape alone while the editor moves the
// cursor.
Shape shapeOf(const platform::CursorState &c) {
  return {c.startLine, c.endLine};
}

class LineEditorTest : public MemoryHostTest {
protected:
  // Filled by the hook in typeSlowly, one entry per tick edge. Entry i holds the cursor as it
  // stood before key i took effect.
  std::vector<platform::CursorState> seen;
  // Empty at the start of each test, because GoogleTest builds a new fixture object for each one.
  // It keeps its value between the editField calls of one test, which is what makes a resume
  // possible.
  std::optional<console::OpenField> field; // what editField's resume continues

  // Must run before the field is opened: the shape found then decides between insert and overwrite
  // and is the one given back at the end. A shape set between an exit and a resume changes
  // neither.
  static void callerCursor(Shape shape) {
    platform::setCursorState(
        {0, 0, static_cast<std::uint8_t>(shape.first), static_cast<std::uint8_t>(shape.second)});
  }
  static void typeKeys(const std::vector<KeyCode> &keys) {
    for (KeyCode k : keys)
      memhost::pushKeys({k});
  }
  // Keys one tick apart; as each arrives the hook notes the cursor the editor
  // showed while it waited for it.
  void typeSlowly(const std::vector<KeyCode> &keys) {
    // The hook captures this and adds to seen on every tick edge, so a second call without
    // memhost::reset() in between would note each edge twice. With the clock at 0 and four keys,
    // the keys arrive at ticks 1 to 4 and seen gets four entries.
    platform::addTickHook([this] { seen.push_back(platform::cursorState()); });
    std::uint32_t tick = platform::tickCount();
    for (KeyCode k : keys)
      memhost::pushKeyAt(++tick, k);
  }
  // FieldStyle is filled by position, and the exit colour comes before the edit colour. Swapping
  // the last two would still compile, as both are plain numbers.
  static FieldStyle style(bool numericOnly = false, bool upperCase = false) {
    return FieldStyle{numericOnly, upperCase, EXIT_ATTR, EDIT_ATTR};
  }
  // Walks along one row without wrapping, so the cells asked for have to end by column 80.
  static void expectAttr(int row, int first, int width, int attr) {
    for (int col = first; col < first + width; ++col)
      EXPECT_EQ(attrAt(row, col), attr) << "column " << col;
  }
};

// One edit from opening to exit. The width of the field is text.size(), blanks included, and
// textAfter has the same length because the editor neither grows nor shrinks the text.
struct EditCase {
  const char *what;
  std::string text;
  // Comes before numericOnly here but after it in style() and FieldStyle, so a new row in the
  // table must keep this order: upper case first, numeric second.
  bool upperCase;
  // Letters are dropped without ending the edit, except e and E. Of the keys a e E + x - . 0 blank
  // 9, seven are taken, so the cursor goes from column 33 to 40 and the used length is 7.
  bool numericOnly;
  Shape caller; // TALL starts in insert mode, SHORT in overwrite
  // A screen column, not an offset into the text. It may lie outside the field: for a field on 33
  // to 37, column 1 becomes 33 and column 80 becomes 37.
  int cursorColumn;
  std::vector<KeyCode> keys;
  std::string textAfter;
  // Also a screen column. After a character typed on the last column it stays on that column, 37
  // in a five-cell field, since there is no cell to move to.
  int cursorAfter;
  KeyCode exitKey;
  // Counts up to the last non-blank cell, so blanks inside the text count and trailing ones do
  // not: "AB C " gives 4, a blank field 0. A NUL is not a blank, so "A", NUL and three blanks give
  // 2.
  int usedLength;
};

// A field of text.size() cells at row 20, column 33 (last column 32 + width).
// clang-format off
const EditCase EDIT_CASES[] = {
    {"typing on the last column stores the character and ends with it",
     "ABCDE", false, false, SHORT, 37, {'x'}, "ABCDx", 37, 'x', 5},
    {"in upper case a typed a is stored as A and ends with 65",
     "ABCDE", true, false, SHORT, 37, {'a'}, "ABCDA", 37, 65, 5},
    {"a character above 127 is typed as it is, also in upper case",
     "ABCDE", true, false, SHORT, 37, {130}, "ABCD\x82", 37, 130, 5},
    {"insert on the last column only replaces it",
     "ABCDE", false, false, TALL, 37, {'x'}, "ABCDx", 37, 'x', 5},
    {"overwrite replaces the cursor cell and moves right",
     "AB   ", false, false, SHORT, 34, {'x', key::ESC}, "Ax   ", 35, 27, 2},
    {"insert moves the rest right and loses the last character",
     "ABCDE", false, false, TALL, 34, {'x', key::ESC}, "AxBCD", 35, 27, 5},
    {"Ins switches overwrite to insert",
     "ABCDE", false, false, SHORT, 34, {key::INS, 'x', key::ENTER}, "AxBCD", 35, 13, 5},
    {"Ins switches insert to overwrite",
     "ABCDE", false, false, TALL, 34, {key::INS, 'x', key::ENTER}, "AxCDE", 35, 13, 5},
    {"Del on the last column blanks it and the cursor stays",
     "ABCDE", false, false, SHORT, 37, {key::DEL, key::ESC}, "ABCD ", 37, 27, 4},
    {"Del pulls the cells right of the cursor left",
     "ABCDE", false, false, SHORT, 34, {key::DEL, key::ENTER}, "ACDE ", 34, 13, 4},
    {"Backspace on the first column ends with 8 and changes nothing",
     "ABCDE", false, false, SHORT, 33, {key::BACKSPACE}, "ABCDE", 33, 8, 5},
    {"Backspace deletes the character left of the cursor",
     "ABCDE", false, false, TALL, 35, {key::BACKSPACE, key::ENTER}, "ACDE ", 34, 13, 4},
    {"End goes after the last non-blank character",
     "AB   ", false, false, SHORT, 33, {key::END, key::TAB}, "AB   ", 35, 9, 2},
    {"End in a full field goes to the last column",
     "ABCDE", false, false, SHORT, 33, {key::END, key::TAB}, "ABCDE", 37, 9, 5},
    {"End in a blank field goes to the first column",
     "     ", false, false, SHORT, 36, {key::END, key::TAB}, "     ", 33, 9, 0},
    {"a NUL counts as a character for End and the used length",
     std::string("A\0   ", 5), false, false, SHORT, 33, {key::END, key::ENTER},
     std::string("A\0   ", 5), 35, 13, 2},
    {"the used length stops at the last non-blank character",
     "AB C ", false, false, SHORT, 33, {key::ENTER}, "AB C ", 33, 13, 4},
    {"Home goes to the first column",
     "ABCDE", false, false, SHORT, 36, {key::HOME, 'h', key::ESC}, "hBCDE", 34, 27, 5},
    {"Left and Right move inside the field",
     "ABCDE", false, false, SHORT, 35, {key::LEFT, key::LEFT, key::RIGHT, 'q', key::ESC},
     "AqCDE", 35, 27, 5},
    {"Left on the first column ends with -75",
     "ABCDE", false, false, SHORT, 34, {key::LEFT, key::LEFT}, "ABCDE", 33, -75, 5},
    {"Right on the last column ends with -77",
     "ABCDE", false, false, SHORT, 36, {key::RIGHT, key::RIGHT}, "ABCDE", 37, -77, 5},
    {"a cursor column before the field starts on its first column",
     "ABCDE", false, false, SHORT, 1, {'z', key::ESC}, "zBCDE", 34, 27, 5},
    {"a cursor column after the field starts on its last column",
     "ABCDE", false, false, SHORT, 80, {'z'}, "ABCDz", 37, 'z', 5},
    {"numeric only ignores letters and takes digits, signs, point and exponent",
     "          ", false, true, SHORT, 33, {'a', 'e', 'E', '+', 'x', '-', '.', '0', ' ', '9', key::ENTER},
     "eE+-.09   ", 40, 13, 7},
    {"numeric only ignores a letter on the last column without ending",
     "12345", false, true, SHORT, 37, {'a', '6'}, "12346", 37, '6', 5},
    {"upper case shows and stores the starting text in capitals",
     "ab1c ", true, false, SHORT, 33, {key::ENTER}, "AB1C ", 33, 13, 4},
    {"Alt+C blanks the field and puts the cursor on its first column",
     "ABCDE", false, false, SHORT, 35, {key::ALT_C, key::ESC}, "     ", 33, 27, 0},
    {"Alt+R brings back the starting text and the cursor stays",
     "ABCDE", false, false, SHORT, 33, {'x', 'y', key::DEL, key::ALT_R, key::ESC}, "ABCDE", 35, 27, 5},
    {"Alt+R after Alt+C brings back the text in upper case",
     "abcde", true, false, SHORT, 34, {key::ALT_C, key::RIGHT, key::ALT_R, key::ESC},
     "ABCDE", 34, 27, 5},
    {"Ctrl+Enter ends with 10", "ABCDE", false, false, SHORT, 33, {key::CTRL_ENTER}, "ABCDE", 33, 10, 5},
    {"Ctrl+A ends with 1", "ABCDE", false, false, SHORT, 33, {CTRL_A}, "ABCDE", 33, 1, 5},
    {"Ctrl+B ends with 2", "ABCDE", false, false, SHORT, 33, {CTRL_B}, "ABCDE", 33, 2, 5},
    {"Ctrl+Z ends with 26", "ABCDE", false, false, SHORT, 33, {26}, "ABCDE", 33, 26, 5},
    {"Up ends with its key code", "ABCDE", false, false, SHORT, 35, {key::UP}, "ABCDE", 35, -72, 5},
    {"Down ends with its key code", "ABCDE", false, false, SHORT, 35, {key::DOWN}, "ABCDE", 35, -80, 5},
    {"PgUp ends with its key code", "ABCDE", false, false, SHORT, 35, {key::PGUP}, "ABCDE", 35, -73, 5},
    {"PgDn ends with its key code", "ABCDE", false, false, SHORT, 35, {key::PGDN}, "ABCDE", 35, -81, 5},
    {"F1 ends with its key code", "ABCDE", false, false, SHORT, 35, {key::F1}, "ABCDE", 35, -59, 5},
    {"F10 ends with its key code", "ABCDE", false, false, SHORT, 35, {key::F10}, "ABCDE", 35, -68, 5},
    {"Ctrl+Home ends with its key code",
     "ABCDE", false, false, SHORT, 35, {key::CTRL_HOME}, "ABCDE", 35, -119, 5},
    {"Ctrl+End ends with its key code",
     "ABCDE", false, false, SHORT, 35, {key::CTRL_END}, "ABCDE", 35, -117, 5},
    {"a one-cell field ends with the first character typed",
     "A", false, false, TALL, 33, {key::INS, 'b'}, "b", 33, 'b', 1},
};
// clang-format on

TEST_F(LineEditorTest, KeysEditTheFieldAndEndItWithTheirCodes) {
  // All rows share one test and one in-memory host, so each pass has to build its own starting
  // state before it opens the field.
  for (const EditCase &c : EDIT_CASES) {
    // Puts the row's description into any failure message of this pass; without it a failure would
    // not say which row broke.
    SCOPED_TRACE(c.what);
    // Has to come before the cursor and the keys are set up, so that keys or ticks left from the
    // row before cannot reach this one.
    memhost::reset();
    callerCursor(c.caller);
    typeKeys(c.keys);
    std::string text = c.text;
    std::optional<EditResult> result =
        console::editFieldAt(text, style(c.numericOnly, c.upperCase), ROW, COL, c.cursorColumn);
    // ASSERT leaves the whole test at the first row without a result, which the lines below need
    // because they dereference it.
    ASSERT_TRUE(result);
    EXPECT_EQ(text, c.textAfter);
    // The screen and the caller's string are checked against the same value, as the editor must
    // store exactly what it shows when it ends.
    EXPECT_EQ(textAt(ROW, COL, static_cast<int>(c.text.size())), c.textAfter);
    EXPECT_EQ(result->cursorColumn, c.cursorAfter);
    EXPECT_EQ(result->exitKey, c.exitKey);
    EXPECT_EQ(result->usedLength, c.usedLength);
    EXPECT_EQ(memhost::keysLeft(), 0u) << "every key taken, none after the one that ended it";
    expectAttr(ROW, COL, static_cast<int>(c.text.size()), EXIT_ATTR);
    // The caller's shape comes back; the cursor stays where the editor left it.
    platform::CursorState cursor = platform::cursorState();
    EXPECT_EQ(shapeOf(cursor), c.caller);
    EXPECT_EQ(cursor.row, ROW - 1);
    EXPECT_EQ(cursor.col, c.cursorAfter - 1);
  }
}

// Ins is pressed twice, so both changes of shape are seen. The first entry is the insert cursor
// before any key, the second and third follow the first Ins, and the fourth follows the second
// Ins. Right in between shows that moving does not alter the shape.
TEST_F(LineEditorTest, InsertIsATallCursorAndOverwriteAShortOne) {
  callerCursor(TALL);
  typeSlowly({key::INS, key::RIGHT, key::INS, key::ESC});
  std::string text = "ABCDE";
  ASSERT_TRUE(console::editFieldAt(text, style(), ROW, COL, 34));
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(shapeOf(seen[0]), Shape(3, 7));
  EXPECT_EQ(shapeOf(seen[1]), Shape(6, 7));
  EXPECT_EQ(shapeOf(seen[2]), Shape(6, 7));
  EXPECT_EQ(shapeOf(seen[3]), Shape(3, 7));
  // The cursor stands on the field row at the cursor column (0-based here).
  EXPECT_EQ(seen[0].row, ROW - 1);
  // Column 34 is 33 when counted from 0. Right then moves it to column 35, which the third entry
  // shows as 34.
  EXPECT_EQ(seen[0].col, 33);
  EXPECT_EQ(seen[2].col, 34);
  EXPECT_EQ(shapeOf(platform::cursorState()), TALL);
}

// The start line alone does not decide the mode: 2-5 starts higher than 3-7 but covers four lines
// instead of five, and it gives overwrite. While editing, the cursor is either 3-7 or 6-7,
// whatever the caller had, so 0-7 also becomes 3-7.
TEST_F(LineEditorTest, OnlyATallVisibleCallerCursorStartsInInsertMode) {
  struct Case {
    Shape caller;
    Shape editing;
  };
  const Case cases[] = {
      {{0, 7}, {3, 7}},        {{3, 7}, {3, 7}},    {{2, 5}, {6, 7}}, {{6, 7}, {6, 7}},
      {{6 | 0x20, 7}, {6, 7}}, {{0x20, 7}, {6, 7}}, {{7, 0}, {6, 7}}, // hidden or upside down
  };
  for (const Case &c : cases) {
    memhost::reset();
    // The fixture lives through the whole loop, so entries of the case before would otherwise
    // still be counted.
    seen.clear();
    callerCursor(c.caller);
    typeSlowly({key::ESC});
    std::string text = "AB";
    ASSERT_TRUE(console::editFieldAt(text, style(), ROW, COL, COL));
    // One key means one tick edge. This also relies on memhost::reset() having dropped the hook of
    // the case before, or the second case would note two entries.
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(shapeOf(seen[0]), c.editing) << c.caller.first << "-" << c.caller.second;
    // The exact shape returns, hidden and upside-down ones included, not the nearest of the two
    // editing shapes.
    EXPECT_EQ(shapeOf(platform::cursorState()), c.caller);
  }
}

// Running out of keys is used as a way to look at the field in the middle of an edit. The
// exception leaves the editor at its wait, after x has been drawn as X but before anything is
// stored or painted in the exit colour.
TEST_F(LineEditorTest, TheFieldIsInTheEditColourWhileEditedAndTheExitColourAfter) {
  memhost::pushKeys({'x'});
  std::string text = "abc";
  // The script runs out while the editor waits: the field is still open.
  EXPECT_THROW(console::editFieldAt(text, style(false, true), ROW, COL, COL),
               memhost::ScriptExhausted);
  EXPECT_EQ(textAt(ROW, COL, 3), "XBC");
  expectAttr(ROW, COL, 3, EDIT_ATTR);
  EXPECT_EQ(text, "abc") << "the text changes only when the edit ends";

  memhost::reset();
  memhost::pushKeys({key::ENTER});
  text = "abc";
  ASSERT_TRUE(console::editFieldAt(text, FieldStyle{false, false, 0x1FF, 0x2E}, ROW, COL, COL));
  expectAttr(ROW, COL, 3, 0xFF); // only the low byte counts
  EXPECT_EQ(text, "abc");
}

// The keys touch each way of changing cells: insert, overwrite, delete, blank and restore. In
// insert mode a and b give "ab123", c makes it "ab1c2", Del "b1c2 ", and d in overwrite "d1c2 ".
// Alt+C, e and Alt+R lead back to "12345", End and Backspace to "1235 ", and the second Right ends
// on the last column.
TEST_F(LineEditorTest, EditingLeavesEveryCellOutsideTheFieldAlone) {
  // A filled screen makes a stray write visible; on a blank one, a blank written outside the field
  // would go unnoticed.
  fillPattern();
  auto before = snapshot();
  callerCursor(TALL);
  typeKeys({'a', 'b', key::END, key::LEFT, 'c', key::HOME, key::DEL, key::INS, 'd', key::ALT_C, 'e',
            key::ALT_R, key::END, key::BACKSPACE, key::RIGHT, key::RIGHT});
  std::string text = "12345";
  std::optional<EditResult> result = console::editFieldAt(text, style(), ROW, COL, COL);
  ASSERT_TRUE(result);
  EXPECT_EQ(result->exitKey, key::RIGHT);
  EXPECT_EQ(text, "1235 ");
  auto after = snapshot();
  // Turns the 1-based position into an index into the row-by-row snapshot. With 80 columns that is
  // 19 * 80 + 32 = 1552, so the field is cells 1552 to 1556.
  constexpr auto FIRST = static_cast<std::size_t>((ROW - 1) * platform::SCREEN_COLS + COL - 1);
  for (std::size_t k = 0; k < after.size(); ++k) {
    bool inField = k >= FIRST && k < FIRST + 5;
    if (!inField) {
      EXPECT_EQ(after[k], before[k]) << "cell " << k;
    }
  }
}

// The editor must not discard pending keys when it opens, since type-ahead would be lost by that.
// After 1 and 2 the cursor is on column 35, Left takes it to 34, and x replaces the 2. Enter ends
// the edit, so y is still there for the next reader.
TEST_F(LineEditorTest, KeysTypedAheadAreTakenInOrderAndTheRestStayPending) {
  memhost::pushTypeAhead({'1', '2', key::LEFT, 'x', key::ENTER, 'y'});
  std::string text = "     ";
  std::optional<EditResult> result = console::editFieldAt(text, style(), ROW, COL, COL);
  ASSERT_TRUE(result);
  EXPECT_EQ(text, "1x   ");
  EXPECT_EQ(result->exitKey, key::ENTER);
  EXPECT_EQ(platform::takeKey(), std::optional<KeyCode>('y'));
}

// A field without cells has no place for a cursor, so both entry points return no result, whether
// asked to open or to resume. The waiting key a proves that none of the three calls read the
// keyboard.
TEST_F(LineEditorTest, AnEmptyTextReturnsAtOnceAndTouchesNothing) {
  fillPattern();
  auto screen = snapshot();
  callerCursor(TALL);
  memhost::pushKeys({'a'});
  std::string text;
  EXPECT_FALSE(console::editFieldAt(text, style(), ROW, COL, COL));
  EXPECT_FALSE(console::editField(field, text, console::RESUME_FIELD, style(), ROW, COL));
  EXPECT_FALSE(console::editField(field, text, 0, style(), ROW, COL));
  EXPECT_EQ(snapshot(), screen);
  EXPECT_EQ(shapeOf(platform::cursorState()), TALL);
  EXPECT_EQ(memhost::keysLeft(), 1u);
  EXPECT_TRUE(text.empty());
}

// Eight cells from column 77 fill 77 to 80 on row 10 and 1 to 4 on row 11. End goes to the cell
// after G, the eighth, where z ends the edit.
TEST_F(LineEditorTest, AFieldPastColumn80GoesOnAtTheStartOfTheNextRow) {
  memhost::pushKeys({key::END, 'z'});
  std::string text = "ABCDEFG ";
  std::optional<EditResult> result = console::editFieldAt(text, style(), 10, 77, 77);
  ASSERT_TRUE(result);
  EXPECT_EQ(textAt(10, 77, 4), "ABCD");
  EXPECT_EQ(textAt(11, 1, 4), "EFGz");
  EXPECT_EQ(text, "ABCDEFGz");
  // The reported column keeps counting past the edge: 77 + 7 = 84. The real cursor is wrapped, as
  // 84 - 80 is column 4 of row 11, or column 3 of row 10 counted from 0.
  EXPECT_EQ(result->cursorColumn, 84);
  EXPECT_EQ(platform::cursorState().row, 10);
  EXPECT_EQ(platform::cursorState().col, 3);
}

// With a start mode that is no resume code, the last argument is the first column of the field,
// and the cursor starts there. The field kept from the pass before is still passed in, so this
// also shows that it gets replaced and not continued.
TEST_F(LineEditorTest, EditFieldStartsOnTheFirstColumnForAnyOtherStartMode) {
  for (KeyCode startMode : {KeyCode{0}, key::ENTER, key::UP, KeyCode{3}}) {
    memhost::pushKeys({'x', key::TAB});
    std::string text = "ABC";
    std::optional<EditResult> result =
        console::editField(field, text, startMode, style(), ROW, COL + 1);
    ASSERT_TRUE(result);
    EXPECT_EQ(text, "xBC") << startMode;
    EXPECT_EQ(result->exitKey, key::TAB);
  }
}

// An open field keeps its place, text, mode, upper case and the caller's cursor shape from the
// first call. A resume takes only the colours for its repaint and its exit from the new style. Row
// 5 and column 70 in the later calls are deliberately wrong and must have no effect.
TEST_F(LineEditorTest, ResumeOneContinuesTheFieldWithTheCursorWhereItWasLeft) {
  callerCursor(TALL);
  memhost::pushKeys({key::RIGHT, key::INS, key::RIGHT, CTRL_A});
  std::string text = "abcde";
  std::optional<EditResult> first =
      console::editField(field, text, 0, style(false, true), ROW, COL);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->exitKey, console::RESUME_FIELD);
  // Right goes to column 34, Ins switches to overwrite without moving, and the next Right goes to
  // 35, where Ctrl+A leaves the cursor.
  EXPECT_EQ(first->cursorColumn, COL + 2);
  EXPECT_EQ(text, "ABCDE");
  expectAttr(ROW, COL, 5, EXIT_ATTR);

  // Meanwhile the caller changes the cursor and shows the field otherwise.
  callerCursor(SHORT);
  // Changes the last cell behind the editor's back. If a resume drew the text again, the q would
  // turn back into E.
  platform::writeCell(ROW, COL + 4, platform::makeCell('q', 0x07));
  seen.clear();
  typeSlowly({'x'});
  // x lands on column 35, the cell of C, and is shown as X although this call's style does not ask
  // for upper case.
  EXPECT_THROW(console::editField(field, text, console::RESUME_FIELD,
                                  FieldStyle{false, false, 0x17, 0x3F}, 5, 70),
               memhost::ScriptExhausted);
  // Not redrawn, painted in the new edit colour; overwrite and upper case
  // still those of the first call.
  EXPECT_EQ(textAt(ROW, COL, 5), "ABXDq");
  expectAttr(ROW, COL, 5, 0x3F);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(shapeOf(seen[0]), Shape(6, 7));
  // Counted from 0, so this is column 35, where the first call ended.
  EXPECT_EQ(seen[0].col, COL + 1);

  // Resumed again: Alt+C blanks in the first call's edit colour.
  memhost::pushKeys({key::ALT_C});
  EXPECT_THROW(console::editField(field, text, console::RESUME_FIELD,
                                  FieldStyle{false, false, 0x17, 0x3F}, 5, 70),
               memhost::ScriptExhausted);
  EXPECT_EQ(textAt(ROW, COL, 5), "     ");
  expectAttr(ROW, COL, 5, EDIT_ATTR);

  // At the end the first call's cursor shape comes back.
  memhost::pushKeys({key::ESC});
  std::optional<EditResult> last = console::editField(field, text, console::RESUME_FIELD,
                                                      FieldStyle{false, false, 0x17, 0x3F}, 5, 70);
  ASSERT_TRUE(last);
  EXPECT_EQ(last->exitKey, key::ESC);
  EXPECT_EQ(last->cursorColumn, COL);
  EXPECT_EQ(text, "     ");
  // The exit colour comes from the style of this last call, unlike the edit colour that Alt+C used
  // just before.
  expectAttr(ROW, COL, 5, 0x17);
  // The short cursor set between the calls is not what returns; the shape noted at the first
  // opening is.
  EXPECT_EQ(shapeOf(platform::cursorState()), TALL);
}

// For this start mode the last argument is the cursor column and no longer the start of the field,
// which stays at column 33.
TEST_F(LineEditorTest, ResumeTwoPutsTheCursorOnTheColumnGivenMovedIntoTheField) {
  struct Case {
    int column;
    int cursorAt;
  };
  const Case cases[] = {{COL + 3, COL + 3}, {1, COL}, {80, COL + 4}};
  for (const Case &c : cases) {
    memhost::reset();
    memhost::pushKeys({CTRL_B});
    std::string text = "ABCDE";
    ASSERT_TRUE(console::editField(field, text, 0, style(), ROW, COL));
    memhost::pushKeys({'z', key::ESC});
    std::optional<EditResult> result =
        console::editField(field, text, console::RESUME_FIELD_AT_COLUMN, style(), ROW, c.column);
    ASSERT_TRUE(result);
    // Typing moves the cursor one to the right, except from the last column. Column 36 gives 37
    // and column 1 gives 34. Column 80 becomes 37, where z itself ends the edit and the cursor
    // stays, hence the minimum with COL + 4.
    EXPECT_EQ(result->cursorColumn, std::min(c.cursorAt + 1, COL + 4)) << c.column;
    EXPECT_EQ(text[static_cast<std::size_t>(c.cursorAt - COL)], 'z') << c.column;
  }
}

// A resume makes the text of the last exit the new starting text for Alt+R. Two y's on columns 34
// and 35 give "xyyDE"; Alt+R returns to "xBCDE", not "ABCDE", and leaves the cursor on column 36.
TEST_F(LineEditorTest, AltRInAResumedFieldBringsBackTheTextStoredAtTheLastExit) {
  memhost::pushKeys({'x', CTRL_A});
  std::string text = "ABCDE";
  ASSERT_TRUE(console::editField(field, text, 0, style(), ROW, COL));
  EXPECT_EQ(text, "xBCDE");
  memhost::pushKeys({'y', 'y', key::ALT_R, key::ESC});
  std::optional<EditResult> result =
      console::editField(field, text, console::RESUME_FIELD, style(), ROW, COL);
  ASSERT_TRUE(result);
  EXPECT_EQ(text, "xBCDE");
  EXPECT_EQ(result->cursorColumn, COL + 3);
}

// Works without the fixture and with an empty OpenField of its own, so it has to reset the host
// itself. With nothing to continue, the resume code counts as a plain opening and column 33 is
// taken as the start of the field.
TEST(FreshLineEditor, AResumeCodeWithNoFieldOpenedBeforeOpensANewField) {
  memhost::reset();
  memhost::pushKeys({'x', key::ESC});
  std::string text = "abc";
  std::optional<console::OpenField> none;
  // Resuming on column 35 would type over the c; a new field starts on 33.
  std::optional<console::EditResult> result =
      console::editField(none, text, console::RESUME_FIELD_AT_COLUMN,
                         console::FieldStyle{false, true, 0x70, 0x1E}, 20, 33);
  ASSERT_TRUE(result);
  EXPECT_EQ(text, "XBC");
  EXPECT_EQ(result->cursorColumn, 34);
  EXPECT_EQ(result->exitKey, key::ESC);
  EXPECT_EQ(platform::cellAttr(platform::readCell(20, 35)), 0x70);
}

// The first edit ends with Ctrl+A, the code that would resume a field in editField. Here the
// second call still opens at row 5, column 10, and its cursor column 1 is moved up to 10, so y
// replaces the 1.
TEST_F(LineEditorTest, EditFieldAtOpensAFreshFieldEveryCall) {
  memhost::pushKeys({'x', CTRL_A});
  std::string text = "ABCDE";
  ASSERT_TRUE(console::editFieldAt(text, style(), ROW, COL, COL + 2));
  memhost::pushKeys({'y', key::ESC});
  std::string other = "12";
  // editFieldAt never resumes: each call draws the field it is given.
  ASSERT_TRUE(console::editFieldAt(other, style(), 5, 10, 1));
  EXPECT_EQ(other, "y2");
  EXPECT_EQ(text, "ABxDE");
}

// ---- The rules alone: one key in, the state out ----

struct RuleCase {
  // Rows for the pure rules, run without a screen or a keyboard. Unlike in EditCase, cursors are
  // offsets from 0, so the last cell of "AB C " is 4 and not a screen column.
  const char *what;
  std::string text;
  int cursor;
  bool insert;
  KeyCode key;
  std::string textAfter;
  int cursorAfter;
  // Empty while the edit goes on. Otherwise it holds the key that ended it, which for a character
  // typed on the last cell is the character itself.
  std::optional<KeyCode> endedBy;
  // How many cells from the start of the field get the edit colour again: five when Alt+C blanks
  // "AB C ", four when Alt+R lays back "wxyz", none for the other rows.
  int repainted = 0;
  bool beep = false;
  bool insertAfter = false; // compared only for Ins
};

// A field "AB C " (used length 4, Alt+R brings back "wxyz"), except where the text says otherwise.
// clang-format off
const RuleCase RULE_CASES[] = {
    {"overwrite types over the cursor cell", "AB C ", 1, false, 'q', "Aq C ", 2, {}},
    {"insert pushes the rest right, the last cell falls off", "AB C ", 1, true, 'q', "AqB C", 2, {}},
    {"typing on the last column ends with the character", "AB C ", 4, false, 'q', "AB Cq", 4, 'q'},
    {"a character above 127 is typed as it is", "AB C ", 0, false, 130, "\x82" "B C ", 1, {}},
    {"Backspace on the first column ends with 8", "AB C ", 0, false, key::BACKSPACE, "AB C ", 0,
     key::BACKSPACE},
    {"Backspace pulls the rest left over the character before", "AB C ", 2, false, key::BACKSPACE,
     "A C  ", 1, {}},
    {"Del pulls the rest left, the last cell blank", "AB C ", 0, false, key::DEL, "B C  ", 0, {}},
    {"Left on the first column ends with it", "AB C ", 0, false, key::LEFT, "AB C ", 0, key::LEFT},
    {"Left moves one cell", "AB C ", 3, false, key::LEFT, "AB C ", 2, {}},
    {"Right on the last column ends with it", "AB C ", 4, false, key::RIGHT, "AB C ", 4, key::RIGHT},
    {"Right moves one cell", "AB C ", 3, false, key::RIGHT, "AB C ", 4, {}},
    {"Home goes to the first cell", "AB C ", 3, false, key::HOME, "AB C ", 0, {}},
    {"End goes after the last non-blank cell", "AB C ", 0, false, key::END, "AB C ", 4, {}},
    {"End in a full field stays on the last cell", "ABCDE", 0, false, key::END, "ABCDE", 4, {}},
    {"End in a blank field goes to the first cell", "     ", 3, false, key::END, "     ", 0, {}},
    {"Alt+C blanks every cell in the edit colour", "AB C ", 3, false, key::ALT_C, "     ", 0, {}, 5},
    {"Alt+R lays the text back over the start", "AB C ", 2, false, key::ALT_R, "wxyz ", 2, {}, 4},
    {"an untypable character is refused aloud", "AB C ", 2, true, key::UNTYPABLE, "AB C ", 2, {}, 0,
     true, true},
    {"Ins switches overwrite to insert", "AB C ", 2, false, key::INS, "AB C ", 2, {}, 0, false, true},
    {"Ins switches insert to overwrite", "AB C ", 2, true, key::INS, "AB C ", 2, {}, 0, false, false},
    {"Enter ends with 13", "AB C ", 2, false, key::ENTER, "AB C ", 2, key::ENTER},
    {"Ctrl+A ends with 1", "AB C ", 2, false, CTRL_A, "AB C ", 2, CTRL_A},
    {"an extended key ends with its code", "AB C ", 2, false, key::F10, "AB C ", 2, key::F10},
};
// clang-format on

TEST(LineRules, EachKeyGivesTheStateAndTheEndTheTableSays) {
  for (const RuleCase &c : RULE_CASES) {
    SCOPED_TRACE(c.what);
    console::LineState state = console::startLine(c.text, FieldStyle{}, c.insert, c.cursor);
    // Set by hand to a text one cell shorter than the field, so the Alt+R row can show that cells
    // beyond the restored text are left alone: the fifth stays blank.
    state.original = "wxyz";
    console::LineStep step = console::lineKey(state, c.key);
    EXPECT_EQ(step.state.text, c.textAfter);
    EXPECT_EQ(step.state.cursor, c.cursorAfter);
    EXPECT_EQ(step.endedBy, c.endedBy);
    EXPECT_EQ(step.repainted, c.repainted);
    EXPECT_EQ(step.beep, c.beep);
    // No single key may change what Alt+R would bring back; only opening or resuming a field sets
    // it.
    EXPECT_EQ(step.state.original, "wxyz");
    // Ins and the untypable character state the expected mode in the table; for the other keys it
    // must be the same as before the key.
    if (c.key == key::INS || c.key == key::UNTYPABLE)
      EXPECT_EQ(step.state.insert, c.insertAfter);
    else
      EXPECT_EQ(step.state.insert, c.insert);
  }
}

// Capitals are applied to the starting text and to the copy for Alt+R as well, so restoring cannot
// bring lower case back. In a numeric field a blank is refused like a letter.
TEST(LineRules, UpperCaseAndNumericOnlyShapeWhatIsTyped) {
  console::LineState upper = console::startLine("ab  ", FieldStyle{.upperCase = true}, false, 2);
  EXPECT_EQ(upper.text, "AB  ") << "the starting text is shown in capitals";
  EXPECT_EQ(upper.original, "AB  ");
  EXPECT_EQ(console::lineKey(upper, 'c').state.text, "ABC ");

  console::LineState numeric =
      console::startLine("    ", FieldStyle{.numericOnly = true}, false, 0);
  for (KeyCode refused : {KeyCode{'a'}, KeyCode{' '}, KeyCode{'x'}}) {
    console::LineStep step = console::lineKey(numeric, refused);
    EXPECT_EQ(step.state.text, "    ") << refused;
    EXPECT_EQ(step.state.cursor, 0) << refused;
    EXPECT_FALSE(step.beep) << "refused silently: " << refused;
  }
  // Each key is tried on the same blank state, because lineKey hands back the new state in its
  // result. The cursor is therefore 1 after each of them.
  for (KeyCode taken :
       {KeyCode{'7'}, KeyCode{'-'}, KeyCode{'+'}, KeyCode{'.'}, KeyCode{'E'}, KeyCode{'e'}})
    EXPECT_EQ(console::lineKey(numeric, taken).state.cursor, 1) << taken;
}

// With endTyped set, the first x neither replaces C nor ends the edit. Each step must start from
// the state the step before returned, since the refusal is carried in it: Left goes to cell 1,
// Right back to 2, and there x is taken.
TEST(LineRules, AFieldOpenedJustAfterItsEndWasTypedRefusesTheNextCharacterAloud) {
  console::LineState full = console::startLine("ABC", FieldStyle{.endTyped = true}, false, 2);
  console::LineStep refused = console::lineKey(full, 'x');
  EXPECT_EQ(refused.state.text, "ABC");
  EXPECT_TRUE(refused.beep);
  EXPECT_FALSE(refused.endedBy.has_value());
  // Any other key ends the refusal: the last column is typed over again.
  console::LineStep left = console::lineKey(refused.state, key::LEFT);
  console::LineStep right = console::lineKey(left.state, key::RIGHT);
  console::LineStep typed = console::lineKey(right.state, 'x');
  EXPECT_EQ(typed.state.text, "ABx");
  EXPECT_EQ(typed.endedBy, KeyCode{'x'});
}

// In a three-cell field the cursor range is 0 to 2, so -4 becomes 0 and 9 becomes 2. The used
// length of "A C  " is 3, as the blank before C counts.
TEST(LineRules, TheStartCursorIsMovedIntoTheFieldAndTheUsedLengthEndsAtTheLastNonBlank) {
  EXPECT_EQ(console::startLine("ABC", FieldStyle{}, false, -4).cursor, 0);
  EXPECT_EQ(console::startLine("ABC", FieldStyle{}, false, 9).cursor, 2);
  EXPECT_EQ(console::usedLength(console::startLine("A C  ", FieldStyle{}, false, 0)), 3);
  EXPECT_EQ(console::usedLength(console::startLine("     ", FieldStyle{}, false, 0)), 0);
  EXPECT_EQ(console::usedLength(console::startLine(std::string("\0", 1), FieldStyle{}, false, 0)),
            1)
      << "a NUL is a character";
}

// Characters beyond ASCII: those CP437 has land as their byte; the others
// come as key::UNTYPABLE and the field refuses them with the error beep.
class LineEditorCharacterTest : public LineEditorTest {
protected:
  static constexpr int BEEP_HZ = 200;
  // The frequency is set after the base setup and put back to 0 before the base teardown. It is
  // not a member of the fixture, so it would not go away with the fixture object.
  void SetUp() override {
    LineEditorTest::SetUp();
    console::setErrorBeepFrequency(BEEP_HZ);
  }
  void TearDown() override {
    console::setErrorBeepFrequency(0);
    LineEditorTest::TearDown();
  }
};

// Upper case is on, yet 130 and 129 keep their values, so capitals are made from the plain letters
// only. Five characters in six cells keep the cursor off the edge until Enter, and the used length
// is 5.
TEST_F(LineEditorCharacterTest, CharactersCp437HasAreStoredAsTheirBytes) {
  // e acute, u umlaut, pound, one half, a box line, as the decoder gives them.
  typeKeys({130, 129, 156, 171, 179, key::ENTER});
  std::string text = "      ";
  std::optional<EditResult> result = console::editFieldAt(text, style(false, true), ROW, COL, COL);
  ASSERT_TRUE(result);
  EXPECT_EQ(text, "\x82\x81\x9c\xab\xb3 ");
  EXPECT_EQ(textAt(ROW, COL, 6), text);
  EXPECT_EQ(result->usedLength, 5);
  EXPECT_TRUE(memhost::tones().empty());
}

// The last entry of keys must be the one that ends the edit, because the test takes keys.back() as
// the expected exit key.
struct UntypableCase {
  const char *what;
  bool numericOnly;
  Shape caller;
  int cursorColumn;
  std::vector<KeyCode> keys;
  std::string textAfter;
  int cursorAfter;
};

// A field "12345" at column 33; each case types UNTYPABLE once.
// clang-format off
const UntypableCase UNTYPABLE_CASES[] = {
    {"overwrite: nothing changes and the cursor stays",
     false, SHORT, 35, {key::UNTYPABLE, key::ESC}, "12345", 35},
    {"insert: nothing moves, the next character goes where it would have",
     false, TALL, 35, {key::UNTYPABLE, 'x', key::ESC}, "12x34", 36},
    {"on the last column it does not end the edit",
     false, SHORT, 37, {key::UNTYPABLE, key::LEFT, 'y', key::ENTER}, "123y5", 37},
    {"numeric only refuses it aloud too",
     true, SHORT, 33, {key::UNTYPABLE, '9', key::ESC}, "92345", 34},
};
// clang-format on

TEST_F(LineEditorCharacterTest, AnUntypableCharacterIsRefusedWithTheErrorBeep) {
  // A refused character costs a beep but no cell and no move. On the last column, 37, the edit
  // goes on, so Left reaches 36, y replaces the 4, and Enter ends on 37.
  for (const UntypableCase &c : UNTYPABLE_CASES) {
    SCOPED_TRACE(c.what);
    memhost::reset();
    callerCursor(c.caller);
    typeKeys(c.keys);
    std::string text = "12345";
    std::optional<EditResult> result =
        console::editFieldAt(text, style(c.numericOnly), ROW, COL, c.cursorColumn);
    ASSERT_TRUE(result);
    EXPECT_EQ(text, c.textAfter);
    EXPECT_EQ(result->cursorColumn, c.cursorAfter);
    EXPECT_EQ(result->exitKey, c.keys.back());
    // An ASSERT, as the next two lines read the first tone and need it to exist.
    ASSERT_EQ(memhost::tones().size(), 1u);
    EXPECT_EQ(memhost::tones()[0].hertz, BEEP_HZ);
    EXPECT_EQ(memhost::tones()[0].ticks, 2u);
  }
}

// Pasted keys and keys pressed afterwards are kept apart, because only the rest of the paste may
// be dropped when the field ends. In "abcdefghijklmnop" from column 35, c ends the edit on 37,
// thirteen characters go with one beep, and Esc stays pending.
struct PasteCase {
  const char *what;
  Shape caller;
  int cursorColumn;
  std::vector<KeyCode> pasted;
  std::vector<KeyCode> typedAfter; // pressed after the paste
  std::string textAfter;
  KeyCode exitKey;
  std::size_t beeps;
  std::size_t keysLeft; // of those pressed after
};

// Converts each character to a key code of its own. The texts passed in are plain ASCII, so the
// codes are positive and cannot be taken for extended keys.
std::vector<KeyCode> keysOf(std::string_view text) {
  return {text.begin(), text.end()};
}

// A field "12345" at column 33 and a paste into it.
// clang-format off
const PasteCase PASTE_CASES[] = {
    {"a paste that fits is typed and the field goes on",
     SHORT, 33, keysOf("ab"), {key::ESC}, "ab345", key::ESC, 0, 0},
    {"a paste that just fills the field ends on its last column without a beep",
     SHORT, 33, keysOf("abcde"), {key::ESC}, "abcde", 'e', 0, 1},
    {"the rest of a longer paste is dropped at once with one beep",
     SHORT, 35, keysOf("abcdefghijklmnop"), {key::ESC}, "12abc", 'c', 1, 1},
    {"in insert mode too, the field's text pushed off its end",
     TALL, 34, keysOf("abcdefgh"), {key::ESC}, "1abcd", 'd', 1, 1},
    {"pasted characters the field cannot hold beep once for the paste",
     SHORT, 33, {key::UNTYPABLE, 'a', key::UNTYPABLE, key::UNTYPABLE}, {key::ESC}, "a2345", key::ESC, 1, 0},
    {"and once in all when the paste also overflows",
     SHORT, 36, {key::UNTYPABLE, 'a', 'b', 'c'}, {key::ESC}, "123ab", 'b', 1, 1},
};
// clang-format on

TEST_F(LineEditorCharacterTest, APasteFillsTheFieldAndTheRestGoesWithOneBeep) {
  // Refusals and overflow share one beep per paste. In the last row the untypable key is refused,
  // a goes to column 36, b ends the edit on 37 and c is dropped, with a single tone for both
  // reasons.
  for (const PasteCase &c : PASTE_CASES) {
    SCOPED_TRACE(c.what);
    memhost::reset();
    callerCursor(c.caller);
    // Has to be queued before the typed keys, since the host delivers them in the order they were
    // pushed.
    memhost::pushPaste(c.pasted);
    typeKeys(c.typedAfter);
    std::string text = "12345";
    std::optional<EditResult> result = console::editFieldAt(text, style(), ROW, COL, c.cursorColumn);
    ASSERT_TRUE(result);
    EXPECT_EQ(text, c.textAfter);
    EXPECT_EQ(result->exitKey, c.exitKey);
    EXPECT_EQ(memhost::tones().size(), c.beeps);
    EXPECT_EQ(memhost::keysLeft(), c.keysLeft) << "the keys pressed after the paste stay";
  }
}

// Undoes the frequency from SetUp. The character is still refused, so a lands in the first cell;
// only the tone is missing.
TEST_F(LineEditorCharacterTest, TheErrorBeepIsSilentUntilAProgramSetsIt) {
  console::setErrorBeepFrequency(0);
  typeKeys({key::UNTYPABLE, 'a', key::ENTER});
  std::string text = "   ";
  std::optional<EditResult> result = console::editFieldAt(text, style(), ROW, COL, COL);
  ASSERT_TRUE(result);
  EXPECT_EQ(text, "a  ");
  EXPECT_EQ(result->exitKey, key::ENTER);
  EXPECT_TRUE(memhost::tones().empty());
}

} // namespace
