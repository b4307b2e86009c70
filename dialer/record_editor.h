#pragma once
#include "dialer/dialer_keys.h"
#include "dialer/dialer_state.h"
#include "dialer/window.h"

#include <optional>
#include <string>

// Edit mode: the current record becomes a one-line field typed over with the
// line editor; records are added, deleted, sorted and saved without leaving
// it. The rules below are plain state in, state out; editRecords draws and
// reads the keys.
namespace dialer {

// The last key of a cycle whose key means nothing here: the next cycle keeps
// the typed line instead of loading the record again.
inline constexpr KeyCode OTHER_KEY = 1;

// Records moved by PgDn and PgUp while editing.
inline constexpr int EDIT_PAGE = 6;

struct EditState {
  std::string line = std::string(directory::ENTRY_LENGTH, ' '); // what the field holds
  std::string loadedLine = line;                     // the record as last loaded
  int cursorColumn = EDIT_COL;
  KeyCode lastKey = 0;
  bool justAdded = false;    // the current record came from Add and has not been left
  bool removedAdded = false; // the last cycle took an untouched added record away
  // The last cycle ended with a character typed in the record's last column:
  // the cursor stays there and a further character beeps instead of going
  // on at the first column, over the initials.
  bool typedAtEnd = false;
};

// What the screen side has to do after a cycle's key.
enum class EditAction { Continue, Beep, Save, Sort, Leave, HangUp };

// How editRecords ended.
enum class EditorExit { ToView, HungUp };

// Entering the mode. Without records the highlight stands where the first
// one would go, so whatever is added lands inside the directory.
void startEditing(DirectoryBuffer &dir, EditState &state);

// Start of a cycle: the cursor on the first column (on the last after a
// character typed there), and the line loaded from
// the current record unless the last key meant nothing here. Without records
// the line is blank.
void beginCycle(const DirectoryBuffer &dir, EditState &state);

// The next Tab stop right of a screen column, wrapping to the first field.
int nextTabStop(int column);

// The current slot after a movement key, or nothing for other keys. Never
// leaves the records; without records the slot stays where it is.
std::optional<int> slotAfterMove(KeyCode key, int currentSlot, int endSlot);

// Puts the edited line back: a non-blank line is stored (modified when it
// differs from the loaded line; without records a record is made for it
// first); a blank line removes an untouched added record (unless the key was
// F4, which removes it itself), and otherwise leaves the record as it was.
void storeEditedLine(DirectoryBuffer &dir, EditState &state, KeyCode exitKey);

// The end of a cycle on its exit key (Tab already handled): stores the line,
// moves, adds or deletes, and says what is left to the screen side.
EditAction finishCycle(DirectoryBuffer &dir, EditState &state, KeyCode exitKey);

// Orders the records by the first 20 characters of the name, as unsigned
// bytes; the first record becomes current.
void sortDirectory(DirectoryBuffer &dir);

// Entering the mode with a new record (F8's Ins): a record is added at the
// highlight as F3 adds one, its line holding `record`, so that leaving it
// (or F2) keeps it. False when the directory is full.
bool startWithNewRecord(DirectoryBuffer &dir, EditState &state, const std::string &record);

// F7 from the browse loop: runs the mode until Esc (back in browse form) or a
// terminal that went away. With `newRecord`, it starts on a new record
// holding it (startWithNewRecord); a full directory beeps and edits the
// current one.
EditorExit editRecords(Dialer &d, const std::optional<std::string> &newRecord = std::nullopt);

} // namespace dialer
