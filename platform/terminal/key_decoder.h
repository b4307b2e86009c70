#pragma once
#include "platform/keys.h"
#include "platform/terminal/key_tables.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Bytes from the terminal to KeyCodes. Terminfo's key strings are tried
// first, then the xterm, VT220, rxvt, Linux console and kitty forms. The
// decoder also picks out the terminal's replies (cursor position, device
// attributes, kitty flags, the cursor shape) so they are never taken as keys.
namespace platform {

enum class InputKind {
  KEY,
  CURSOR_REPORT,
  DEVICE_ATTRIBUTES,
  KITTY_FLAGS,
  CURSOR_SHAPE,
  TERMINAL_VERSION, // XTVERSION's reply; flags 1 where it names xterm
};

struct InputEvent {
  InputKind kind = InputKind::KEY;
  KeyCode key = 0;
  int row = 0, column = 0; // CURSOR_REPORT, 1-based
  int flags = 0;           // KITTY_FLAGS; CURSOR_SHAPE: the DECSCUSR value; TERMINAL_VERSION
  // The modifiers the key was sent with, which its code may not show (Alt+
  // Space is Space, Ctrl+Shift+F1 is Ctrl+F1); the scan-code capture needs
  // them. KEY only.
  Modifiers held{};
  bool pasted = false; // KEY: the text of a paste, not a key pressed
  bool operator==(const InputEvent &) const = default;
};

struct KeyDecoder {
  bool utf8 = true; // else input bytes are Latin-1
  // Sequences from terminfo, longest first.
  std::vector<std::pair<std::string, KeyCode>> terminfoKeys;
  std::string pending; // bytes of a sequence not yet complete (LONGEST_PENDING at most)
  // A cursor report is awaited (a query is out); otherwise CSI 1;m R is a
  // modified F3 and any other report is stray and swallowed.
  bool cursorReportExpected = false;
  // Control-string replies awaited (DECRQSS, XTVERSION): while any is, ESC
  // P opens a control string up to ST. Otherwise ESC P is Alt+P, as typed.
  int statusRepliesExpected = 0;
  // In an ASCII-only locale the high bit of a byte is Meta (xterm's
  // eightBitInput): 0x80|c is Alt with c. In a Latin-1 locale those bytes
  // are characters.
  bool eightBitMeta = false;
  // The sequence now pending was typed before a discard: drop it when whole.
  bool dropPending = false;
  // Inside a bracketed paste: every byte is text until the paste's end
  // marker, however many reads away it is.
  bool inPaste = false;
  // The last pasted byte was a CR: an LF right after it ends the same line.
  bool pasteAfterCr = false;
  // Keys the open paste has given so far (PASTE_MOST_KEYS at most).
  std::size_t pasteKeys = 0;
  // The rest of the open paste is dropped: it reached PASTE_MOST_KEYS, or
  // its reader has no room for more.
  bool pasteCut = false;
};

KeyDecoder makeKeyDecoder(bool utf8, std::vector<std::pair<std::string, KeyCode>> terminfoKeys);

// Whether the locale (LC_ALL, LC_CTYPE, LANG: the first one set) is the C or
// POSIX one, which has no characters beyond ASCII.
bool localeIsAsciiOnly(const char *lcAll, const char *lcCtype, const char *lang);

// Decodes every complete sequence; an incomplete one stays pending.
// Pasted text (between CSI 200 ~ and CSI 201 ~) gives character keys only,
// marked `pasted`: control characters are dropped and a line break is one
// blank, so a paste can never act as Enter or any other command.
void feedBytes(KeyDecoder &decoder, std::string_view bytes, std::vector<InputEvent> &out);

// True while an incomplete sequence waits for more bytes and the escape
// timeout will end it. A paste's end marker arriving in pieces waits for its
// rest without a timeout.
bool hasPendingBytes(const KeyDecoder &decoder);

// The escape timeout passed with nothing following: a lone ESC is Esc, ESC
// and one character is Alt with it, anything else incomplete is dropped.
void flushPending(KeyDecoder &decoder, std::vector<InputEvent> &out);

// Whether a paste is open: its start marker came and its end has not.
bool pasteOpen(const KeyDecoder &decoder);

// Drops what is left of the open paste up to its end marker (or until it
// ends by a pause); no more keys come from it. Nothing without one open.
void cutPaste(KeyDecoder &decoder);

// Ends the open paste where it stands, the end marker never having come:
// what follows is keys again. A character or end marker cut off by it is
// dropped.
void endPaste(KeyDecoder &decoder);

// Drops what is pending (a sequence still arriving is dropped when whole).
void discardPending(KeyDecoder &decoder);

// Forgets everything received, a paste in progress too: the terminal is
// given back and what it sends next starts afresh.
void forgetInput(KeyDecoder &decoder);

// The most bytes the decoder holds between feeds: no sequence it waits for
// is longer, and a longer one is garbage and dropped. Each byte fed is looked
// at a bounded number of times, so the cost of any input is linear in its
// length.
inline constexpr std::size_t LONGEST_PENDING = 64;

// How long a lone ESC waits for a following byte.
inline constexpr int ESCAPE_TIMEOUT_MS = 25;

// A terminal sends a paste in one burst; once no byte has come for this long
// the paste is over, end marker or not. Long enough for a paste carried over
// a slow remote link in pieces, short beside the time anyone takes to press
// a key after it.
inline constexpr int PASTE_QUIET_MS = 200;

// The most keys one paste gives: more than any field or search holds, and
// few enough to act on at once. The rest of a longer paste is dropped.
inline constexpr std::size_t PASTE_MOST_KEYS = 1024;

} // namespace platform
