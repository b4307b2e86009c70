#pragma once
#include <string>
#include <string_view>
#include <vector>

// Every control sequence the terminal backend writes, by name. Strings that
// come from terminfo (smacs, rmacs, enacs, smkx, rmkx) stay terminfo's; the
// ones here are what the terminals we know understand.
namespace platform::escape {

// Cursor moves. The relative ones leave a count of 1 out (the terminal's
// default): every byte counts in a frame.

// CUP: line and column, both written.
std::string cursorTo(int line, int column);
// CUP with the column left to its default of 1.
std::string cursorToLineStart(int line);
// CUU: n lines up.
std::string cursorUp(int n);
// CUD: n lines down.
std::string cursorDown(int n);
// CUF: n columns right.
std::string cursorRight(int n);
// CUB: n columns left.
std::string cursorLeft(int n);
// BS: one column left.
constexpr std::string_view backspace() {
  return "\b";
}
// CR: to column 1 of the same line.
constexpr std::string_view carriageReturn() {
  return "\r";
}
// CR LF: to column 1 of the next line.
constexpr std::string_view nextLineStart() {
  return "\r\n";
}
// LF n times: down n lines; on the last line each one scrolls the text up.
std::string lineFeeds(int n);

// Scrolling a band of lines. DECSTBM sets the region (and homes the cursor);
// lines scroll inside it only.
std::string scrollRegion(int top, int bottom);
// DECSTBM without parameters: the whole screen again.
constexpr std::string_view scrollRegionReset() {
  return "\x1b[r";
}
// SU / SD: the region's text n lines up / down, the cursor staying put.
std::string scrollUp(int n);
std::string scrollDown(int n);
// RI: up one line; on the region's top line the text scrolls down.
constexpr std::string_view reverseIndex() {
  return "\x1bM";
}

// Clearing: ED 0, from the cursor to the end of the screen.
constexpr std::string_view clearBelow() {
  return "\x1b[J";
}
// ECH: n cells from the cursor erased; the cursor stays.
std::string eraseChars(int n);
// EL 0: from the cursor to the end of its line; the cursor stays.
constexpr std::string_view clearLineRight() {
  return "\x1b[K";
}

// Renditions (SGR). Parameters are collected, then sent as one sequence.
using SgrParams = std::vector<int>;
// CSI p1;p2;... m
std::string sgr(const SgrParams &params);
// SGR 0 on its own: every rendition and colour back to the default.
constexpr std::string_view resetRendition() {
  return "\x1b[0m";
}
// SGR 0: reset, to start a list that sets the renditions wanted.
void addReset(SgrParams &params);
// SGR 1: bold.
void addBold(SgrParams &params);
// SGR 4: underline.
void addUnderline(SgrParams &params);
// SGR 5: blink.
void addBlink(SgrParams &params);
// SGR 7: reverse video.
void addReverse(SgrParams &params);
// SGR 30-37: one of the 8 ANSI colours as foreground.
void addForeground(SgrParams &params, int ansiColour);
// SGR 90-97: one of the 8 bright ANSI colours as foreground (16 colours).
void addBrightForeground(SgrParams &params, int ansiColour);
// SGR 40-47: one of the 8 ANSI colours as background.
void addBackground(SgrParams &params, int ansiColour);
// SGR 38;5;n: an entry of the 256-colour palette as foreground.
void addForeground256(SgrParams &params, int index);
// SGR 48;5;n: an entry of the 256-colour palette as background.
void addBackground256(SgrParams &params, int index);
// SGR 38;2;r;g;b: a 24-bit colour as foreground.
void addForegroundRgb(SgrParams &params, int red, int green, int blue);
// SGR 48;2;r;g;b: a 24-bit colour as background.
void addBackgroundRgb(SgrParams &params, int red, int green, int blue);

// Cursor shape and visibility. DECSCUSR shapes: the terminal's own default,
// blinking block (insert mode), blinking underline (overwrite mode).
inline constexpr int SHAPE_DEFAULT = 0;
inline constexpr int SHAPE_BLOCK = 1;
inline constexpr int SHAPE_UNDERLINE = 3;
// DECSCUSR: CSI n SP q.
std::string cursorShape(int shape);
// DECTCEM on: cursor shown.
constexpr std::string_view showCursor() {
  return "\x1b[?25h";
}
// DECTCEM off: cursor hidden.
constexpr std::string_view hideCursor() {
  return "\x1b[?25l";
}
// DECAWM off: writing the last column does not wrap (nor scroll).
constexpr std::string_view autoWrapOff() {
  return "\x1b[?7l";
}
// DECAWM on: the terminal's usual wrap at the last column.
constexpr std::string_view autoWrapOn() {
  return "\x1b[?7h";
}

// Character sets, the built-in values where terminfo has none.
// G0 designated as the DEC line-drawing set (smacs of VT100-likes).
constexpr std::string_view lineDrawingInG0() {
  return "\x1b(0";
}
// G0 designated as ASCII (rmacs of VT100-likes).
constexpr std::string_view asciiInG0() {
  return "\x1b(B";
}
// G1 designated as the DEC line-drawing set (enacs of the Linux console).
constexpr std::string_view lineDrawingInG1() {
  return "\x1b)0";
}
// SO: shift to G1 (smacs of the Linux console).
constexpr std::string_view shiftOut() {
  return "\x0e";
}
// SI: shift back to G0 (rmacs of the Linux console).
constexpr std::string_view shiftIn() {
  return "\x0f";
}
// CAN: ends any sequence the terminal is in the middle of.
constexpr std::string_view cancelSequence() {
  return "\x18";
}

// Keyboard modes.
// Kitty keyboard protocol: push these flags onto the terminal's stack.
std::string kittyKeysPush(int flags);
// Kitty keyboard protocol: pop what we pushed.
constexpr std::string_view kittyKeysPop() {
  return "\x1b[<u";
}
// Kitty keyboard protocol: ask for the flags in force (no reply: no protocol).
constexpr std::string_view kittyKeysQuery() {
  return "\x1b[?u";
}
// xterm modifyOtherKeys level 1: Ctrl+Enter and the like get sequences.
constexpr std::string_view modifyOtherKeysOn() {
  return "\x1b[>4;1m";
}
// xterm modifyOtherKeys back to the terminal's default.
constexpr std::string_view modifyOtherKeysOff() {
  return "\x1b[>4m";
}
// DECSET 2004: pasted text comes bracketed, so it is never taken as keys.
constexpr std::string_view bracketedPasteOn() {
  return "\x1b[?2004h";
}
// DECRST 2004: pasted text as the terminal sends it by default.
constexpr std::string_view bracketedPasteOff() {
  return "\x1b[?2004l";
}
// DECSET 1036: Meta sends ESC before the key.
constexpr std::string_view metaSendsEscapeOn() {
  return "\x1b[?1036h";
}
// DECRST 1036: Meta as the terminal sends it by default.
constexpr std::string_view metaSendsEscapeOff() {
  return "\x1b[?1036l";
}
// XTSAVE 1036: keep the terminal's own Meta setting to give back.
constexpr std::string_view metaSendsEscapeSave() {
  return "\x1b[?1036s";
}
// XTRESTORE 1036: the Meta setting kept by XTSAVE.
constexpr std::string_view metaSendsEscapeRestore() {
  return "\x1b[?1036r";
}
// DECKPAM with DECCKM, for terminals without smkx in terminfo: the keypad
// sends its own sequences (keypad Enter is ESC O M, not CR or LF).
constexpr std::string_view keypadApplicationOn() {
  return "\x1b[?1h\x1b=";
}
// DECKPNM with DECCKM reset (rmkx of xterm-likes).
constexpr std::string_view keypadApplicationOff() {
  return "\x1b[?1l\x1b>";
}

// Questions to the terminal; the replies arrive as input.
// CPR request (DSR 6): where the cursor is.
constexpr std::string_view cursorPositionRequest() {
  return "\x1b[6n";
}
// DA1: primary device attributes; every terminal answers, in order.
constexpr std::string_view deviceAttributesRequest() {
  return "\x1b[c";
}
// DECRQSS for DECSCUSR: the cursor shape in force.
constexpr std::string_view cursorShapeRequest() {
  return "\x1bP$q q\x1b\\";
}

// XTVERSION: the terminal's name and version (DCS > | text ST), where known.
constexpr std::string_view terminalVersionRequest() {
  return "\x1b[>0q";
}

// Sound.
// BEL.
constexpr std::string_view bell() {
  return "\a";
}
// Linux console: pitch of the bell in hertz.
std::string linuxBellPitch(int hertz);
// Linux console: length of the bell in milliseconds.
std::string linuxBellLength(long long milliseconds);
// Linux console: bell pitch and length back to the console's defaults.
constexpr std::string_view linuxBellDefaults() {
  return "\x1b[10]\x1b[11]";
}

} // namespace platform::escape
