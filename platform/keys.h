#pragma once
#include <cstdint>

namespace platform {

// A key as the programs see it: the character code 1-255, or the negated PC
// scan code for keys that give no character.
using KeyCode = std::int16_t;

// Every code the terminal's key decoder can give, by name. Keys with a
// character are that character (Ctrl+A is 1, and so on); these are the ones
// the programs name.
namespace key {
// Characters.
inline constexpr KeyCode BACKSPACE = 8;
inline constexpr KeyCode TAB = 9;
inline constexpr KeyCode CTRL_ENTER = 10;
inline constexpr KeyCode ENTER = 13;
inline constexpr KeyCode ESC = 27;
inline constexpr KeyCode SPACE = 32;
inline constexpr KeyCode CTRL_BACKSPACE = 127;

// Scan codes of the keys and chords that give no character.
inline constexpr KeyCode ALT_ESC = -1;
inline constexpr KeyCode CTRL_2 = -3; // NUL: Ctrl+2, Ctrl+@, Ctrl+Space
inline constexpr KeyCode ALT_BACKSPACE = -14;
inline constexpr KeyCode SHIFT_TAB = -15;
inline constexpr KeyCode ALT_Q = -16;
inline constexpr KeyCode ALT_W = -17;
inline constexpr KeyCode ALT_E = -18;
inline constexpr KeyCode ALT_R = -19;
inline constexpr KeyCode ALT_T = -20;
inline constexpr KeyCode ALT_Y = -21;
inline constexpr KeyCode ALT_U = -22;
inline constexpr KeyCode ALT_I = -23;
inline constexpr KeyCode ALT_O = -24;
inline constexpr KeyCode ALT_P = -25;
inline constexpr KeyCode ALT_LEFT_BRACKET = -26;
inline constexpr KeyCode ALT_RIGHT_BRACKET = -27;
inline constexpr KeyCode ALT_ENTER = -28;
inline constexpr KeyCode ALT_A = -30;
inline constexpr KeyCode ALT_S = -31;
inline constexpr KeyCode ALT_D = -32;
inline constexpr KeyCode ALT_F = -33;
inline constexpr KeyCode ALT_G = -34;
inline constexpr KeyCode ALT_H = -35;
inline constexpr KeyCode ALT_J = -36;
inline constexpr KeyCode ALT_K = -37;
inline constexpr KeyCode ALT_L = -38;
inline constexpr KeyCode ALT_SEMICOLON = -39;
inline constexpr KeyCode ALT_QUOTE = -40;
inline constexpr KeyCode ALT_BACKQUOTE = -41;
inline constexpr KeyCode ALT_BACKSLASH = -43;
inline constexpr KeyCode ALT_Z = -44;
inline constexpr KeyCode ALT_X = -45;
inline constexpr KeyCode ALT_C = -46;
inline constexpr KeyCode ALT_V = -47;
inline constexpr KeyCode ALT_B = -48;
inline constexpr KeyCode ALT_N = -49;
inline constexpr KeyCode ALT_M = -50;
inline constexpr KeyCode ALT_COMMA = -51;
inline constexpr KeyCode ALT_PERIOD = -52;
inline constexpr KeyCode ALT_SLASH = -53;
inline constexpr KeyCode F1 = -59;
inline constexpr KeyCode F2 = -60;
inline constexpr KeyCode F3 = -61;
inline constexpr KeyCode F4 = -62;
inline constexpr KeyCode F5 = -63;
inline constexpr KeyCode F6 = -64;
inline constexpr KeyCode F7 = -65;
inline constexpr KeyCode F8 = -66;
inline constexpr KeyCode F9 = -67;
inline constexpr KeyCode F10 = -68;
inline constexpr KeyCode HOME = -71;
inline constexpr KeyCode UP = -72;
inline constexpr KeyCode PGUP = -73;
inline constexpr KeyCode LEFT = -75;
inline constexpr KeyCode CENTER = -76; // keypad 5 with Num Lock off
inline constexpr KeyCode RIGHT = -77;
inline constexpr KeyCode END = -79;
inline constexpr KeyCode DOWN = -80;
inline constexpr KeyCode PGDN = -81;
inline constexpr KeyCode INS = -82;
inline constexpr KeyCode DEL = -83;
inline constexpr KeyCode SHIFT_F1 = -84;
inline constexpr KeyCode SHIFT_F2 = -85;
inline constexpr KeyCode SHIFT_F3 = -86;
inline constexpr KeyCode SHIFT_F4 = -87;
inline constexpr KeyCode SHIFT_F5 = -88;
inline constexpr KeyCode SHIFT_F6 = -89;
inline constexpr KeyCode SHIFT_F7 = -90;
inline constexpr KeyCode SHIFT_F8 = -91;
inline constexpr KeyCode SHIFT_F9 = -92;
inline constexpr KeyCode SHIFT_F10 = -93;
inline constexpr KeyCode CTRL_F1 = -94;
inline constexpr KeyCode CTRL_F2 = -95;
inline constexpr KeyCode CTRL_F3 = -96;
inline constexpr KeyCode CTRL_F4 = -97;
inline constexpr KeyCode CTRL_F5 = -98;
inline constexpr KeyCode CTRL_F6 = -99;
inline constexpr KeyCode CTRL_F7 = -100;
inline constexpr KeyCode CTRL_F8 = -101;
inline constexpr KeyCode CTRL_F9 = -102;
inline constexpr KeyCode CTRL_F10 = -103;
inline constexpr KeyCode ALT_F1 = -104;
inline constexpr KeyCode ALT_F2 = -105;
inline constexpr KeyCode ALT_F3 = -106;
inline constexpr KeyCode ALT_F4 = -107;
inline constexpr KeyCode ALT_F5 = -108;
inline constexpr KeyCode ALT_F6 = -109;
inline constexpr KeyCode ALT_F7 = -110;
inline constexpr KeyCode ALT_F8 = -111;
inline constexpr KeyCode ALT_F9 = -112;
inline constexpr KeyCode ALT_F10 = -113;
inline constexpr KeyCode CTRL_LEFT = -115;
inline constexpr KeyCode CTRL_RIGHT = -116;
inline constexpr KeyCode CTRL_END = -117;
inline constexpr KeyCode CTRL_PGDN = -118;
inline constexpr KeyCode CTRL_HOME = -119;
inline constexpr KeyCode ALT_1 = -120;
inline constexpr KeyCode ALT_2 = -121;
inline constexpr KeyCode ALT_3 = -122;
inline constexpr KeyCode ALT_4 = -123;
inline constexpr KeyCode ALT_5 = -124;
inline constexpr KeyCode ALT_6 = -125;
inline constexpr KeyCode ALT_7 = -126;
inline constexpr KeyCode ALT_8 = -127;
inline constexpr KeyCode ALT_9 = -128;
inline constexpr KeyCode ALT_0 = -129;
inline constexpr KeyCode ALT_MINUS = -130;
inline constexpr KeyCode ALT_EQUALS = -131;
inline constexpr KeyCode CTRL_PGUP = -132;
inline constexpr KeyCode F11 = -133;
inline constexpr KeyCode F12 = -134;
inline constexpr KeyCode SHIFT_F11 = -135;
inline constexpr KeyCode SHIFT_F12 = -136;
inline constexpr KeyCode CTRL_F11 = -137;
inline constexpr KeyCode CTRL_F12 = -138;
inline constexpr KeyCode ALT_F11 = -139;
inline constexpr KeyCode ALT_F12 = -140;
inline constexpr KeyCode CTRL_UP = -141;
inline constexpr KeyCode CTRL_CENTER = -143;
inline constexpr KeyCode CTRL_DOWN = -145;
inline constexpr KeyCode CTRL_INS = -146;
inline constexpr KeyCode CTRL_DEL = -147;
inline constexpr KeyCode CTRL_TAB = -148;
inline constexpr KeyCode ALT_HOME = -151;
inline constexpr KeyCode ALT_UP = -152;
inline constexpr KeyCode ALT_PGUP = -153;
inline constexpr KeyCode ALT_LEFT = -155;
inline constexpr KeyCode ALT_RIGHT = -157;
inline constexpr KeyCode ALT_END = -159;
inline constexpr KeyCode ALT_DOWN = -160;
inline constexpr KeyCode ALT_PGDN = -161;
inline constexpr KeyCode ALT_INS = -162;
inline constexpr KeyCode ALT_DEL = -163;
inline constexpr KeyCode ALT_TAB = -165;

// Not a key: the terminal has gone (closed window, dropped line). Outside
// every PC code, so no key loop mistakes it for a key; the keyboard gives it
// on every read from then on.
inline constexpr KeyCode HANGUP = -256;

// A character was typed that CP437 has no byte for. Also outside every PC
// code: an input field refuses it with the error beep, every other key loop
// takes it as a key it does not know.
inline constexpr KeyCode UNTYPABLE = -257;
} // namespace key

} // namespace platform
