#include "console/line_editor.h"

#include "base/text.h"

#include "console/screen_output.h"
#include "console/timing.h"
#include "platform/host.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace console {
namespace {

// The second monochrome adapter type (Hercules); it gets the monochrome
// cursor shapes as VIDEO_MONO does.
constexpr int VIDEO_HERCULES = 2;

constexpr char BLANK = ' ';
constexpr std::size_t SCREEN_CELLS = platform::SCREEN_ROWS * platform::SCREEN_COLS;

std::uint8_t lowByte(int attr) {
  return static_cast<std::uint8_t>(attr & 0xFF);
}

char shown(char ch, bool upperCase) {
  return upperCase ? console::upperCase(ch) : ch;
}

std::string shownText(const std::string &text, bool upperCase) {
  std::string out = text.substr(0, std::min(text.size(), SCREEN_CELLS));
  for (char &ch : out)
    ch = shown(ch, upperCase);
  return out;
}

bool numericChar(std::uint8_t ch) {
  return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.' || ch == 'E' || ch == 'e';
}

int lastIndex(const LineState &s) {
  return static_cast<int>(s.text.size()) - 1;
}

std::size_t at(int index) {
  return static_cast<std::size_t>(index);
}

// Pulls the characters right of the cursor one to the left; the last becomes blank.
void deleteAtCursor(LineState &s) {
  s.text.erase(at(s.cursor), 1);
  s.text.push_back(BLANK);
}

// Lays `over` on the start of the text, as far as the field reaches.
void overlay(std::string &text, const std::string &over) {
  std::copy_n(over.begin(), std::min(over.size(), text.size()), text.begin());
}

void typeChar(LineStep &step, std::uint8_t code) {
  LineState &s = step.state;
  if (s.numericOnly && !numericChar(code))
    return;
  char ch = shown(static_cast<char>(code), s.upperCase);
  if (s.insert) {
    s.text.insert(at(s.cursor), 1, ch);
    s.text.pop_back();
  } else {
    s.text[at(s.cursor)] = ch;
  }
  if (s.cursor == lastIndex(s))
    step.endedBy = static_cast<KeyCode>(static_cast<std::uint8_t>(ch));
  else
    ++s.cursor;
}

// ---- Drawing ----

// Cells follow each other linearly from the field's first cell, as printAt
// writes them: a field past column 80 goes on at the start of the next row.
struct CellPos {
  int row = 0;
  int col = 0;
};
CellPos cellPos(int row, int col) {
  long index = (static_cast<long>(row) - 1) * platform::SCREEN_COLS + (col - 1);
  long rowIndex = index >= 0 ? index / platform::SCREEN_COLS
                             : (index - platform::SCREEN_COLS + 1) / platform::SCREEN_COLS;
  return CellPos{static_cast<int>(rowIndex + 1),
                 static_cast<int>(index - rowIndex * platform::SCREEN_COLS + 1)};
}

CellPos cellOf(const OpenField &f, int index) {
  return cellPos(f.row, f.firstCol + index);
}

std::uint8_t attrAt(const OpenField &f, int index) {
  CellPos p = cellOf(f, index);
  return platform::cellAttr(platform::readCell(p.row, p.col));
}

// Writes only a cell that changes.
void putCell(const OpenField &f, int index, char ch, std::uint8_t attr) {
  CellPos p = cellOf(f, index);
  std::uint16_t word = platform::makeCell(static_cast<std::uint8_t>(ch), attr);
  if (platform::readCell(p.row, p.col) != word)
    platform::writeCell(p.row, p.col, word);
}

// Every cell in attr, its character left as it is on the screen.
void paintField(const OpenField &f, std::uint8_t attr) {
  for (int k = 0; k <= lastIndex(f.line); ++k) {
    CellPos p = cellOf(f, k);
    putCell(f, k, static_cast<char>(platform::cellChar(platform::readCell(p.row, p.col))), attr);
  }
}

// The cells a step changed: the repainted ones in the edit colour, the others
// keeping the colour they have.
void drawStep(const OpenField &f, const std::string &before, const LineStep &step) {
  const std::string &text = step.state.text;
  for (int k = 0; k <= lastIndex(step.state); ++k) {
    if (k < step.repainted)
      putCell(f, k, text[at(k)], f.editAttr);
    else if (text[at(k)] != before[at(k)])
      putCell(f, k, text[at(k)], attrAt(f, k));
  }
}

struct Shape {
  std::uint8_t startLine = 0;
  std::uint8_t endLine = 0;
};

Shape editingShape(bool insert) {
  int type = detectVideo();
  bool monoAdapter = type == VIDEO_MONO || type == VIDEO_HERCULES;
  if (monoAdapter)
    return insert ? Shape{6, 13} : Shape{12, 13};
  return insert ? Shape{3, 7} : Shape{6, 7};
}

void placeCursor(const OpenField &f) {
  Shape shape = editingShape(f.line.insert);
  CellPos p = cellOf(f, f.line.cursor);
  platform::CursorState cursor;
  cursor.row = static_cast<std::uint8_t>(std::clamp(p.row - 1, 0, 255));
  cursor.col = static_cast<std::uint8_t>(std::clamp(p.col - 1, 0, 255));
  cursor.startLine = shape.startLine;
  cursor.endLine = shape.endLine;
  platform::setCursorState(cursor);
}

OpenField openField(const std::string &text, const FieldStyle &style, int row, int column,
                    int cursorColumn) {
  detectVideo();
  platform::CursorState caller = platform::cursorState();
  // A tall cursor means the caller was typing in insert mode; a hidden one
  // (start line with bit 5) is never tall.
  bool insert =
      static_cast<std::int8_t>(caller.endLine) - static_cast<std::int8_t>(caller.startLine) >= 4;
  OpenField f;
  long cursor = static_cast<long>(cursorColumn) - column;
  f.line =
      startLine(text, style, insert, static_cast<int>(std::clamp(cursor, 0L, long{SCREEN_CELLS})));
  f.row = row;
  f.firstCol = column;
  f.editAttr = lowByte(style.editAttr);
  f.callerStartLine = caller.startLine;
  f.callerEndLine = caller.endLine;
  f.callerText = f.line.text;
  for (int k = 0; k <= lastIndex(f.line); ++k)
    putCell(f, k, f.line.text[at(k)], f.editAttr);
  return f;
}

// The field on the screen in the exit colour, the caller's text and cursor
// shape given back.
EditResult endEdit(OpenField &f, std::string &text, const FieldStyle &style, KeyCode exitKey) {
  EditResult result;
  result.cursorColumn = f.firstCol + f.line.cursor;
  result.exitKey = exitKey;
  result.usedLength = usedLength(f.line);
  overlay(text, f.line.text);
  f.callerText = f.line.text;
  for (int k = 0; k <= lastIndex(f.line); ++k)
    putCell(f, k, f.line.text[at(k)], lowByte(style.exitAttr));
  platform::CursorState cursor = platform::cursorState();
  cursor.startLine = f.callerStartLine;
  cursor.endLine = f.callerEndLine;
  platform::setCursorState(cursor);
  return result;
}

EditResult runEdit(OpenField &f, std::string &text, const FieldStyle &style) {
  f.line.numericOnly = style.numericOnly;
  bool pasteRefused = false; // a paste is refused aloud once, not once a character
  for (;;) {
    placeCursor(f);
    Keystroke k = nextKeystroke();
    LineStep step = lineKey(f.line, k.code);
    if (!k.pasted) {
      pasteRefused = false;
    } else {
      // A paste is typed text, as far as the field has room: once its last
      // cell is typed, the rest of the paste goes at once.
      if (step.endedBy && dropRestOfPaste())
        step.beep = true;
      if (step.beep && std::exchange(pasteRefused, true))
        step.beep = false;
    }
    if (step.beep)
      errorBeep();
    drawStep(f, f.line.text, step);
    f.line = std::move(step.state);
    if (step.endedBy)
      return endEdit(f, text, style, *step.endedBy);
  }
}

} // namespace

