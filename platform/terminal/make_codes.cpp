/*
 * Turns keyboard input into PC make codes along three paths: single raw console bytes, escape
 * sequences scanned from the front of a buffer, and decoded key codes expanded to a whole chord.
 * The last two share charKey's US layout tables. No state is kept between calls, so the caller of
 * scanKittyEvent must hold the bytes not yet used and pass them again with more behind them.
 */
#include "platform/terminal/make_codes.h"

#include <array>
#include <string_view>

namespace platform {
namespace {

constexpr char ESC = '\x1b';
constexpr std::size_t LONGEST_SEQUENCE = 64; // longer runs are garbage
constexpr long KITTY_RELEASE = 3;

// The key of an ASCII character on the US layout and whether it needs Shift.
struct CharKey {
  std::uint8_t code = 0;
  bool shift = false;
};

// Letters a to z.
constexpr std::array<std::uint8_t, 26> LETTER_CODES = {30, 48, 46, 32, 18, 33, 34, 35, 23,
                                                       36, 37, 38, 50, 49, 24, 25, 16, 19,
                                                       31, 20, 22, 47, 17, 45, 21, 44};
// The digit row: "1234567890" are 2 to 11.
constexpr std::string_view DIGITS = "1234567890";
constexpr std::string_view SHIFTED_DIGITS = "!@#$%^&*()";
constexpr std::string_view SYMBOLS = "-=[];'`\\,./";
constexpr std::string_view SHIFTED_SYMBOLS = "_+{}:\"~|<>?";
// Matched by index with SYMBOLS and SHIFTED_SYMBOLS, so all three must keep the same order and
// length: '/' and '?' are both at index 10 and give 53, the second with Shift.
constexpr std::array<std::uint8_t, 11> SYMBOL_CODES = {12, 13, 26, 27, 39, 40, 41, 43, 51, 52, 53};

// Control characters, 127 and bytes from 128 up are in none of the tables and give nullopt.
std::optional<CharKey> charKey(unsigned char c) {
  if (c >= 'a' && c <= 'z')
    return CharKey{LETTER_CODES[c - 'a'], false};
  if (c >= 'A' && c <= 'Z')
    return CharKey{LETTER_CODES[c - 'A'], true};
  if (c == ' ')
    return CharKey{MAKE_SPACE, false};
  if (auto k = DIGITS.find(static_cast<char>(c)); k != DIGITS.npos)
    return CharKey{static_cast<std::uint8_t>(2 + k), false};
  if (auto k = SHIFTED_DIGITS.find(static_cast<char>(c)); k != SHIFTED_DIGITS.npos)
    return CharKey{static_cast<std::uint8_t>(2 + k), true};
  if (auto k = SYMBOLS.find(static_cast<char>(c)); k != SYMBOLS.npos)
    return CharKey{SYMBOL_CODES[k], false};
  if (auto k = SHIFTED_SYMBOLS.find(static_cast<char>(c)); k != SHIFTED_SYMBOLS.npos)
    return CharKey{SYMBOL_CODES[k], true};
  return std::nullopt;
}

constexpr std::uint8_t MAKE_BACKSPACE = 14;
constexpr std::uint8_t MAKE_TAB = 15;
constexpr std::uint8_t MAKE_ENTER = 28;
constexpr std::uint8_t MAKE_F1 = 59;
constexpr std::uint8_t MAKE_F11 = 87;
constexpr std::uint8_t MAKE_F12 = 88;

// A decoded key split into the modifiers its code carries and the key.
struct Chord {
  Modifiers mods;
  std::uint8_t code = 0; // 0: no PC key
};

Chord ctrlWith(int code) {
  return Chord{Modifiers{false, false, true}, static_cast<std::uint8_t>(code)};
}
Chord shiftWith(int code) {
  return Chord{Modifiers{true, false, false}, static_cast<std::uint8_t>(code)};
}
Chord altWith(int code) {
  return Chord{Modifiers{false, true, false}, static_cast<std::uint8_t>(code)};
}
Chord plain(int code) {
  return Chord{Modifiers{}, static_cast<std::uint8_t>(code)};
}

Chord characterChord(int c) {
  switch (c) {
  case key::BACKSPACE:
    return plain(MAKE_BACKSPACE);
  case key::TAB:
    return plain(MAKE_TAB);
  case key::ENTER:
    return plain(MAKE_ENTER);
  case key::ESC:
    return plain(MAKE_ESC);
  case key::CTRL_ENTER:
    return ctrlWith(MAKE_ENTER);
  case key::CTRL_BACKSPACE:
    return ctrlWith(MAKE_BACKSPACE);
  case 28: // Ctrl+backslash
    return ctrlWith(43);
  case 29: // Ctrl+]
    return ctrlWith(27);
  case 30: // Ctrl+6
    return ctrlWith(7);
  case 31: // Ctrl+minus
    return ctrlWith(12);
  default:
    break;
  }
  // Ctrl+A to Ctrl+Z by place in the alphabet: 3 takes index 2, code 46, the C key. Tab and Enter
  // have ASCII codes in this range too, so the switch has to pick them out first.
  if (c >= 1 && c <= 26)
    return ctrlWith(LETTER_CODES[static_cast<std::size_t>(c - 1)]);
  // The range test is on the uncast value, since the cast alone would fold 321 onto 65 and find
  // the A key.
  if (auto k = charKey(static_cast<unsigned char>(c)); k && c < 128)
    return Chord{Modifiers{k->shift, false, false}, k->code};
  return Chord{}; // CP437 characters beyond ASCII have no key of their own
}

// Scan codes (negated key codes) of the chords the PC gives a code of its own.
Chord scanChord(int n) {
  switch (n) {
  case 1:
    return altWith(MAKE_ESC);
  case 3:
    return ctrlWith(3); // Ctrl+2
  case 14:
    return altWith(MAKE_BACKSPACE);
  case 15:
    return shiftWith(MAKE_TAB);
  case 115:
    return ctrlWith(75);
  case 116:
    return ctrlWith(77);
  case 117:
    return ctrlWith(79);
  case 118:
    return ctrlWith(81);
  case 119:
    return ctrlWith(71);
  case 130:
    return altWith(12);
  case 131:
    return altWith(13);
  case 132:
    return ctrlWith(73);
  case 133:
    return plain(MAKE_F11);
  case 134:
    return plain(MAKE_F12);
  case 135:
    return shiftWith(MAKE_F11);
  case 136:
    return shiftWith(MAKE_F12);
  case 137:
    return ctrlWith(MAKE_F11);
  case 138:
    return ctrlWith(MAKE_F12);
  case 139:
    return altWith(MAKE_F11);
  case 140:
    return altWith(MAKE_F12);
  case 141:
    return ctrlWith(72);
  case 143:
    return ctrlWith(76);
  case 145:
    return ctrlWith(80);
  case 146:
    return ctrlWith(82);
  case 147:
    return ctrlWith(83);
  case 148:
    return ctrlWith(MAKE_TAB);
  case 165:
    return altWith(MAKE_TAB);
  default:
    break;
  }
  if (n >= 16 && n <= 53)
    return altWith(n); // Alt with a letter or symbol key: its own make code
  // Here the scan code is the make code itself; 69 and 70 are left out, being Num Lock and Scroll
  // Lock.
  if ((n >= 59 && n <= 68) || (n >= 71 && n <= 83))
    return plain(n);
  // Three runs of ten, F1 to F10 with Shift, Ctrl and Alt: 84, 94 and 104 all come back to 59
  // (F1), and 113 to 68 (F10).
  if (n >= 84 && n <= 93)
    return shiftWith(n - 84 + MAKE_F1);
  if (n >= 94 && n <= 103)
    return ctrlWith(n - 94 + MAKE_F1);
  if (n >= 104 && n <= 113)
    return altWith(n - 104 + MAKE_F1);
  if (n >= 120 && n <= 129)
    return altWith(n - 120 + 2); // Alt with the digit row
  // 151 becomes 71 (Home) and 163 becomes 83 (Del). The three left out would land on 74, 76 and
  // 78, the keypad's minus, 5 and plus, and give no key instead.
  if (n >= 151 && n <= 163 && n != 154 && n != 156 && n != 158)
    return altWith(n - 80); // Alt with the grey keys
  return Chord{};
}

std::optional<std::uint8_t> tildeMakeCode(long n) {
  switch (n) {
  case 1:
  case 7:
    return 71;
  case 2:
    return 82;
  case 3:
    return 83;
  case 4:
  case 8:
    return 79;
  case 5:
    return 73;
  case 6:
    return 81;
  case 23:
    return MAKE_F11;
  case 24:
    return MAKE_F12;
  default:
    break;
  }
  if (n >= 11 && n <= 15)
    return static_cast<std::uint8_t>(MAKE_F1 + n - 11);
  // The numbering skips 16, so F6 to F10 need their own offset: 17 gives 59 + 5 + 0 = 64, F6.
  if (n >= 17 && n <= 21)
    return static_cast<std::uint8_t>(MAKE_F1 + 5 + n - 17);
  return std::nullopt;
}

std::optional<std::uint8_t> letterMakeCode(char final) {
  switch (final) {
  case 'A':
    return 72;
  case 'B':
    return 80;
  case 'C':
    return 77;
  case 'D':
    return 75;
  case 'E':
    return 76;
  case 'F':
    return 79;
  case 'H':
    return 71;
  case 'P':
    return MAKE_F1;
  case 'Q':
    return MAKE_F1 + 1;
  case 'R':
    return MAKE_F1 + 2;
  case 'S':
    return MAKE_F1 + 3;
  default:
    return std::nullopt;
  }
}

// One ';' field of a CSI: its ':' sub-fields, -1 where absent.
struct Field {
  long first = -1, second = -1;
};

// Gives -1 for empty text or anything but digits. The value is held at 2^24 on each digit, so a
// long run of digits cannot overflow, even where long has 32 bits.
long number(std::string_view text) {
  if (text.empty())
    return -1;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9')
      return -1;
    value = std::min(value * 10 + (c - '0'), 1L << 24);
  }
  return value;
}

// Fields count from 0: in "97;1:3" index 1 gives first 1 and second 3. A field past the end gives
// -1 for both, and a third sub-field is ignored.
Field fieldAt(std::string_view params, std::size_t index) {
  for (std::size_t k = 0; k < index; ++k) {
    std::size_t semi = params.find(';');
    if (semi == params.npos)
      return Field{};
    params.remove_prefix(semi + 1);
  }
  params = params.substr(0, params.find(';'));
  std::size_t colon = params.find(':');
  if (colon == params.npos)
    return Field{number(params), -1};
  std::string_view rest = params.substr(colon + 1);
  return Field{number(params.substr(0, colon)), number(rest.substr(0, rest.find(':')))};
}

} // namespace

