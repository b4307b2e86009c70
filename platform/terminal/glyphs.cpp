/*
 * Translates code page 437 screen bytes into what a terminal is sent, and input code points back
 * into such bytes. Both directions rest on one constant table: output reads it through entry(),
 * which supplies the ASCII range the table leaves empty, while input handles ASCII itself, then
 * searches the table and a short list of look-alikes. What the terminal can draw is held in a
 * GlyphSet, built by glyphSetFor and read by glyphFor for each cell. The functions share no
 * mutable state, so the same arguments give the same result.
 */
#include "platform/terminal/glyphs.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace platform {
namespace {

// One CP437 byte: its Unicode glyph, the VT100 line-drawing name that draws
// it where the locale is not UTF-8 (0: none), and the ASCII look-alike used
// when the terminal lacks that line-drawing glyph or there is none.
struct Cp437Glyph {
  char32_t unicode;
  // A key into GlyphSet::lineDrawing, not the byte to send. Mind the full block at 0xDB: its name
  // is the character '0', which is not the 0 that means none.
  char lineDrawingName;
  char ascii;
};

// clang-format off
constexpr std::array<Cp437Glyph, 256> CP437 = {{
  // 0x00-0x1F: blank and the symbols the PC shows for control bytes.
  {U' ', 0, ' '},      {U'\u263A', 0, 'o'}, {U'\u263B', 0, 'o'}, {U'\u2665', 0, 'v'},
  {U'\u2666', '`', '*'}, {U'\u2663', 0, '*'}, {U'\u2660', 0, '*'}, {U'\u2022', '~', '*'},
  {U'\u25D8', 0, '#'}, {U'\u25CB', 0, 'o'}, {U'\u25D9', 0, '#'}, {U'\u2642', 0, 'o'},
  {U'\u2640', 0, 'o'}, {U'\u266A', 0, 'd'}, {U'\u266B', 0, 'd'}, {U'\u263C', 0, '*'},
  {U'\u25BA', 0, '>'}, {U'\u25C4', 0, '<'}, {U'\u2195', 0, '|'}, {U'\u203C', 0, '!'},
  {U'\u00B6', 0, 'P'}, {U'\u00A7', 0, 'S'}, {U'\u25AC', 0, '-'}, {U'\u21A8', 0, '|'},
  {U'\u2191', '-', '^'}, {U'\u2193', '.', 'v'}, {U'\u2192', '+', '>'}, {U'\u2190', ',', '<'},
  {U'\u221F', 0, 'L'}, {U'\u2194', 0, '-'}, {U'\u25B2', 0, '^'}, {U'\u25BC', 0, 'v'},
  // 0x20-0x7F: ASCII (filled in below), 0x7F the house.
  {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
  {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
  {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
  {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
  {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {},
  {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, {U'\u2302', 0, '^'},
  // 0x80-0x9F
  {U'\u00C7', 0, 'C'}, {U'\u00FC', 0, 'u'}, {U'\u00E9', 0, 'e'}, {U'\u00E2', 0, 'a'},
  {U'\u00E4', 0, 'a'}, {U'\u00E0', 0, 'a'}, {U'\u00E5', 0, 'a'}, {U'\u00E7', 0, 'c'},
  {U'\u00EA', 0, 'e'}, {U'\u00EB', 0, 'e'}, {U'\u00E8', 0, 'e'}, {U'\u00EF', 0, 'i'},
  {U'\u00EE', 0, 'i'}, {U'\u00EC', 0, 'i'}, {U'\u00C4', 0, 'A'}, {U'\u00C5', 0, 'A'},
  {U'\u00C9', 0, 'E'}, {U'\u00E6', 0, 'a'}, {U'\u00C6', 0, 'A'}, {U'\u00F4', 0, 'o'},
  {U'\u00F6', 0, 'o'}, {U'\u00F2', 0, 'o'}, {U'\u00FB', 0, 'u'}, {U'\u00F9', 0, 'u'},
  {U'\u00FF', 0, 'y'}, {U'\u00D6', 0, 'O'}, {U'\u00DC', 0, 'U'}, {U'\u00A2', 0, 'c'},
  {U'\u00A3', '}', 'L'}, {U'\u00A5', 0, 'Y'}, {U'\u20A7', 0, 'P'}, {U'\u0192', 0, 'f'},
  // 0xA0-0xAF
  {U'\u00E1', 0, 'a'}, {U'\u00ED', 0, 'i'}, {U'\u00F3', 0, 'o'}, {U'\u00FA', 0, 'u'},
  {U'\u00F1', 0, 'n'}, {U'\u00D1', 0, 'N'}, {U'\u00AA', 0, 'a'}, {U'\u00BA', 0, 'o'},
  {U'\u00BF', 0, '?'}, {U'\u2310', 0, '-'}, {U'\u00AC', 0, '-'}, {U'\u00BD', 0, '%'},
  {U'\u00BC', 0, '%'}, {U'\u00A1', 0, '!'}, {U'\u00AB', 0, '<'}, {U'\u00BB', 0, '>'},
  // 0xB0-0xBF: shades and box lines.
  {U'\u2591', 'a', '#'}, {U'\u2592', 'a', '#'}, {U'\u2593', 'a', '#'}, {U'\u2502', 'x', '|'},
  {U'\u2524', 'u', '+'}, {U'\u2561', 'u', '+'}, {U'\u2562', 'u', '+'}, {U'\u2556', 'k', '+'},
  {U'\u2555', 'k', '+'}, {U'\u2563', 'u', '+'}, {U'\u2551', 'x', '|'}, {U'\u2557', 'k', '+'},
  {U'\u255D', 'j', '+'}, {U'\u255C', 'j', '+'}, {U'\u255B', 'j', '+'}, {U'\u2510', 'k', '+'},
  // 0xC0-0xCF
  {U'\u2514', 'm', '+'}, {U'\u2534', 'v', '+'}, {U'\u252C', 'w', '+'}, {U'\u251C', 't', '+'},
  {U'\u2500', 'q', '-'}, {U'\u253C', 'n', '+'}, {U'\u255E', 't', '+'}, {U'\u255F', 't', '+'},
  {U'\u255A', 'm', '+'}, {U'\u2554', 'l', '+'}, {U'\u2569', 'v', '+'}, {U'\u2566', 'w', '+'},
  {U'\u2560', 't', '+'}, {U'\u2550', 'q', '='}, {U'\u256C', 'n', '+'}, {U'\u2567', 'v', '+'},
  // 0xD0-0xDF
  {U'\u2568', 'v', '+'}, {U'\u2564', 'w', '+'}, {U'\u2565', 'w', '+'}, {U'\u2559', 'm', '+'},
  {U'\u2558', 'm', '+'}, {U'\u2552', 'l', '+'}, {U'\u2553', 'l', '+'}, {U'\u256B', 'n', '+'},
  {U'\u256A', 'n', '+'}, {U'\u2518', 'j', '+'}, {U'\u250C', 'l', '+'}, {U'\u2588', '0', '#'},
  {U'\u2584', 0, '_'}, {U'\u258C', 0, '|'}, {U'\u2590', 0, '|'}, {U'\u2580', 0, '-'},
  // 0xE0-0xEF
  {U'\u03B1', 0, 'a'}, {U'\u00DF', 0, 'B'}, {U'\u0393', 0, 'G'}, {U'\u03C0', '{', 'p'},
  {U'\u03A3', 0, 'S'}, {U'\u03C3', 0, 's'}, {U'\u00B5', 0, 'u'}, {U'\u03C4', 0, 't'},
  {U'\u03A6', 0, 'F'}, {U'\u0398', 0, 'O'}, {U'\u03A9', 0, 'O'}, {U'\u03B4', 0, 'd'},
  {U'\u221E', 0, '8'}, {U'\u03C6', 0, 'f'}, {U'\u03B5', 0, 'e'}, {U'\u2229', 0, 'n'},
  // 0xF0-0xFF
  {U'\u2261', 0, '='}, {U'\u00B1', 'g', '+'}, {U'\u2265', 'z', '>'}, {U'\u2264', 'y', '<'},
  {U'\u2320', 0, '('}, {U'\u2321', 0, ')'}, {U'\u00F7', 0, '/'}, {U'\u2248', 0, '~'},
  {U'\u00B0', 'f', 'o'}, {U'\u2219', '~', '.'}, {U'\u00B7', '~', '.'}, {U'\u221A', 0, 'v'},
  {U'\u207F', 0, 'n'}, {U'\u00B2', 0, '2'}, {U'\u25A0', 0, '*'}, {U' ', 0, ' '},
}};
// clang-format on

Cp437Glyph entry(std::uint8_t ch) {
  // The table's slots for 0x20 to 0x7E are all zero, so reading them directly would yield NUL
  // characters. 0x7F is left out of the range because its slot is filled.
  if (ch >= 0x20 && ch < 0x7F)
    return Cp437Glyph{static_cast<char32_t>(ch), 0, static_cast<char>(ch)};
  return CP437[ch];
}

// Glyphs that input may also bring for a CP437 byte (look-alike code points).
struct Alias {
  char32_t unicode;
  std::uint8_t ch;
};
// Input only: 0xE1 is still written as U+00DF, though both U+00DF and U+03B2 are read as 0xE1.
constexpr Alias INPUT_ALIASES[] = {
    {U'\u03B2', 0xE1}, // beta for sharp s
    {U'\u03BC', 0xE6}, // Greek mu for micro sign
    {U'\u2211', 0xE4}, // n-ary sum for Sigma
    {U'\u2126', 0xEA}, // ohm sign for Omega
    {U'\u03D5', 0xED}, // phi symbol
    {U'\u2205', 0xED}, // empty set, drawn as phi
    {U'\u2208', 0xEE}, // element of, drawn as epsilon
    {U'\u00A0', 0xFF}, // no-break space
};

} // namespace

char32_t cp437ToUnicode(std::uint8_t ch) {
  return entry(ch).unicode;
}

// Gives nullopt for control codes, and also for the symbols the table lists under 0x00-0x1F and
// 0x7F: U+2192, for instance, is not turned into 0x1A.
std::optional<std::uint8_t> unicodeToCp437(char32_t cp) {
  if (cp >= 0x20 && cp < 0x7F)
    return static_cast<std::uint8_t>(cp);
  // Stops before 0xFF, whose glyph is a plain space: U+0020 has already been returned as 0x20, and
  // 0xFF is reached through the no-break space alias instead.
  for (int ch = 0x80; ch < 0xFF; ++ch)
    if (CP437[static_cast<std::size_t>(ch)].unicode == cp)
      return static_cast<std::uint8_t>(ch);
  for (const Alias &alias : INPUT_ALIASES)
    if (alias.unicode == cp)
      return alias.ch;
  return std::nullopt;
}

// The lead byte carries the top bits and each following byte six more. U+2500 takes the three-byte
// branch: 0xE0 | 2, 0x80 | 0x14, 0x80 | 0, giving E2 94 80. The table's glyphs all lie below
// U+10000, so a cell takes at most three bytes.
std::string utf8Encode(char32_t cp) {
  std::string out;
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
  return out;
}

GlyphSet glyphSetFor(bool utf8, const std::string &acsc) {
  GlyphSet set;
  set.utf8 = utf8;
  // The string is read as pairs, a glyph name and then the byte that draws it. Testing k + 1 drops
  // an unpaired last character and cannot wrap around on an empty string. If a name occurs twice,
  // the later pair wins.
  for (std::size_t k = 0; k + 1 < acsc.size(); k += 2) {
    auto name = static_cast<unsigned char>(acsc[k]);
    if (name < set.lineDrawing.size())
      set.lineDrawing[name] = acsc[k + 1];
  }
  return set;
}

// The flag tells the frame writer which character set must be active before the text is sent. Byte
// 0xC4 becomes E2 94 80 in UTF-8; otherwise the byte stored for 'q' with the flag true, or '-'
// with it false if none is stored.
CellGlyph glyphFor(std::uint8_t ch, const GlyphSet &set) {
  Cp437Glyph g = entry(ch);
  if (set.utf8)
    return CellGlyph{utf8Encode(g.unicode), false};
  if (g.lineDrawingName != 0) {
    char sent = set.lineDrawing[static_cast<unsigned char>(g.lineDrawingName)];
    if (sent != 0)
      return CellGlyph{std::string(1, sent), true};
  }
  return CellGlyph{std::string(1, g.ascii), false};
}

bool localeIsUtf8(const char *lcAll, const char *lcCtype, const char *lang) {
  const char *chosen = nullptr;
  // The first value that is set and not empty decides alone: with lcAll "C" and lang "en_US.UTF-8"
  // the answer is false.
  for (const char *value : {lcAll, lcCtype, lang})
    if (value != nullptr && *value != '\0') {
      chosen = value;
      break;
    }
  if (chosen == nullptr)
    return false;
  std::string lower;
  // The cast matters where char is signed: std::tolower is undefined for negative values other
  // than EOF.
  for (const char *p = chosen; *p != '\0'; ++p)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(*p)));
  return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

} // namespace platform
