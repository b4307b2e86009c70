#include "platform/terminal/key_decoder.h"

#include "platform/terminal/glyphs.h"
#include "platform/terminal/key_tables.h"

#include <algorithm>
#include <optional>

namespace platform {
namespace {

using enum SpecialKey;

constexpr char ESC = '\x1b';
// A sequence still arriving stays shorter than this, so that even after an
// ESC for Alt the bytes held stay within LONGEST_PENDING.
constexpr std::size_t LONGEST_SEQUENCE = LONGEST_PENDING - 1;
// Bracketed paste: CSI 200 ~ opens it, CSI 201 ~ ends it.
constexpr long PASTE_START_PARAM = 200;
constexpr std::string_view PASTE_END = "\x1b[201~";
constexpr long KITTY_RELEASE = 3;
// DECRQSS replies: DCS Ps $ r text ST. ST is ESC \ (or BEL from some).
constexpr std::string_view STRING_TERMINATOR = "\x1b\\";

void closePaste(KeyDecoder &d) {
  d.inPaste = false;
  d.pasteAfterCr = false;
  d.pasteKeys = 0;
  d.pasteCut = false;
}

// xterm's modifier parameter: 1 + a bit set of Shift 1, Alt 2, Ctrl 4 (kitty
// adds Super, Caps Lock and Num Lock above, which the PC does not have).
Modifiers modifiersFrom(int param) {
  int bits = param > 1 ? param - 1 : 0;
  return Modifiers{(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0};
}

// F1..F12 by number.
SpecialKey functionKey(int n) {
  return static_cast<SpecialKey>(static_cast<int>(F1) + n - 1);
}

InputEvent keyEvent(int code) {
  return InputEvent{InputKind::KEY, static_cast<KeyCode>(code)};
}

InputEvent keyEvent(KeyCode code, Modifiers held) {
  InputEvent e = keyEvent(code);
  e.held = held;
  return e;
}

InputEvent specialKey(SpecialKey which, Modifiers mods) {
  return keyEvent(specialKeyCode(which, mods), mods);
}

InputEvent altKey(unsigned char c) {
  return keyEvent(altKeyCode(c), Modifiers{false, true, false});
}

// A character beyond ASCII: its CP437 byte, or UNTYPABLE where CP437 has
// none, so an input field can refuse it aloud. C1 controls, surrogates and
// code points past Unicode are no characters (nor are overlong forms of
// ASCII): nullopt.
std::optional<InputEvent> typedCharacter(char32_t cp) {
  if (cp < 0xA0 || (cp >= 0xD800 && cp < 0xE000) || cp > 0x10FFFF)
    return std::nullopt;
  if (auto ch = unicodeToCp437(cp))
    return keyEvent(*ch);
  return keyEvent(key::UNTYPABLE);
}

// A key that has a character, reported with its modifiers (kitty CSI u and
// xterm modifyOtherKeys). nullopt: a key the PC keyboard has no code for.
std::optional<InputEvent> textKey(long code, Modifiers mods) {
  if (code == key::ESC || code == key::ENTER || code == key::TAB || code == key::BACKSPACE ||
      code == key::CTRL_BACKSPACE || (code >= key::SPACE && code < 127))
    return keyEvent(characterKeyCode(static_cast<unsigned char>(code), mods), mods);
  // kitty's keypad keys: the characters, then (Num Lock off) the moves.
  static constexpr std::string_view KEYPAD = "0123456789./*-+\r=,";
  if (code >= 57399 && code < 57399 + static_cast<long>(KEYPAD.size()))
    return textKey(static_cast<unsigned char>(KEYPAD[static_cast<std::size_t>(code - 57399)]),
                   mods);
  static constexpr SpecialKey KEYPAD_MOVES[] = {LEFT, RIGHT, UP,  DOWN, PGUP, PGDN,
                                                HOME, END,   INS, DEL,  BEGIN};
  constexpr long KP_LEFT = 57417;
  if (code >= KP_LEFT && code < KP_LEFT + static_cast<long>(std::size(KEYPAD_MOVES)))
    return specialKey(KEYPAD_MOVES[code - KP_LEFT], mods);
  // kitty's other functional keys (Caps Lock, media keys...) lie in the
  // private use area; the PC has no codes for them.
  constexpr long FUNCTIONAL_FIRST = 0xE000, FUNCTIONAL_LAST = 0xF8FF;
  if (code >= 128 && code <= 0x10FFFF && (code < FUNCTIONAL_FIRST || code > FUNCTIONAL_LAST))
    return typedCharacter(static_cast<char32_t>(code));
  return std::nullopt;
}

InputEvent withAlt(InputEvent e) {
  if (e.kind != InputKind::KEY)
    return e;
  Modifiers held = e.held;
  held.alt = true;
  return keyEvent(withAltKey(e.key), held);
}

struct Step {
  std::size_t used = 0; // 0: more bytes are needed
  std::optional<InputEvent> event;
};

Step need() {
  return Step{};
}
Step swallow(std::size_t n) {
  return Step{n, std::nullopt};
}
Step give(std::size_t n, std::optional<InputEvent> e) {
  return Step{n, e};
}

// One UTF-8 character at the front: cp, or nullopt with used = 1 for a bad
// byte; used = 0 when it is incomplete.
struct Utf8Char {
  std::size_t used = 0;
  std::optional<char32_t> cp;
};

Utf8Char decodeUtf8(std::string_view s) {
  auto b = static_cast<unsigned char>(s[0]);
  std::size_t len = b >= 0xF0 && b < 0xF8 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 && b < 0xE0 ? 2 : 0;
  if (len == 0)
    return Utf8Char{1, std::nullopt};
  char32_t cp = b & (0x3F >> (len - 1));
  for (std::size_t k = 1; k < len; ++k) {
    if (k >= s.size())
      return Utf8Char{0, std::nullopt};
    auto c = static_cast<unsigned char>(s[k]);
    if ((c & 0xC0) != 0x80)
      return Utf8Char{k, std::nullopt};
    cp = (cp << 6) | (c & 0x3F);
  }
  return Utf8Char{len, cp};
}

struct CsiParams {
  char marker = 0;          // private marker: < = > ?
  std::vector<long> values; // -1: absent
  // kitty's event type, the sub-field of the modifiers: 1 press, 2 repeat,
  // 3 release.
  long eventType = 1;
  long at(std::size_t k, long fallback) const {
    return k < values.size() && values[k] >= 0 ? values[k] : fallback;
  }
};

CsiParams parseParams(std::string_view text) {
  CsiParams p;
  if (!text.empty() && text[0] >= '<' && text[0] <= '?') {
    p.marker = text[0];
    text.remove_prefix(1);
  }
  if (text.empty())
    return p;
  std::size_t start = 0;
  for (;;) {
    std::size_t end = text.find(';', start);
    std::string_view field =
        text.substr(start, end == std::string_view::npos ? text.npos : end - start);
    std::size_t colon = field.find(':');
    if (colon != std::string_view::npos && p.values.size() == 1) {
      std::string_view type = field.substr(colon + 1, 1);
      if (!type.empty() && type[0] >= '1' && type[0] <= '9')
        p.eventType = type[0] - '0';
    }
    field = field.substr(0, colon); // kitty sub-parameters: the first
    long value = -1;
    if (!field.empty() &&
        std::all_of(field.begin(), field.end(), [](char c) { return c >= '0' && c <= '9'; })) {
      // Saturates: a run of digits from a stray sequence must not overflow.
      value = 0;
      for (char c : field)
        value = std::min(value * 10 + (c - '0'), 1L << 24);
    }
    p.values.push_back(value);
    if (end == std::string_view::npos)
      break;
    start = end + 1;
  }
  return p;
}

std::optional<SpecialKey> tildeKey(long n) {
  switch (n) {
  case 1:
  case 7:
    return HOME;
  case 2:
    return INS;
  case 3:
    return DEL;
  case 4:
  case 8:
    return END;
  case 5:
    return PGUP;
  case 6:
    return PGDN;
  case 11:
  case 12:
  case 13:
  case 14:
  case 15:
    return functionKey(1 + static_cast<int>(n - 11));
  case 17:
  case 18:
  case 19:
  case 20:
  case 21:
    return functionKey(6 + static_cast<int>(n - 17));
  case 23:
    return F11;
  case 24:
    return F12;
  default:
    return std::nullopt;
  }
}

// VT220 F13-F20 (rxvt and the Linux console send them for Shift+F3..F10).
std::optional<SpecialKey> shiftedFunctionKey(long n) {
  static constexpr long CODES[] = {25, 26, 28, 29, 31, 32, 33, 34};
  for (int k = 0; k < 8; ++k)
    if (CODES[k] == n)
      return functionKey(3 + k);
  return std::nullopt;
}

std::optional<SpecialKey> letterKey(char final) {
  switch (final) {
  case 'A':
    return UP;
  case 'B':
    return DOWN;
  case 'C':
    return RIGHT;
  case 'D':
    return LEFT;
  case 'H':
    return HOME;
  case 'F':
    return END;
  case 'E':
  case 'G':
    return BEGIN;
  case 'P':
    return F1;
  case 'Q':
    return F2;
  case 'R':
    return F3;
  case 'S':
    return F4;
  default:
    return std::nullopt;
  }
}

std::optional<InputEvent> csiEvent(KeyDecoder &d, const CsiParams &p, char final) {
  if (p.marker == '?') {
    if (final == 'c')
      return InputEvent{InputKind::DEVICE_ATTRIBUTES};
    if (final == 'u')
      return InputEvent{InputKind::KITTY_FLAGS, 0, 0, 0, static_cast<int>(p.at(0, 0))};
    return std::nullopt;
  }
  if (p.marker != 0)
    return std::nullopt;
  // A key let go (kitty reports them while the raw scan-code capture has
  // asked for every event; one may come after it) is no key.
  if (p.eventType == KITTY_RELEASE)
    return std::nullopt;
  if (final == 'R' && p.values.size() == 2) {
    long row = p.at(0, 1), col = p.at(1, 1);
    if (d.cursorReportExpected) {
      d.cursorReportExpected = false;
      return InputEvent{InputKind::CURSOR_REPORT, 0, static_cast<int>(row), static_cast<int>(col)};
    }
    if (row == 1 && col >= 2 && col <= 16)
      return specialKey(F3, modifiersFrom(static_cast<int>(col)));
    return std::nullopt; // a stray report
  }
  Modifiers mods = modifiersFrom(static_cast<int>(p.at(1, 1)));
  if (auto which = letterKey(final)) {
    if (p.values.size() > 2 || (p.values.size() == 1 && final == 'R'))
      return std::nullopt;
    return specialKey(*which, mods);
  }
  switch (final) {
  case 'Z':
    return keyEvent(key::SHIFT_TAB);
  case 'a':
    return specialKey(UP, {});
  case 'b':
    return specialKey(DOWN, {});
  case 'c':
    return specialKey(RIGHT, {});
  case 'd':
    return specialKey(LEFT, {});
  case 'u':
    return textKey(p.at(0, 0), modifiersFrom(static_cast<int>(p.at(1, 1))));
  case '~':
  case '^':
  case '$':
  case '@': {
    long n = p.at(0, 0);
    if (final == '~' && n == PASTE_START_PARAM && p.values.size() == 1) {
      closePaste(d);
      d.inPaste = true;
      return std::nullopt;
    }
    if (final == '~' && n == 27) // modifyOtherKeys: CSI 27 ; mods ; code ~
      return textKey(p.at(2, 0), modifiersFrom(static_cast<int>(p.at(1, 1))));
    if (final == '^')
      mods = Modifiers{false, false, true};
    else if (final == '$')
      mods = Modifiers{true, false, false};
    else if (final == '@')
      mods = Modifiers{true, false, true};
    if (auto which = tildeKey(n))
      return specialKey(*which, mods);
    if (auto which = shiftedFunctionKey(n))
      return specialKey(*which, Modifiers{true, mods.alt, mods.ctrl});
    return std::nullopt;
  }
  default:
    return std::nullopt;
  }
}

// A CSI or SS3 sequence that has not ended yet: wait for more, or, when no
// more is coming, ESC [ or ESC O alone is Alt with that key and anything
// longer is dropped; past the longest sequence it is dropped at once.
Step unfinishedSequence(std::string_view buf, bool final) {
  if (buf.size() >= LONGEST_SEQUENCE)
    return swallow(buf.size());
  if (!final)
    return need();
  if (buf.size() == 2)
    return give(2, altKey(buf[1]));
  return swallow(buf.size());
}

Step decodeCsi(KeyDecoder &d, std::string_view buf, bool final) {
  // The Linux console's F1-F5: ESC [ [ A..E.
  if (buf.size() >= 3 && buf[2] == '[') {
    if (buf.size() == 3)
      return final ? swallow(3) : need();
    char c = buf[3];
    if (c >= 'A' && c <= 'E')
      return give(4, specialKey(functionKey(1 + (c - 'A')), {}));
    return swallow(4);
  }
  std::size_t i = 2;
  while (i < buf.size() && buf[i] >= 0x30 && buf[i] <= 0x3F)
    ++i;
  std::size_t paramsEnd = i;
  bool rxvtDollar = i < buf.size() && buf[i] == '$';
  if (!rxvtDollar)
    while (i < buf.size() && buf[i] >= 0x20 && buf[i] <= 0x2F)
      ++i;
  if (i >= buf.size())
    return unfinishedSequence(buf, final);
  auto f = static_cast<unsigned char>(buf[i]);
  if (!rxvtDollar && (f < 0x40 || f > 0x7E))
    return swallow(i); // broken off by another byte: drop what came
  bool intermediates = i > paramsEnd && !rxvtDollar;
  if (intermediates || i >= LONGEST_SEQUENCE)
    return swallow(i + 1);
  CsiParams params = parseParams(buf.substr(2, paramsEnd - 2));
  return give(i + 1, csiEvent(d, params, static_cast<char>(f)));
}

std::optional<InputEvent> ss3Event(char f, Modifiers mods) {
  if (auto which = letterKey(f); which && f != 'G')
    return specialKey(*which, mods);
  switch (f) {
  case 'a':
    return specialKey(UP, {false, false, true});
  case 'b':
    return specialKey(DOWN, {false, false, true});
  case 'c':
    return specialKey(RIGHT, {false, false, true});
  case 'd':
    return specialKey(LEFT, {false, false, true});
  case 'M': // keypad Enter in application mode, Ctrl or Alt held as sent
    return keyEvent(characterKeyCode(13, mods), mods);
  case 'I': // keypad Tab
    return keyEvent(characterKeyCode(9, mods), mods);
  case 'X':
    return keyEvent('=');
  default:
    break;
  }
  if (f >= 'j' && f <= 'y') // application keypad
    return keyEvent(std::string_view("*+,-./0123456789")[static_cast<std::size_t>(f - 'j')]);
  return std::nullopt;
}

Step decodeSs3(std::string_view buf, bool final) {
  std::size_t i = 2;
  while (i < buf.size() && ((buf[i] >= '0' && buf[i] <= '9') || buf[i] == ';'))
    ++i;
  if (i >= buf.size())
    return unfinishedSequence(buf, final);
  auto f = static_cast<unsigned char>(buf[i]);
  if (f < 0x40 || f > 0x7E)
    return swallow(i);
  if (i >= LONGEST_SEQUENCE)
    return swallow(i + 1);
  CsiParams params = parseParams(buf.substr(2, i - 2));
  int mods = params.values.empty() ? 1 : static_cast<int>(params.values.back());
  return give(i + 1, ss3Event(static_cast<char>(f), modifiersFrom(mods)));
}

Step decodeAt(KeyDecoder &d, std::string_view buf, bool final);

// A DECRQSS reply for DECSCUSR: ESC P 1 $ r Ps SP q ST (older xterms send 0
// for 1), or XTVERSION's ESC P > | name(version) ST. Any other control
// string is swallowed whole.
Step decodeStatusString(KeyDecoder &d, std::string_view buf, bool final) {
  std::size_t end = buf.find(STRING_TERMINATOR, 2);
  std::size_t endLength = STRING_TERMINATOR.size();
  if (std::size_t bel = buf.find('\a', 2); bel < end) {
    end = bel;
    endLength = 1;
  }
  if (end == std::string_view::npos) {
    if (buf.size() >= LONGEST_SEQUENCE || final)
      return swallow(buf.size());
    return need();
  }
  d.statusRepliesExpected = std::max(0, d.statusRepliesExpected - 1);
  std::string_view body = buf.substr(2, end - 2);
  std::size_t used = end + endLength;
  if (body.starts_with(">|"))
    return give(used, InputEvent{InputKind::TERMINAL_VERSION, 0, 0, 0,
                                 body.substr(2).starts_with("XTerm(") ? 1 : 0});
  if (body.size() < 3 || (body[0] != '0' && body[0] != '1') || body.substr(1, 2) != "$r" ||
      !body.ends_with(" q"))
    return swallow(used);
  std::string_view value = body.substr(3, body.size() - 5);
  if (value.empty() || value.size() > 2 ||
      !std::all_of(value.begin(), value.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return swallow(used);
  int shape = 0;
  for (char c : value)
    shape = shape * 10 + (c - '0');
  return give(used, InputEvent{InputKind::CURSOR_SHAPE, 0, 0, 0, shape});
}

// A character beyond ASCII at the front: UTF-8, or one Latin-1 byte.
Step decodeCharacter(const KeyDecoder &d, std::string_view buf, bool final) {
  if (!d.utf8)
    return give(1, typedCharacter(static_cast<unsigned char>(buf[0])));
  Utf8Char u = decodeUtf8(buf);
  if (u.used == 0)
    return final ? swallow(buf.size()) : need();
  if (!u.cp)
    return swallow(u.used);
  return give(u.used, typedCharacter(*u.cp));
}

Step decodeEscape(KeyDecoder &d, std::string_view buf, bool final) {
  bool terminfoPrefix = false;
  for (const auto &[seq, code] : d.terminfoKeys) {
    if (buf.starts_with(seq))
      return give(seq.size(), keyEvent(code));
    if (std::string_view(seq).starts_with(buf))
      terminfoPrefix = true;
  }
  if (buf.size() == 1)
    return final ? give(1, keyEvent(27)) : need();
  if (terminfoPrefix && !final)
    return need();
  char c = buf[1];
  if (c == '[')
    return decodeCsi(d, buf, final);
  if (c == 'O')
    return decodeSs3(buf, final);
  if (c == 'P' && d.statusRepliesExpected > 0)
    return decodeStatusString(d, buf, final);
  if (c == ESC) {
    // rxvt's Alt with a special key: ESC, then the key's own sequence.
    if (buf.size() == 2)
      return final ? give(2, keyEvent(key::ALT_ESC)) : need();
    if (buf[2] != '[' && buf[2] != 'O')
      return give(2, keyEvent(key::ALT_ESC));
    Step inner = decodeEscape(d, buf.substr(1), final);
    if (inner.used == 0)
      return need();
    if (inner.event)
      inner.event = withAlt(*inner.event);
    return give(inner.used + 1, inner.event);
  }
  auto b = static_cast<unsigned char>(c);
  if (b < 0x80)
    return give(2, altKey(b));
  Step inner = decodeAt(d, buf.substr(1), final);
  if (inner.used == 0)
    return need();
  if (inner.event && inner.event->kind == InputKind::KEY)
    inner.event->held.alt = true;
  return give(inner.used + 1, inner.event); // Alt with a non-ASCII key: the key
}

Step decodeAt(KeyDecoder &d, std::string_view buf, bool final) {
  auto b = static_cast<unsigned char>(buf[0]);
  switch (b) {
  case 0x1B:
    return decodeEscape(d, buf, final);
  case 0x7F:
  case 0x08:
    return give(1, keyEvent(8));
  case '\r':
    return give(1, keyEvent(13));
  case '\n':
    return give(1, keyEvent(10));
  case 0:
    return give(1, keyEvent(key::CTRL_2)); // Ctrl+2 / Ctrl+Space
  default:
    break;
  }
  if (b < 0x80)
    return give(1, keyEvent(b));
  if (!d.utf8 && d.eightBitMeta) { // typed, never pasted: Meta with the low seven bits
    auto low = static_cast<unsigned char>(b & 0x7F);
    if (low == 0x1B)
      return give(1, keyEvent(key::ALT_ESC, Modifiers{false, true, false}));
    return give(1, altKey(low));
  }
  return decodeCharacter(d, buf, final);
}

// One pasted character or line break; the end marker ends the paste. ESC
// starts no sequence here: a paste's text is typed, never a command.
Step decodePasted(KeyDecoder &d, std::string_view buf, bool final) {
  auto b = static_cast<unsigned char>(buf[0]);
  bool afterCr = d.pasteAfterCr;
  d.pasteAfterCr = false;
  if (b == ESC) {
    if (buf.starts_with(PASTE_END)) {
      closePaste(d);
      return swallow(PASTE_END.size());
    }
    // Waits for the rest of what may be the end marker, timeout or not.
    if (PASTE_END.starts_with(buf))
      return need();
    return swallow(1);
  }
  // CR, LF and CR LF are each one line break, and a line break one blank.
  if (b == '\r') {
    d.pasteAfterCr = true;
    return give(1, keyEvent(key::SPACE));
  }
  if (b == '\n')
    return afterCr ? swallow(1) : give(1, keyEvent(key::SPACE));
  if (b < 0x20 || b == 0x7F)
    return swallow(1);
  if (b < 0x80)
    return give(1, keyEvent(b));
  return decodeCharacter(d, buf, final);
}

void decodeAll(KeyDecoder &d, bool final, std::vector<InputEvent> &out) {
  std::size_t pos = 0;
  while (pos < d.pending.size()) {
    std::string_view rest = std::string_view(d.pending).substr(pos);
    if (d.inPaste && d.pasteCut) {
      // Dropped text goes by at the speed of a search for its end marker.
      std::size_t esc = rest.find(ESC);
      pos += std::min(esc, rest.size());
      if (esc == std::string_view::npos)
        break;
      rest.remove_prefix(esc);
    }
    bool pasted = d.inPaste;
    Step s = pasted ? decodePasted(d, rest, final) : decodeAt(d, rest, final);
    if (s.used == 0)
      break;
    pos += s.used;
    if (d.dropPending) {
      d.dropPending = false;
      if (!s.event || s.event->kind == InputKind::KEY)
        continue;
    }
    if (!s.event)
      continue;
    if (pasted) {
      s.event->pasted = true;
      d.pasteCut = ++d.pasteKeys >= PASTE_MOST_KEYS;
    }
    out.push_back(*s.event);
  }
  d.pending.erase(0, pos);
}

} // namespace

KeyDecoder makeKeyDecoder(bool utf8, std::vector<std::pair<std::string, KeyCode>> terminfoKeys) {
  KeyDecoder d;
  d.utf8 = utf8;
  // A key string longer than any sequence we wait for could never be waited for.
  std::erase_if(terminfoKeys, [](const auto &entry) {
    return entry.first.size() < 2 || entry.first.size() > LONGEST_SEQUENCE || entry.first[0] != ESC;
  });
  std::stable_sort(terminfoKeys.begin(), terminfoKeys.end(),
                   [](const auto &a, const auto &b) { return a.first.size() > b.first.size(); });
  d.terminfoKeys = std::move(terminfoKeys);
  return d;
}

bool localeIsAsciiOnly(const char *lcAll, const char *lcCtype, const char *lang) {
  for (const char *value : {lcAll, lcCtype, lang})
    if (value != nullptr && *value != '\0')
      return std::string_view(value) == "C" || std::string_view(value) == "POSIX";
  return true; // nothing set: the C locale
}

void feedBytes(KeyDecoder &decoder, std::string_view bytes, std::vector<InputEvent> &out) {
  decoder.pending.append(bytes);
  decodeAll(decoder, false, out);
}

bool hasPendingBytes(const KeyDecoder &decoder) {
  if (decoder.inPaste && PASTE_END.starts_with(decoder.pending))
    return false; // empty, or the end marker's first bytes
  return !decoder.pending.empty();
}

void flushPending(KeyDecoder &decoder, std::vector<InputEvent> &out) {
  decodeAll(decoder, true, out);
  decoder.dropPending = false;
}

bool pasteOpen(const KeyDecoder &decoder) {
  return decoder.inPaste;
}

void cutPaste(KeyDecoder &decoder) {
  if (decoder.inPaste)
    decoder.pasteCut = true;
}

void endPaste(KeyDecoder &decoder) {
  if (!decoder.inPaste)
    return;
  decoder.pending.clear(); // in a paste only a character or the end marker is held
  decoder.dropPending = false;
  closePaste(decoder);
}

void discardPending(KeyDecoder &decoder) {
  if (!decoder.pending.empty())
    decoder.dropPending = true;
}

void forgetInput(KeyDecoder &decoder) {
  decoder.pending.clear();
  decoder.statusRepliesExpected = 0;
  decoder.dropPending = false;
  closePaste(decoder);
}

} // namespace platform
