#pragma once
#include <cstdint>

namespace platform {

// A key as the programs see it: the character code 1-255, or the negated PC
// scan code for keys that give no character.
using KeyCode = std::int16_t;

namespace key {
inline constexpr KeyCode BACKSPACE = 8;
inline constexpr KeyCode TAB = 9;
inline constexpr KeyCode CTRL_ENTER = 10;
inline constexpr KeyCode ENTER = 13;
inline constexpr KeyCode ESC = 27;
inline constexpr KeyCode SPACE = 32;
inline constexpr KeyCode ALT_R = -19;
inline constexpr KeyCode ALT_C = -46;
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
inline constexpr KeyCode RIGHT = -77;
inline constexpr KeyCode END = -79;
inline constexpr KeyCode DOWN = -80;
inline constexpr KeyCode PGDN = -81;
inline constexpr KeyCode INS = -82;
inline constexpr KeyCode DEL = -83;
inline constexpr KeyCode CTRL_END = -117;
inline constexpr KeyCode CTRL_HOME = -119;
} // namespace key

} // namespace platform