// A prefix gives nullopt by itself, so a caller that skips such bytes gets the plain code of the
// key behind it: E0 1C gives 28, Enter.
std::optional<std::uint8_t> rawConsoleMakeCode(std::uint8_t byte) {
  if (byte >= 1 && byte <= 127)
    return byte;
  return std::nullopt;
}

std::optional<std::uint8_t> kittyKeyMakeCode(long k) {
  switch (k) {
  case key::ESC:
    return MAKE_ESC;
  case key::ENTER:
    return MAKE_ENTER;
  case key::TAB:
    return MAKE_TAB;
  case key::BACKSPACE:
  case key::CTRL_BACKSPACE:
    return MAKE_BACKSPACE;
  case 57358: // Caps Lock
    return 58;
  case 57359: // Scroll Lock
    return 70;
  case 57360: // Num Lock
  case 57362: // Pause
    return 69;
  case 57361: // Print Screen
    return 55;
  case 57363: // Menu
    return 93;
  case 57441: // left Shift
    return MAKE_LEFT_SHIFT;
  case 57447: // right Shift
    return MAKE_RIGHT_SHIFT;
  case 57442: // left Ctrl
  case 57448: // right Ctrl: E0 1D on the PC
    return MAKE_CTRL;
  case 57443: // left Alt
  case 57449: // right Alt: E0 38
  case 57453: // AltGr (ISO level 3 shift)
    return MAKE_ALT;
  case 57444: // left Super
    return 91;
  case 57450: // right Super
    return 92;
  default:
    break;
  }
  // Only the key counts here: charKey's Shift flag is dropped, because Shift is reported as a key
  // event of its own.
  if (k > ' ' && k < 127)
    if (auto c = charKey(static_cast<unsigned char>(k)))
      return c->code;
  if (k == ' ')
    return MAKE_SPACE;
  // The keypad: 0-9 . / * - + Enter, then (Num Lock off) its moves.
  static constexpr std::array<std::uint8_t, 29> KEYPAD = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73,
                                                          83, 53, 55, 74, 78, 28, 0,  0,  75, 77,
                                                          72, 80, 73, 81, 71, 79, 82, 83, 76};
  // The table is indexed from this number: 57414 is index 15, Enter, 28. The zeros at 16 and 17
  // mark keypad keys without a PC code.
  constexpr long KP_0 = 57399;
  if (k >= KP_0 && k < KP_0 + static_cast<long>(KEYPAD.size()) && KEYPAD[k - KP_0] != 0)
    return KEYPAD[static_cast<std::size_t>(k - KP_0)];
  return std::nullopt;
}

