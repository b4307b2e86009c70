#include "console/line_editor.h"

#include "console/text.h"

#include "console/screen_output.h"
#include "console/timing.h"
#include "platform/host.h"

#include <algorithm>
#include <cstdint>

namespace console {
namespace {

// The second monochrome adapter type (Hercules); it gets the monochrome
// cursor shapes as VIDEO_MONO does.
constexpr int VIDEO_HERCULES = 2;

constexpr std::uint8_t BLANK = ' ';
constexpr int SCREEN_CELLS = platform::SCREEN_ROWS * platform::SCREEN_COLS;

struct Shape {
  std::uint8_t startLine = 0;
  std::uint8_t endLine = 0;
};

// The field being edited. editField's resume continues the one opened last.
struct OpenField {
  int row = 0;
  int firstCol = 0;
  int lastCol = 0;
  int cursorCol = 0;
  bool insert = false;
  bool upperCase = false;
  std::uint8_t editAttr = 7; // the colour of the opening call, for Alt+C and Alt+R
  Shape callerShape;         // given back at every exit
};

std::optional<OpenField> &lastField() {
  static std::optional<OpenField> field;
  return field;
}

std::uint8_t lowByte(int attr) {
  return static_cast<std::uint8_t>(attr & 0xFF);
}

std::uint8_t shown(std::uint8_t ch, bool upperCase) {
  return upperCase ? static_cast<std::uint8_t>(console::upperCase(static_cast<char>(ch))) : ch;
}

bool numericChar(std::uint8_t ch) {
  return (ch >= '0' && ch <= '9') || ch == '-' || ch == '+' || ch == '.' || ch == 'E' || ch == 'e';
}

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

std::uint16_t cell(const OpenField &f, int col) {
  CellPos p = cellPos(f.row, col);
  return platform::readCell(p.row, p.col);
}

// Writes only a cell that changes.
void putCell(const OpenField &f, int col, std::uint16_t word) {
  CellPos p = cellPos(f.row, col);
  if (platform::readCell(p.row, p.col) != word)
    platform::writeCell(p.row, p.col, word);
}

int clampToField(const OpenField &f, int col) {
  return std::clamp(col, f.firstCol, f.lastCol);
}

void paintField(const OpenField &f, std::uint8_t attr) {
  for (int col = f.firstCol; col <= f.lastCol; ++col)
    putCell(f, col, platform::makeCell(platform::cellChar(cell(f, col)), attr));
}

// The text's characters in the edit colour; a text shorter than the field (a
// resume with another variable) leaves the cells past its end alone.
void drawText(const OpenField &f, const std::string &text) {
  int count = std::min(static_cast<int>(std::min<std::size_t>(text.size(), SCREEN_CELLS)),
                       f.lastCol - f.firstCol + 1);
  for (int k = 0; k < count; ++k)
    putCell(f, f.firstCol + k,
            platform::makeCell(
                shown(static_cast<std::uint8_t>(text[static_cast<std::size_t>(k)]), f.upperCase),
                f.editAttr));
}

// The column of the last non-blank cell, or firstCol - 1 when all are blank.
int lastNonBlank(const OpenField &f) {
  int col = f.lastCol;
  while (col >= f.firstCol && platform::cellChar(cell(f, col)) == BLANK)
    --col;
  return col;
}

Shape editingShape(bool insert) {
  int type = detectVideo();
  bool monoAdapter = type == VIDEO_MONO || type == VIDEO_HERCULES;
  if (monoAdapter)
    return insert ? Shape{6, 13} : Shape{12, 13};
  return insert ? Shape{3, 7} : Shape{6, 7};
}

void placeCursor(const OpenField &f) {
  Shape shape = editingShape(f.insert);
  CellPos p = cellPos(f.row, f.cursorCol);
  platform::CursorState cursor;
  cursor.row = static_cast<std::uint8_t>(std::clamp(p.row - 1, 0, 255));
  cursor.col = static_cast<std::uint8_t>(std::clamp(p.col - 1, 0, 255));
  cursor.startLine = shape.startLine;
  cursor.endLine = shape.endLine;
  platform::setCursorState(cursor);
}

OpenField openField(const std::string &text, const FieldStyle &style, int row, int column) {
  detectVideo();
  platform::CursorState caller = platform::cursorState();
  OpenField f;
  f.row = row;
  f.firstCol = column;
  f.lastCol = column + static_cast<int>(std::min<std::size_t>(text.size(), SCREEN_CELLS)) - 1;
  f.cursorCol = column;
  // A tall cursor means the caller was typing in insert mode; a hidden one
  // (start line with bit 5) is never tall.
  f.insert =
      static_cast<std::int8_t>(caller.endLine) - static_cast<std::int8_t>(caller.startLine) >= 4;
  f.upperCase = style.upperCase;
  f.editAttr = lowByte(style.editAttr);
  f.callerShape = Shape{caller.startLine, caller.endLine};
  drawText(f, text);
  return f;
}

// Moves the cells right of the cursor one to the left and blanks the last one.
void deleteAtCursor(const OpenField &f) {
  for (int col = f.cursorCol; col < f.lastCol; ++col)
    putCell(f, col, cell(f, col + 1));
  putCell(f, f.lastCol, platform::makeCell(BLANK, platform::cellAttr(cell(f, f.lastCol))));
}

// A typed character; returns its code when it was typed on the last column.
std::optional<KeyCode> typeChar(OpenField &f, std::uint8_t ch, bool numericOnly) {
  if (numericOnly && !numericChar(ch))
    return std::nullopt;
  ch = shown(ch, f.upperCase);
  if (f.insert)
    for (int col = f.lastCol; col > f.cursorCol; --col)
      putCell(f, col, cell(f, col - 1));
  putCell(f, f.cursorCol, platform::makeCell(ch, platform::cellAttr(cell(f, f.cursorCol))));
  if (f.cursorCol == f.lastCol)
    return static_cast<KeyCode>(ch);
  ++f.cursorCol;
  return std::nullopt;
}

// Acts on one key; returns the exit code when the key ends the edit.
std::optional<KeyCode> actOn(OpenField &f, const std::string &text, bool numericOnly, KeyCode k) {
  if (k >= 32 && k <= 255)
    return typeChar(f, static_cast<std::uint8_t>(k), numericOnly);
  switch (k) {
  case key::BACKSPACE:
    if (f.cursorCol == f.firstCol)
      return k;
    --f.cursorCol;
    deleteAtCursor(f);
    return std::nullopt;
  case key::DEL:
    deleteAtCursor(f);
    return std::nullopt;
  case key::LEFT:
    if (f.cursorCol == f.firstCol)
      return k;
    --f.cursorCol;
    return std::nullopt;
  case key::RIGHT:
    if (f.cursorCol == f.lastCol)
      return k;
    ++f.cursorCol;
    return std::nullopt;
  case key::HOME:
    f.cursorCol = f.firstCol;
    return std::nullopt;
  case key::END:
    f.cursorCol = std::min(lastNonBlank(f) + 1, f.lastCol);
    return std::nullopt;
  case key::INS:
    f.insert = !f.insert;
    return std::nullopt;
  case key::ALT_C:
    for (int col = f.firstCol; col <= f.lastCol; ++col)
      putCell(f, col, platform::makeCell(BLANK, f.editAttr));
    f.cursorCol = f.firstCol;
    return std::nullopt;
  case key::ALT_R:
    drawText(f, text);
    return std::nullopt;
  case key::UNTYPABLE:
    // A character the field's code page cannot hold: refused aloud, the
    // edit goes on as if it had not been typed.
    errorBeep();
    return std::nullopt;
  default:
    // Control characters and every other extended key end the edit.
    return k;
  }
}

EditResult endEdit(const OpenField &f, std::string &text, const FieldStyle &style,
                   KeyCode exitKey) {
  EditResult result;
  result.cursorColumn = f.cursorCol;
  result.exitKey = exitKey;
  result.usedLength = lastNonBlank(f) - f.firstCol + 1;
  std::size_t count = std::min(text.size(), static_cast<std::size_t>(f.lastCol - f.firstCol + 1));
  for (std::size_t k = 0; k < count; ++k)
    text[k] = static_cast<char>(platform::cellChar(cell(f, f.firstCol + static_cast<int>(k))));
  paintField(f, lowByte(style.exitAttr));
  platform::CursorState cursor = platform::cursorState();
  cursor.startLine = f.callerShape.startLine;
  cursor.endLine = f.callerShape.endLine;
  platform::setCursorState(cursor);
  return result;
}

EditResult runEdit(OpenField &f, std::string &text, const FieldStyle &style) {
  for (;;) {
    placeCursor(f);
    if (std::optional<KeyCode> exitKey = actOn(f, text, style.numericOnly, nextKey()))
      return endEdit(f, text, style, *exitKey);
  }
}

} // namespace

std::optional<EditResult> editFieldAt(std::string &text, const FieldStyle &style, int row,
                                      int column, int cursorColumn) {
  if (text.empty())
    return std::nullopt;
  OpenField &f = lastField().emplace(openField(text, style, row, column));
  f.cursorCol = clampToField(f, cursorColumn);
  return runEdit(f, text, style);
}

std::optional<EditResult> editField(std::string &text, KeyCode startMode, const FieldStyle &style,
                                    int row, int column) {
  if (text.empty())
    return std::nullopt;
  std::optional<OpenField> &field = lastField();
  bool resume = field && (startMode == RESUME_FIELD || startMode == RESUME_FIELD_AT_COLUMN);
  if (!resume)
    field.emplace(openField(text, style, row, column));
  else {
    paintField(*field, lowByte(style.editAttr));
    if (startMode == RESUME_FIELD_AT_COLUMN)
      field->cursorCol = clampToField(*field, column);
  }
  return runEdit(*field, text, style);
}

} // namespace console
