#pragma once
#include "console/keyboard.h"

#include <cstdint>
#include <optional>
#include <string>

// One fixed-width text field edited in place on the screen. The text is the
// field: its length is the width, and it is written back, same length, only
// when the edit ends, so Alt+R can always go back to it. The text being typed
// lives in a LineState; the cells are drawn from it.
namespace console {

struct FieldStyle {
  bool numericOnly = false; // only 0-9 - + . E e can be typed
  bool upperCase = false;   // a-z are shown and stored as A-Z
  int exitAttr = 7;         // the field's colour once the edit has ended
  int editAttr = 7;         // its colour while it is being edited
  // The field opens right after a character was typed on its last column
  // (the cursor there): a character typed next is refused aloud rather than
  // written over it, so typing never runs on past the field's end; any other
  // key acts as always.
  bool endTyped = false;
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

// ---- The rules, without drawing or keys ----

struct LineState {
  std::string text;     // the field's characters as shown, one a cell
  std::string original; // what Alt+R brings back over the start of text
  int cursor = 0;       // 0-based, always inside text
  bool insert = false;
  bool upperCase = false;
  bool numericOnly = false;
  bool endTyped = false; // FieldStyle::endTyped, until the first key that is no character
};

struct LineStep {
  LineState state;
  std::optional<KeyCode> endedBy; // set when the key ends the edit
  bool beep = false;              // the key was refused aloud
  // Cells from the first one drawn anew in the field's edit colour (Alt+C,
  // Alt+R); the other cells that changed keep their colour.
  int repainted = 0;
};

// A field holding text (upper-cased when the style says so), which is also
// what Alt+R brings back, with the cursor on `cursor` moved into the field.
LineState startLine(const std::string &text, const FieldStyle &style, bool insert, int cursor);

// One key acted on.
LineStep lineKey(const LineState &state, KeyCode key);

// Characters up to and including the last non-blank one; 0 when blank.
int usedLength(const LineState &state);

// ---- The editor on the screen ----

// A field between edits, as editField's resume continues it: held by the
// caller from one call to the next.
struct OpenField {
  LineState line;
  // The caller's text as far as the field knows: what it opened with, then
  // what each exit wrote back.
  std::string callerText;
  int row = 0;
  int firstCol = 0;
  std::uint8_t editAttr = 7;        // the colour of the opening call, for Alt+C and Alt+R
  std::uint8_t callerStartLine = 0; // the caller's cursor shape, given back at every exit
  std::uint8_t callerEndLine = 0;
};

// Resume codes of editField: what the editor returns for Ctrl+A and Ctrl+B.
inline constexpr KeyCode RESUME_FIELD = 1;           // cursor where it was left
inline constexpr KeyCode RESUME_FIELD_AT_COLUMN = 2; // cursor on the column given

// Opens a field of text.size() cells at (row, column) and edits it, the
// cursor starting on cursorColumn moved into the field. An empty text returns
// nothing at once: nothing is drawn and nothing is read.
std::optional<EditResult> editFieldAt(std::string &text, const FieldStyle &style, int row,
                                      int column, int cursorColumn);

// As editFieldAt, the field held in `field` while it is open, so the caller
// sees the text being typed (typedSinceOpened) before the edit hands it back.
std::optional<EditResult> editFieldAt(std::optional<OpenField> &field, std::string &text,
                                      const FieldStyle &style, int row, int column,
                                      int cursorColumn);

// Whether keys typed into the open field have changed its text from what it
// last gave the caller (or opened with).
bool typedSinceOpened(const OpenField &field);

// As editFieldAt with the cursor starting on the first column, and `field`
// left holding the field for a later resume. startMode RESUME_FIELD or
// RESUME_FIELD_AT_COLUMN (the latter with the cursor on `column`) continues
// `field` when it holds one: its cells are not redrawn, only painted with
// style.editAttr, and its text goes on as it was left unless the caller has
// changed text since the last exit, when that is taken; insert mode, upper case,
// the colour Alt+C and Alt+R draw in and the caller's cursor shape stay those
// of the call that opened it.
std::optional<EditResult> editField(std::optional<OpenField> &field, std::string &text,
                                    KeyCode startMode, const FieldStyle &style, int row,
                                    int column);

} // namespace console
