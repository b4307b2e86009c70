/*
 * Runs the record editor as a loop of cycles. beginCycle picks the line and the cursor column, the
 * field editor runs until a key ends it, and finishCycle stores the line, applies the key to the
 * buffer and returns the action left for editRecords. EditState carries the line, the last key and
 * the flags about added records from one cycle to the next. The line is stored before the key
 * takes effect, because moving or adding changes which record is the current one.
 */
#include "dialer/record_editor.h"

#include "base/text.h"
#include "console/line_editor.h"
#include "console/screen_output.h"
#include "dialer/key_lines.h"
#include "dialer/save_prompt.h"
#include "dialer/screen.h"
#include "directory/sort.h"

#include <algorithm>

namespace dialer {
namespace {

bool hasRecords(const DirectoryBuffer &dir) {
  return recordCount(dir) > 0;
}

// Add: a blank record at the highlight, the current one and those after it
// moving down one.
EditAction addRecord(DirectoryBuffer &dir, EditState &state) {
  // A full directory is left untouched, and the caller beeps.
  if (endSlotOf(dir) >= MAX_END_SLOT)
    return EditAction::Beep;
  insertBlankRecord(dir);
  // Lets the next store remove the record again if it is left blank.
  state.justAdded = true;
  dir.modified = true;
  return EditAction::Continue;
}

// Rows 17-23 around the current record, its row in the edit colour.
void drawEditWindow(Dialer &d) {
  drawWindowRows(d, windowFirstFor(d.dir.currentSlot), d.config.editColor);
}

void showEditKeyLine(Dialer &d) {
  printKeyLine(d, EDIT_KEY_LINE);
}

} // namespace

void startEditing(DirectoryBuffer &dir, EditState &state) {
  state = EditState{};
  // An empty directory has no record to stand on, so the highlight goes to where the first one
  // would be.
  if (!hasRecords(dir))
    dir.currentSlot = firstRecordSlot();
}

bool startWithNewRecord(DirectoryBuffer &dir, EditState &state, const std::string &record) {
  startEditing(dir, state);
  if (addRecord(dir, state) != EditAction::Continue)
    return false;
  state.line = record;
  // Cuts or pads the given text to the full entry length, which the field editor relies on.
  state.line.resize(directory::ENTRY_LENGTH, ' ');
  // Matches the blank record just inserted, so the given text counts as a change when it is
  // stored.
  state.loadedLine = std::string(directory::ENTRY_LENGTH, ' ');
  state.lastKey = OTHER_KEY; // the first cycle keeps the line
  return true;
}

void beginCycle(const DirectoryBuffer &dir, EditState &state) {
  // After a character typed on the last column the cursor stays there, at 4 + 74 - 1 = 77.
  // Otherwise it starts at column 4.
  state.cursorColumn = state.typedAtEnd ? EDIT_COL + directory::ENTRY_LENGTH - 1 : EDIT_COL;
  // After a key that did nothing here the line stays as typed. If the blank record behind it was
  // removed, the line has to be loaded again whatever the key was.
  if (state.lastKey != OTHER_KEY || state.removedAdded) {
    if (hasRecords(dir))
      state.line = std::string(recordText(dir, dir.currentSlot));
    else
      state.line = std::string(directory::ENTRY_LENGTH, ' ');
    state.loadedLine = state.line;
  }
  state.removedAdded = false;
}

// The next stop strictly to the right, wrapping to the first: from column 12 it is 37, and from 64
// or beyond it is 4.
int nextTabStop(int column) {
  if (column < EDIT_NAME_COL)
    return EDIT_NAME_COL;
  if (column < EDIT_REMARK_COL)
    return EDIT_REMARK_COL;
  if (column < EDIT_NUMBER_COL)
    return EDIT_NUMBER_COL;
  return EDIT_COL;
}

// Single steps stay put at either end, and pages stop at the first or last record. An empty result
// means that the key is no move, and finishCycle then tries its other keys.
std::optional<int> slotAfterMove(KeyCode key, int currentSlot, int endSlot) {
  const int first = firstRecordSlot();
  const int last = lastRecordSlot(endSlot);
  int slot;
  switch (key) {
  case key::DOWN:
    slot = currentSlot + 1 <= last ? currentSlot + 1 : currentSlot;
    break;
  case key::UP:
    slot = currentSlot - 1 >= first ? currentSlot - 1 : currentSlot;
    break;
  case key::PGDN:
    slot = currentSlot + EDIT_PAGE <= last ? currentSlot + EDIT_PAGE : last;
    break;
  case key::PGUP:
    slot = currentSlot - EDIT_PAGE >= first ? currentSlot - EDIT_PAGE : first;
    break;
  case key::CTRL_HOME:
    slot = first;
    break;
  case key::CTRL_END:
    slot = last;
    break;
  default:
    return std::nullopt;
  }
  // In an empty directory the last slot lies before the first, so the slot worked out above may
  // hold no record. The test follows the switch so that other keys still give an empty result.
  if (last < first) // no records: nowhere to go
    return currentSlot;
  return slot;
}

void storeEditedLine(DirectoryBuffer &dir, EditState &state, KeyCode exitKey) {
  state.removedAdded = false;
  if (!console::isBlank(state.line)) {
    if (!hasRecords(dir)) {
      // Typed into an empty directory: the text gets a record of its own.
      dir.currentSlot = firstRecordSlot();
      insertBlankRecord(dir);
    }
    storeRecord(dir, dir.currentSlot, state.line);
    // Storing an unchanged line does not mark the directory as modified.
    if (state.line != state.loadedLine)
      dir.modified = true;
    return;
  }
  if (!state.justAdded)
    return; // a record is emptied only by Delete
  if (exitKey == key::F4)
    return; // Delete itself removes it
  deleteCurrentRecord(dir);
  // A blank added at slot 5 pushed the old record to 6, and the deletion brings it back to 5.
  // Stepping to 4 first makes Down land on it instead of passing it.
  if (exitKey == key::DOWN)
    dir.currentSlot -= 1; // Down then lands on the record that was current
  // Tells beginCycle that the line no longer belongs to any record.
  state.removedAdded = true;
}

EditAction finishCycle(DirectoryBuffer &dir, EditState &state, KeyCode exitKey) {
  storeEditedLine(dir, state, exitKey);
  // Cleared only after the store, which reads it, and before F3 can set it for the next record.
  state.justAdded = false;
  state.lastKey = exitKey;
  // Only a character typed on the last column ends the edit as itself.
  state.typedAtEnd = exitKey >= ' ' && exitKey <= 255;
  EditAction action = EditAction::Continue;
  if (auto slot = slotAfterMove(exitKey, dir.currentSlot, endSlotOf(dir))) {
    dir.currentSlot = *slot;
  } else {
    switch (exitKey) {
    case key::F2:
      action = EditAction::Save;
      break;
    case key::F3:
      action = addRecord(dir, state);
      break;
    case key::F4:
      // The only record left cannot be deleted. A blank one just added counts too, as the store
      // left it in place for this key.
      if (recordCount(dir) > 1)
        deleteCurrentRecord(dir);
      else
        action = EditAction::Beep;
      break;
    case key::F5:
      action = hasRecords(dir) ? EditAction::Sort : EditAction::Beep;
      break;
    case key::ESC:
      action = EditAction::Leave;
      break;
    case key::HANGUP:
      action = EditAction::HangUp;
      break;
    default:
      // Keeps the line for the next cycle. An existing record's line that was blanked out is not
      // stored, so loading it again would bring the old text back.
      state.lastKey = OTHER_KEY;
      break;
    }
  }
  if (!hasRecords(dir))
    dir.currentSlot = firstRecordSlot();
  return action;
}

// Sorting moves the records under the highlight, so it returns to the first one.
void sortDirectory(DirectoryBuffer &dir) {
  directory::sortByName(dir.records);
  dir.currentSlot = firstRecordSlot();
  dir.modified = true;
}

EditorExit editRecords(Dialer &d, const std::optional<std::string> &newRecord) {
  showEditKeyLine(d);
  EditState state;
  if (!newRecord)
    startEditing(d.dir, state);
  else if (!startWithNewRecord(d.dir, state, *newRecord))
    errorBeep(d);
  console::FieldStyle style{false, false, d.config.editColor, d.config.editColor};
  for (;;) {
    beginCycle(d.dir, state);
    drawEditWindow(d);
    KeyCode exitKey = 0;
    style.endTyped = state.typedAtEnd;
    // Tab only moves the cursor and edits the same line again. Nothing is stored until another key
    // ends the cycle.
    do {
      setMode(d, "Edit");
      // The line always holds 74 characters, so the editor always edits it.
      const console::EditResult result = *console::editFieldAt(
          d.openRecordLine, state.line, style, EDIT_ROW, EDIT_COL, state.cursorColumn);
      d.openRecordLine.reset(); // handed back: the cycle's end stores it
      exitKey = result.exitKey;
      // Applies to the first pass only: after a Tab the cursor stands at the start of a field.
      style.endTyped = false;
      if (exitKey == key::TAB)
        state.cursorColumn = nextTabStop(result.cursorColumn);
    } while (exitKey == key::TAB);

    switch (finishCycle(d.dir, state, exitKey)) {
    case EditAction::Continue:
      break;
    case EditAction::Beep:
      errorBeep(d);
      break;
    case EditAction::Save:
      // finishCycle has already stored the line on screen, so the save includes it. Editing then
      // goes on.
      saveDirectory(d);
      break;
    case EditAction::Sort:
      setMode(d, "Sort");
      sortDirectory(d.dir);
      break;
    case EditAction::Leave:
      returnToView(d);
      return EditorExit::ToView;
    case EditAction::HangUp:
      return EditorExit::HungUp;
    }
  }
}

} // namespace dialer
