#pragma once
#include "platform/keys.h"
#include <cstdint>

namespace console {

// The programs name keys through the toolkit, not the host.
using platform::KeyCode;
namespace key = platform::key;

// Discards every key already typed, then waits for a new one. Once the
// terminal has gone it gives key::HANGUP at once, every time.
KeyCode readKey();

// Waits for the next key and takes it; keys typed ahead are taken in order.
KeyCode nextKey();

// A key taken, and whether it is the text of a paste rather than a key pressed.
struct Keystroke {
  KeyCode code = 0;
  bool pasted = false;
};

// As nextKey, with where the key came from.
Keystroke nextKeystroke();

// Drops what is left of the paste the last key came from: its keys waiting
// and the rest still arriving. True when any of it was dropped or is still
// to come, so there was more than the taker had room for.
bool dropRestOfPaste();

// A question's answer: as readKey, but keys from a paste are dropped, so
// pasted text never answers (nor refuses) anything.
KeyCode readAnswer();

// Empties the keyboard buffer, then waits for a key (left unread) or for
// seconds * 18 ticks; 0 waits without limit. Only the low 16 bits count.
void waitKeyOrTimeout(std::int32_t seconds);

// The raw scan-code capture: waits for the next key press and returns its
// make code (1 to 127; Alt gives 56), which no key read ever sees. Only for
// choosing a hot key. 0 once the terminal has gone: the caller stops.
int captureScanCode();

// True once the terminal has gone: nothing more is shown or typed, and the
// program should end without asking anything.
bool terminalHungUp();

} // namespace console