LineState startLine(const std::string &text, const FieldStyle &style, bool insert, int cursor) {
  LineState s;
  s.text = shownText(text, style.upperCase);
  s.original = s.text;
  s.cursor = std::clamp(cursor, 0, std::max(lastIndex(s), 0));
  s.insert = insert;
  s.upperCase = style.upperCase;
  s.numericOnly = style.numericOnly;
  s.endTyped = style.endTyped;
  return s;
}

LineStep lineKey(const LineState &state, KeyCode k) {
  LineStep step{state, std::nullopt, false, 0};
  LineState &s = step.state;
  if (s.text.empty()) {
    step.endedBy = k;
    return step;
  }
  if (k >= 32 && k <= 255) {
    if (s.endTyped)
      step.beep = true;
    else
      typeChar(step, static_cast<std::uint8_t>(k));
    return step;
  }
  s.endTyped = false;
  switch (k) {
  case key::BACKSPACE:
    if (s.cursor == 0)
      step.endedBy = k;
    else {
      --s.cursor;
      deleteAtCursor(s);
    }
    break;
  case key::DEL:
    deleteAtCursor(s);
    break;
  case key::LEFT:
    if (s.cursor == 0)
      step.endedBy = k;
    else
      --s.cursor;
    break;
  case key::RIGHT:
    if (s.cursor == lastIndex(s))
      step.endedBy = k;
    else
      ++s.cursor;
    break;
  case key::HOME:
    s.cursor = 0;
    break;
  case key::END:
    s.cursor = std::min(usedLength(s), lastIndex(s));
    break;
  case key::INS:
    s.insert = !s.insert;
    break;
  case key::ALT_C:
    s.text.assign(s.text.size(), BLANK);
    s.cursor = 0;
    step.repainted = static_cast<int>(s.text.size());
    break;
  case key::ALT_R:
    overlay(s.text, s.original);
    step.repainted = static_cast<int>(std::min(s.original.size(), s.text.size()));
    break;
  case key::UNTYPABLE:
    // A character the field's code page cannot hold: refused aloud, the
    // edit goes on as if it had not been typed.
    step.beep = true;
    break;
  default:
    // Control characters and every other extended key end the edit.
    step.endedBy = k;
    break;
  }
  return step;
}

