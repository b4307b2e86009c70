#pragma once
#include "platform/keys.h"

// The PC keyboard's codes for keys and chords, apart from the grammar of the
// terminal's bytes (key_decoder.cpp): the decoder finds which key was pressed
// with which modifiers, these tables say what code the PC gives for it.
namespace platform {

// The keys without a character that terminals send as sequences.
enum class SpecialKey {
  HOME,
  UP,
  PGUP,
  LEFT,
  RIGHT,
  END,
  DOWN,
  PGDN,
  INS,
  DEL,
  BEGIN, // keypad 5 with Num Lock off
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

struct Modifiers {
  bool shift = false, alt = false, ctrl = false;
  bool operator==(const Modifiers &) const = default;
};

// The PC code of a special key in a chord. Ctrl wins over Alt over Shift; a
// chord the PC has no code for gives the plain key.
KeyCode specialKeyCode(SpecialKey which, Modifiers mods);

// Alt with an ASCII character: the key's scan code (digits and some symbols
// have Alt codes of their own; shifted symbols are their key). Alt with a
// Ctrl letter is Alt with the letter.
KeyCode altKeyCode(unsigned char c);

// Alt added to a key already decoded: the PC's Alt code for it where there
// is one, else the key unchanged.
KeyCode withAltKey(KeyCode key);

// A key with an ASCII character (Esc, Enter, Tab, Backspace, Space and the
// printable ones) reported with its modifiers.
KeyCode characterKeyCode(unsigned char c, Modifiers mods);

} // namespace platform
