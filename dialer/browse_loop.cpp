#include "dialer/browse_loop.h"

#include "console/keyboard.h"
#include "console/screen_save.h"
#include "dialer/call_log.h"
#include "dialer/dialing.h"
#include "dialer/screen.h"
#include "dialer/search.h"

namespace dialer {
namespace {

bool isLetter(KeyCode key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

bool isYes(KeyCode key) {
  return key == 'Y' || key == 'y';
}

void saveScreen(std::vector<std::uint16_t> &buffer) {
  console::saveRect(PANEL_TOP, 1, PANEL_BOTTOM, 80, buffer);
}

bool askExit(Dialer &d) {
  clearPromptArea(d);
  showMessage(d, "Exit to DOS (y/n) ?");
  return isYes(console::readKey());
}

} // namespace

std::optional<int> firstSlotAfterMove(KeyCode key, int windowNext, int endSlot) {
  int first;
  switch (key) {
  case key::PGDN:
    first = std::min(windowNext, endSlot - 6);
    break;
  case key::PGUP:
    first = std::max(windowNext - 14, 1);
    break;
  case key::DOWN:
    first = std::min(windowNext - 6, endSlot - 6);
    break;
  case key::UP:
    first = std::max(windowNext - 8, 1);
    break;
  case key::HOME:
    first = 1;
    break;
  case key::END:
    first = endSlot - 6;
    break;
  default:
    return std::nullopt;
  }
  return first;
}

std::optional<int> letterJumpSlot(const DirectoryBuffer &dir, KeyCode letter) {
  char upper = static_cast<char>(letter >= 'a' && letter <= 'z' ? letter - 32 : letter);
  for (int slot = FIRST_RECORD_SLOT; slot <= dir.endSlot - 3; ++slot)
    if (recordText(dir, slot)[NAME_COLUMN - 1] == upper)
      return slot;
  return std::nullopt;
}

void browseLoop(Dialer &d) {
  for (;;) {
    KeyCode key = console::readKey();
    bool restoreAfterKey = false;
    bool leave = false;
    saveScreen(d.screenBeforeKey);

    if (auto first = firstSlotAfterMove(key, d.dir.windowNext, d.dir.endSlot)) {
      d.dir.windowNext = drawWindow(d, *first);
    } else if (isLetter(key)) {
      if (auto slot = letterJumpSlot(d.dir, key))
        d.dir.windowNext = drawWindow(d, *slot - 3);
      else
        errorBeep(d);
    } else {
      switch (key) {
      case key::ENTER:
      case key::CTRL_ENTER:
        dialCurrentEntry(d, key);
        break;
      case key::F5:
        toggleCaseSensitivity(d);
        break;
      case key::F6:
        toggleLogging(d);
        break;
      case key::ESC:
        leave = askExit(d);
        restoreAfterKey = true;
        break;
      case key::F10:
        leave = true;
        break;
      default:
        break; // help, picker, search and editor keys come with their modes
      }
    }

    if (restoreAfterKey)
      console::restoreRect(PANEL_TOP, 1, PANEL_BOTTOM, 80, d.screenBeforeKey);
    if (leave)
      return;
  }
}

} // namespace dialer