int usedLength(const LineState &s) {
  std::size_t end = s.text.find_last_not_of(BLANK);
  return end == std::string::npos ? 0 : static_cast<int>(end) + 1;
}

std::optional<EditResult> editFieldAt(std::string &text, const FieldStyle &style, int row,
                                      int column, int cursorColumn) {
  std::optional<OpenField> field;
  return editFieldAt(field, text, style, row, column, cursorColumn);
}

std::optional<EditResult> editFieldAt(std::optional<OpenField> &field, std::string &text,
                                      const FieldStyle &style, int row, int column,
                                      int cursorColumn) {
  if (text.empty())
    return std::nullopt;
  field.emplace(openField(text, style, row, column, cursorColumn));
  return runEdit(*field, text, style);
}

bool typedSinceOpened(const OpenField &field) {
  return field.line.text != field.callerText;
}

std::optional<EditResult> editField(std::optional<OpenField> &field, std::string &text,
                                    KeyCode startMode, const FieldStyle &style, int row,
                                    int column) {
  if (text.empty())
    return std::nullopt;
  bool resume = field && (startMode == RESUME_FIELD || startMode == RESUME_FIELD_AT_COLUMN);
  if (!resume) {
    field.emplace(openField(text, style, row, column, column));
  } else {
    // Text the caller changed since the last exit is the field's now; the
    // cells keep what they show.
    LineState &line = field->line;
    line.original = shownText(text, line.upperCase);
    const std::size_t reach = std::min(line.original.size(), line.text.size());
    if (line.original.compare(0, reach, field->callerText, 0, reach) != 0)
      overlay(line.text, line.original);
    paintField(*field, lowByte(style.editAttr));
    if (startMode == RESUME_FIELD_AT_COLUMN)
      line.cursor = static_cast<int>(
          std::clamp(static_cast<long>(column) - field->firstCol, 0L, long{lastIndex(line)}));
  }
  return runEdit(*field, text, style);
}

} // namespace console
