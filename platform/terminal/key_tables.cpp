/*
 * Maps a key, given as a SpecialKey or a character, and the modifiers held with it to the one PC
 * key code that stands for the chord. The lookups run over constant tables and keep no state, so
 * the functions can be called in any order. Both characterKeyCode and withAltKey hand Alt chords
 * of characters to altKeyCode, so typed, reported and ESC-prefixed keys agree. A chord without a
 * code of its own falls back to a simpler one, which is why the decoder carries the modifiers
 * separately in its events.
 */
#include "platform/terminal/key_tables.h"

#include <array>
#include <string_view>

namespace platform {
namespace {

// A special key plain and with Shift, Ctrl and Alt (0: the chord gives the
// plain key). In the order of SpecialKey.
struct PcKey {
  KeyCode plain, shift, ctrl, alt;
};

// clang-format off
constexpr std::array<PcKey, 23> PC_KEYS = {{
  {key::HOME, 0, key::CTRL_HOME, key::ALT_HOME},
  {key::UP, 0, key::CTRL_UP, key::ALT_UP},
  {key::PGUP, 0, key::CTRL_PGUP, key::ALT_PGUP},
  {key::LEFT, 0, key::CTRL_LEFT, key::ALT_LEFT},
  {key::RIGHT, 0, key::CTRL_RIGHT, key::ALT_RIGHT},
  {key::END, 0, key::CTRL_END, key::ALT_END},
  {key::DOWN, 0, key::CTRL_DOWN, key::ALT_DOWN},
  {key::PGDN, 0, key::CTRL_PGDN, key::ALT_PGDN},
  {key::INS, 0, key::CTRL_INS, key::ALT_INS},
  {key::DEL, 0, key::CTRL_DEL, key::ALT_DEL},
  {key::CENTER, 0, key::CTRL_CENTER, 0},
  {key::F1, key::SHIFT_F1, key::CTRL_F1, key::ALT_F1},
  {key::F2, key::SHIFT_F2, key::CTRL_F2, key::ALT_F2},
  {key::F3, key::SHIFT_F3, key::CTRL_F3, key::ALT_F3},
  {key::F4, key::SHIFT_F4, key::CTRL_F4, key::ALT_F4},
  {key::F5, key::SHIFT_F5, key::CTRL_F5, key::ALT_F5},
  {key::F6, key::SHIFT_F6, key::CTRL_F6, key::ALT_F6},
  {key::F7, key::SHIFT_F7, key::CTRL_F7, key::ALT_F7},
  {key::F8, key::SHIFT_F8, key::CTRL_F8, key::ALT_F8},
  {key::F9, key::SHIFT_F9, key::CTRL_F9, key::ALT_F9},
  {key::F10, key::SHIFT_F10, key::CTRL_F10, key::ALT_F10},
  {key::F11, key::SHIFT_F11, key::CTRL_F11, key::ALT_F11},
  {key::F12, key::SHIFT_F12, key::CTRL_F12, key::ALT_F12},
}};

// Alphabetical, because altKeyCode indexes it by the distance from 'a' or 'A'.
constexpr std::array<KeyCode, 26> ALT_LETTERS = {
  key::ALT_A, key::ALT_B, key::ALT_C, key::ALT_D, key::ALT_E, key::ALT_F, key::ALT_G,
  key::ALT_H, key::ALT_I, key::ALT_J, key::ALT_K, key::ALT_L, key::ALT_M, key::ALT_N,
  key::ALT_O, key::ALT_P, key::ALT_Q, key::ALT_R, key::ALT_S, key::ALT_T, key::ALT_U,
  key::ALT_V, key::ALT_W, key::ALT_X, key::ALT_Y, key::ALT_Z,
};

// The digit row, plain and shifted, left to right.
constexpr std::string_view DIGITS = "1234567890";
constexpr std::string_view SHIFTED_DIGITS = "!@#$%^&*()";
// Shares its positions with both strings above: '3' and '#' are each at index 2 and give ALT_3,
// while '0' comes last, at index 9.
constexpr std::array<KeyCode, 10> ALT_DIGITS = {
  key::ALT_1, key::ALT_2, key::ALT_3, key::ALT_4, key::ALT_5,
  key::ALT_6, key::ALT_7, key::ALT_8, key::ALT_9, key::ALT_0,
};

struct AltSymbol {
  char plain, shifted;
  KeyCode code;
};
// Either character of a pair finds the same code, so '-' and '_' both give ALT_MINUS.
constexpr AltSymbol ALT_SYMBOLS[] = {
  {'-', '_', key::ALT_MINUS},        {'=', '+', key::ALT_EQUALS},
  {'[', '{', key::ALT_LEFT_BRACKET}, {']', '}', key::ALT_RIGHT_BRACKET},
  {';', ':', key::ALT_SEMICOLON},    {'\'', '"', key::ALT_QUOTE},
  {'`', '~', key::ALT_BACKQUOTE},    {'\\', '|', key::ALT_BACKSLASH},
  {',', '<', key::ALT_COMMA},        {'.', '>', key::ALT_PERIOD},
  {'/', '?', key::ALT_SLASH},
};
// clang-format on

} // namespace

// One modifier decides, Ctrl before Alt before Shift, and a 0 entry passes the choice on:
// Ctrl+Alt+F1 is CTRL_F1, Alt+CENTER is plain CENTER. The index is unchecked, so PC_KEYS needs a
// row for each SpecialKey.
KeyCode specialKeyCode(SpecialKey which, Modifiers mods) {
  const PcKey &k = PC_KEYS[static_cast<std::size_t>(which)];
  if (mods.ctrl && k.ctrl != 0)
    return k.ctrl;
  if (mods.alt && k.alt != 0)
    return k.alt;
  if (mods.shift && k.shift != 0)
    return k.shift;
  return k.plain;
}

KeyCode altKeyCode(unsigned char c) {
  switch (c) {
  case '\r':
  case '\n':
    return key::ALT_ENTER;
  case '\t':
    return key::ALT_TAB;
  case 0x7F:
  case 0x08:
    return key::ALT_BACKSPACE;
  case ' ':
    return key::SPACE;
  case 0:
    return key::CTRL_2;
  default:
    break;
  }
  // Codes 8, 9, 10 and 13 have already returned above as Backspace, Tab and Enter, so they never
  // become letters; 1 becomes 'a' and gives ALT_A.
  if (c >= 1 && c <= 26)
    c = static_cast<unsigned char>('a' + c - 1); // Alt+Ctrl+letter: the letter
  if (c >= 'a' && c <= 'z')
    return ALT_LETTERS[static_cast<std::size_t>(c - 'a')];
  if (c >= 'A' && c <= 'Z')
    return ALT_LETTERS[static_cast<std::size_t>(c - 'A')];
  if (auto p = DIGITS.find(static_cast<char>(c)); p != std::string_view::npos)
    return ALT_DIGITS[p];
  if (auto p = SHIFTED_DIGITS.find(static_cast<char>(c)); p != std::string_view::npos)
    return ALT_DIGITS[p];
  for (const AltSymbol &s : ALT_SYMBOLS)
    if (c == static_cast<unsigned char>(s.plain) || c == static_cast<unsigned char>(s.shifted))
      return s.code;
  // Printable ASCII is fully covered above; what gets here is 27 to 31 and 128 up, returned
  // unchanged.
  return c;
}

// Works on a finished code: a plain special key takes its Alt column, a code from 1 to 127 goes
// through altKeyCode, and others, such as one without an Alt form, stay as they are.
KeyCode withAltKey(KeyCode code) {
  for (const PcKey &k : PC_KEYS)
    if (code == k.plain && k.alt != 0)
      return k.alt;
  if (code > 0 && code < 128)
    return altKeyCode(static_cast<unsigned char>(code));
  return code;
}

// Ctrl beats Alt for Enter, Tab and Backspace, but Alt beats Ctrl for the characters after this
// switch.
KeyCode characterKeyCode(unsigned char c, Modifiers mods) {
  switch (c) {
  case key::ESC:
    return mods.alt ? key::ALT_ESC : key::ESC;
  case key::ENTER:
    return mods.ctrl ? key::CTRL_ENTER : mods.alt ? key::ALT_ENTER : key::ENTER;
  case key::TAB:
    return mods.ctrl    ? key::CTRL_TAB
           : mods.alt   ? key::ALT_TAB
           : mods.shift ? key::SHIFT_TAB
                        : key::TAB;
  case key::BACKSPACE:
  case 0x7F:
    return mods.ctrl ? key::CTRL_BACKSPACE : mods.alt ? key::ALT_BACKSPACE : key::BACKSPACE;
  case key::SPACE:
    return key::SPACE;
  default:
    break;
  }
  if (mods.alt)
    return altKeyCode(c);
  if (mods.ctrl) {
    if (c >= 'a' && c <= 'z')
      return static_cast<KeyCode>(c - 'a' + 1);
    if (c >= 'A' && c <= 'Z')
      return static_cast<KeyCode>(c - 'A' + 1);
    // ASCII control codes; '2', '6' and '-' count as '@', '^' and '_', which share their keys.
    switch (c) {
    case '@':
    case '2':
      return key::CTRL_2;
    case '[':
      return key::ESC;
    case '\\':
      return 28;
    case ']':
      return 29;
    case '^':
    case '6':
      return 30;
    case '_':
    case '-':
      return 31;
    default:
      return c;
    }
  }
  // Only letters are shifted here: 'a' (97) becomes 'A' (65), but '1' stays '1'.
  if (mods.shift && c >= 'a' && c <= 'z')
    return static_cast<KeyCode>(c - 32);
  return c;
}

} // namespace platform
