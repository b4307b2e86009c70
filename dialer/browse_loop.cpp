/*
 * Runs the main key loop over the directory: wait for a key, act on it, and either go round again
 * or leave. A wait can also end because a call came in; the caller is then shown and the loop
 * starts over without a key. Each key is tried as a movement, then as a letter to jump to, then as
 * a mode key, and last in the switch. The window's position lives in d.dir.windowNext, the slot
 * after the last row shown, which each redraw updates and the next movement starts from.
 */
#include "dialer/browse_loop.h"

#include "console/keyboard.h"
#include "console/screen_output.h"
#include "console/screen_save.h"
#include "console/waits.h"
#include "dialer/calls_view.h"
#include "dialer/dialing.h"
#include "dialer/directory_picker.h"
#include "dialer/help_panel.h"
#include "dialer/listening.h"
#include "dialer/mode_keys.h"
#include "dialer/record_editor.h"
#include "dialer/screen.h"
#include "dialer/search.h"
#include "dialer/status_notice.h"
#include "directory/record.h"

namespace dialer {
namespace {

bool isLetter(KeyCode key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

bool isYes(KeyCode key) {
  return key == 'Y' || key == 'y';
}

bool askExit(Dialer &d) {
  clearPromptArea(d);
  showMessage(d, "Exit to DOS (y/n) ?");
  KeyCode answer = console::readAnswer();
  // A hang-up counts as yes, since nobody is left at the terminal to answer.
  return answer == key::HANGUP || isYes(answer);
}

// A key, or nothing when a call came in meanwhile: then its caller is shown
// until a key, which does nothing else, or until the rings stop.
std::optional<KeyCode> browseKey(Dialer &d) {
  endCallerStatus(d);
  settleStatusName(d);
  // A panel restored from its save leaves the cursor mark where that panel had it.
  console::markCurrentItem(CURRENT_ROW, EDIT_COL);
  // Set only around this wait, so it does not stay on while a key is acted on or a caller is
  // shown.
  d.listener.browseWaiting = true;
  std::optional<KeyCode> key = console::readKeyOrWake();
  d.listener.browseWaiting = false;
  if (key)
    return key;
  showCallInBrowse(d);
  // The terminal may have gone while the caller was shown; passing that on as a key lets the loop
  // end.
  if (console::terminalHungUp())
    return key::HANGUP;
  return std::nullopt;
}

} // namespace

std::optional<int> firstSlotAfterMove(KeyCode key, int windowNext, int endSlot) {
  // If the window had 10 rows, a windowNext of 30 would mean slots 20 to 29 are shown: PGDN would
  // start at 30, PGUP at 10 and DOWN at 21, each held between top and bottom.
  const int shownFirst = windowNext - WINDOW_ROWS;
  const int top = topWindowFirst();
  const int bottom = bottomWindowFirst(endSlot);
  int first;
  switch (key) {
  case key::PGDN:
    first = std::min(windowNext, bottom);
    break;
  case key::PGUP:
    first = std::max(shownFirst - WINDOW_ROWS, top);
    break;
  case key::DOWN:
    first = std::min(shownFirst + 1, bottom);
    break;
  case key::UP:
    first = std::max(shownFirst - 1, top);
    break;
  case key::HOME:
    first = top;
    break;
  case key::END:
    first = bottom;
    break;
  default:
    return std::nullopt;
  }
  return first;
}

std::optional<int> letterJumpSlot(const DirectoryBuffer &dir, KeyCode letter) {
  // 32 is the distance between the cases in ASCII: 'm' (109) becomes 'M' (77). The name itself is
  // not converted, so it must begin with the capital.
  char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
  // The search starts at the first record each time, so the same letter pressed again finds the
  // same record.
  for (int slot = firstRecordSlot(); slot <= lastRecordSlot(endSlotOf(dir)); ++slot)
    if (directory::fieldText(recordText(dir, slot), directory::NAME_FIELD).starts_with(upper))
      return slot;
  return std::nullopt;
}

void browseLoop(Dialer &d) {
  for (;;) {
    std::optional<KeyCode> next = browseKey(d);
    if (!next)
      continue;
    KeyCode key = *next;
    bool restoreAfterKey = false;
    bool leave = false;
    // Taken after the wait and before the key acts, so it holds the screen that F1 and Esc must
    // bring back.
    console::savePanel(d.screenBeforeKey);

    if (auto first = firstSlotAfterMove(key, d.dir.windowNext, endSlotOf(d.dir))) {
      // drawWindow's result must be stored, because the next movement is worked out from it.
      d.dir.windowNext = drawWindow(d, *first);
    } else if (isLetter(key)) {
      if (auto slot = letterJumpSlot(d.dir, key))
        d.dir.windowNext = drawWindow(d, windowFirstFor(*slot));
      else
        errorBeep(d);
    } else if (!takeEveryModeKey(d, key)) {
      switch (key) {
      case key::ENTER:
      case key::CTRL_ENTER:
        dialCurrentEntry(d, key);
        break;
      case key::F1:
        showHelpPanel(d);
        restoreAfterKey = true;
        break;
      case key::F2:
        pickDirectoryFile(d);
        break;
      case key::F3:
        searchDirectory(d, SearchMode::Initials);
        break;
      case key::F4:
        searchDirectory(d, SearchMode::Text);
        break;
      case key::F7:
        // Leaving the editor in any other way returns to browsing.
        leave = editRecords(d) == EditorExit::HungUp;
        break;
      case key::F8:
        leave = showCalls(d).hungUp;
        break;
      case key::ESC:
        leave = askExit(d);
        restoreAfterKey = true;
        break;
      case key::F10:
      case key::HANGUP: // the terminal has gone: end without asking
        leave = true;
        break;
      default:
        break; // help, picker, search and editor keys come with their modes
      }
    }

    // Comes before the test for leaving, so the exit question is taken off the screen even when
    // the answer was yes.
    if (restoreAfterKey)
      console::restorePanel(d.screenBeforeKey);
    if (leave)
      return;
  }
}

} // namespace dialer
