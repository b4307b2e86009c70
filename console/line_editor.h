#pragma once
#include "console/keyboard.h"

#include <optional>
#include <string>

// One fixed-width text field edited in place in the screen cells. The text is
// the field: its length is the width, and it is written back, same length,
// only when the edit ends, so Alt+R can always go back to it.
namespace console {

struct FieldStyle {
  bool numericOnly = false; // only 0-9 - + . E e can be typed
  bool upperCase = false;   // a-z are shown and stored as A-Z
  int exitAttr = 7;         // the field's colour once the edit has ended
  int editAttr = 7;         // its colour while it is being edited
};

struct EditResult {
  // The key that ended the edit: a control character 1-31, a negated scan
  // code, or the character (as stored) typed on the last column.
  KeyCode exitKey = 0;
  // Characters up to and including the last non-blank one; 0 when blank.
  int usedLength = 0;
  // The screen column the cursor was on when the edit ended.
  int cursorColumn = 0;
};

// Resume codes of editField: what the editor returns for Ctrl+A and Ctrl+B.
inline constexpr KeyCode RESUME_FIELD = 1;           // cursor where it was left
inline constexpr KeyCode RESUME_FIELD_AT_COLUMN = 2; // cursor on the column given

// Opens a field of text.size() cells at (row, column) and edits it, the
// cursor starting on cursorColumn moved into the field. An empty text returns
// nothing at once: nothing is drawn and nothing is read.
std::optional<EditResult> editFieldAt(std::string &text, const FieldStyle &style, int row,
                                      int column, int cursorColumn);

// As editFieldAt with the cursor starting on the first column, except that
// startMode RESUME_FIELD or RESUME_FIELD_AT_COLUMN (the latter with the cursor
// on `column`) continues the field opened last, when there is one: its cells
// are not redrawn, only painted with style.editAttr; insert mode, upper case,
// the colour Alt+C and Alt+R draw in and the caller's cursor shape stay those
// of the call that opened it.
std::optional<EditResult> editField(std::string &text, KeyCode startMode, const FieldStyle &style,
                                    int row, int column);

} // namespace console
