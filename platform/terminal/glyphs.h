#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The PC's code page 437 on a terminal: each byte has its Unicode glyph;
// where the locale is not UTF-8, box lines come from the terminal's
// line-drawing set and everything else from plain ASCII look-alikes.
namespace platform {

// The Unicode glyph of a CP437 byte; 0 and 255 are blanks (U+0020).
char32_t cp437ToUnicode(std::uint8_t ch);

// The CP437 byte showing the same glyph, for typed input. Only printable
// bytes (32-126, 128-255) are given: the symbols of 1-31 and 127 would read
// as control keys (Enter, Backspace...).
std::optional<std::uint8_t> unicodeToCp437(char32_t cp);

// UTF-8 of one code point.
std::string utf8Encode(char32_t cp);

// How glyphs reach this terminal. `lineDrawing[name]` is the byte to send in
// the line-drawing set for the VT100 name (terminfo acsc); 0 where the
// terminal has none.
struct GlyphSet {
  bool utf8 = true;
  std::array<char, 128> lineDrawing{};
};

// Builds the line-drawing table from a terminfo acsc string (pairs of VT100
// name and terminal byte).
GlyphSet glyphSetFor(bool utf8, const std::string &acsc);

struct CellGlyph {
  std::string text;         // bytes to write for one cell
  bool lineDrawing = false; // must be sent inside the line-drawing set
};

CellGlyph glyphFor(std::uint8_t ch, const GlyphSet &set);

// True when LC_ALL, else LC_CTYPE, else LANG (the first one set and
// non-empty) names UTF-8.
bool localeIsUtf8(const char *lcAll, const char *lcCtype, const char *lang);

} // namespace platform