KittyStep scanKittyEvent(std::string_view bytes) {
  if (bytes.empty())
    return KittyStep{};
  if (bytes[0] != ESC)
    return KittyStep{1, std::nullopt};
  if (bytes.size() < 2)
    return KittyStep{};
  if (bytes[1] != '[')
    return KittyStep{1, std::nullopt};
  std::size_t i = 2;
  while (i < bytes.size() && bytes[i] >= 0x20 && bytes[i] <= 0x3F)
    ++i;
  // Up to 64 bytes without a final byte wait for more; a longer run is used up whole, so that the
  // caller's buffer cannot grow without end.
  if (i >= bytes.size())
    return bytes.size() > LONGEST_SEQUENCE ? KittyStep{bytes.size(), std::nullopt} : KittyStep{};
  auto final = static_cast<unsigned char>(bytes[i]);
  // The breaking byte itself is left, as it may start the next sequence: in ESC [ 1 ESC [ A three
  // bytes go and the Up key behind them is still found. As i is at least 2, this never looks like
  // the "not whole yet" answer.
  if (final < 0x40 || final > 0x7E)
    return KittyStep{i, std::nullopt}; // broken off: drop what came
  KittyStep step{i + 1, std::nullopt};
  std::string_view params = bytes.substr(2, i - 2);
  // Without this test a reply such as ESC [ ? 1 ; 2 R would pass for F3, since "?1" reads as -1.
  if (!params.empty() && params[0] >= '<' && params[0] <= '?')
    return step; // a reply, not a key
  // The event type is the second part of the second field, as in 97;1:3. Where it is absent it
  // reads as -1 and counts as a press.
  if (fieldAt(params, 1).second == KITTY_RELEASE)
    return step;
  long first = fieldAt(params, 0).first;
  // The final byte chooses the table. A letter key has no number (ESC [ A) or a 1 before its
  // modifiers (ESC [ 1;5A), hence the limit of 1 on that branch.
  if (final == 'u')
    step.makeCode = kittyKeyMakeCode(first);
  else if (final == '~')
    step.makeCode = tildeMakeCode(first);
  else if (first <= 1)
    step.makeCode = letterMakeCode(static_cast<char>(final));
  return step;
}

std::vector<std::uint8_t> chordMakeCodes(KeyCode key, Modifiers held) {
  Chord chord = key > 0 ? characterChord(key) : scanChord(-key);
  if (chord.code == 0)
    return {};
  // Merged by flag, so a modifier both in the key code and in held is sent as one.
  Modifiers mods{chord.mods.shift || held.shift, chord.mods.alt || held.alt,
                 chord.mods.ctrl || held.ctrl};
  std::vector<std::uint8_t> codes;
  if (mods.ctrl)
    codes.push_back(MAKE_CTRL);
  if (mods.shift)
    codes.push_back(MAKE_LEFT_SHIFT);
  if (mods.alt)
    codes.push_back(MAKE_ALT);
  // Has to come before the key's own code is added, while the list holds modifiers alone: 'A'
  // gives 42, 42, 30, Ctrl+Shift+F1 gives 29, 42, 59 and a plain 'a' just 30.
  if (codes.size() == 1)
    codes.push_back(codes.front());
  codes.push_back(chord.code);
  return codes;
}

} // namespace platform
