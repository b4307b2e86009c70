#pragma once
#include "platform/keys.h"
#include <cstdint>

namespace console {

// The programs name keys through the toolkit, not the host.
using platform::KeyCode;
namespace key = platform::key;

// Waits for the next key and takes it: keys typed ahead are kept and taken
// in order, as many as the host keeps (a burst from ssh or tmux is keys the
// user meant). Once the terminal has gone it gives key::HANGUP at once,
// every time.
KeyCode readKey();

// Drops every key already typed, for the few places where a key typed ahead
// must not act (an early Space while the dial command goes out).
void discardTypedKeys();

// Takes the key waiting and drops it, with the rest of its paste when it is
// pasted text: the key that ends a pause does nothing else.
void dropWaitingKey();

// A key taken, and whether it is the text of a paste rather than a key pressed.
struct Keystroke {
  KeyCode code = 0;
  bool pasted = false;
};

// As readKey, with where the key came from.
Keystroke nextKeystroke();

// Drops what is left of the paste the last key came from: its keys waiting
// and the rest still arriving. True when any of it was dropped or is still
// to come, so there was more than the taker had room for.
bool dropRestOfPaste();

// A question's answer: as readKey, but keys from a paste are dropped, so
// pasted text never answers (nor refuses) anything. A key typed ahead of the
// question answers it.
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
