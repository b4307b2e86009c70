/*
 * Checks the conversions between CP437 bytes, Unicode characters and what is sent to the terminal
 * for one cell. The first tests go from a byte to its character and back, as input needs. The
 * later ones build a GlyphSet with glyphSetFor, from a UTF-8 flag and an acsc string, and hand it
 * to glyphFor, which answers with UTF-8 text, a line-drawing character or an ASCII look-alike. The
 * last one covers the choice of UTF-8 by locale.
 */
#include "platform/terminal/glyphs.h"

#include <gtest/gtest.h>

namespace {

using namespace platform;

// An acsc string is read in pairs: the VT100 name of a glyph, then the character this terminal
// wants for it. Here both are the same, so "xx" sends the vertical line as x.
constexpr const char *VT100_ACSC = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

TEST(Glyphs, Cp437BytesHaveTheirUnicodeGlyphs) {
  const std::pair<std::uint8_t, char32_t> cases[] = {
      {0, U' '},        {1, U'\u263A'},   {7, U'\u2022'},   {13, U'\u266A'},  {24, U'\u2191'},
      {25, U'\u2193'},  {26, U'\u2192'},  {27, U'\u2190'},  {31, U'\u25BC'},  {'A', U'A'},
      {127, U'\u2302'}, {130, U'\u00E9'}, {174, U'\u00AB'}, {175, U'\u00BB'}, {179, U'\u2502'},
      {191, U'\u2510'}, {192, U'\u2514'}, {196, U'\u2500'}, {205, U'\u2550'}, {217, U'\u2518'},
      {218, U'\u250C'}, {219, U'\u2588'}, {225, U'\u00DF'}, {249, U'\u2219'}, {250, U'\u00B7'},
      {254, U'\u25A0'}, {255, U' '},
  };
  for (auto [ch, cp] : cases)
    EXPECT_EQ(cp437ToUnicode(ch), cp) << int(ch);
}

TEST(Glyphs, EveryPrintableByteRoundTrips) {
  for (int ch = 32; ch < 255; ++ch) {
    if (ch == 127)
      continue;
    auto back = unicodeToCp437(cp437ToUnicode(static_cast<std::uint8_t>(ch)));
    // Stops here on an empty result, since the next line dereferences it.
    ASSERT_TRUE(back.has_value()) << ch;
    EXPECT_EQ(*back, ch);
  }
}

TEST(Glyphs, ControlSymbolsAreNotTypedInput) {
  EXPECT_FALSE(unicodeToCp437(U'\u263A').has_value()); // would be Ctrl+A
  EXPECT_FALSE(unicodeToCp437(U'\u25D9').has_value()); // would be Ctrl+Enter
  EXPECT_FALSE(unicodeToCp437(U'\u20AC').has_value()); // no euro in CP437
}

TEST(Glyphs, Utf8Encoding) {
  EXPECT_EQ(glyphFor(179, glyphSetFor(true, "")).text, "\xe2\x94\x82");
  EXPECT_EQ(glyphFor(130, glyphSetFor(true, "")).text, "\xc3\xa9");
  EXPECT_EQ(glyphFor('a', glyphSetFor(true, "")).text, "a");
  // Called directly because glyphFor takes a CP437 byte, and no such byte leads to a four-byte
  // character.
  EXPECT_EQ(utf8Encode(U'\U0001F600'), "\xf0\x9f\x98\x80");
}

TEST(Glyphs, OutsideUtf8BoxesUseTheLineDrawingSet) {
  GlyphSet set = glyphSetFor(false, VT100_ACSC);
  const std::pair<std::uint8_t, char> lines[] = {
      {179, 'x'}, {186, 'x'}, {196, 'q'}, {205, 'q'}, {218, 'l'}, {201, 'l'}, {191, 'k'},
      {192, 'm'}, {217, 'j'}, {195, 't'}, {180, 'u'}, {194, 'w'}, {193, 'v'}, {197, 'n'},
  };
  // Double lines share the names of single ones: 186 and 179 both give x, 205 and 196 both give q.
  for (auto [ch, name] : lines) {
    CellGlyph g = glyphFor(ch, set);
    EXPECT_TRUE(g.lineDrawing) << int(ch);
    EXPECT_EQ(g.text, std::string(1, name)) << int(ch);
  }
}

TEST(Glyphs, OutsideUtf8OtherGlyphsAreAsciiLookAlikes) {
  GlyphSet set = glyphSetFor(false, VT100_ACSC);
  const std::pair<std::uint8_t, const char *> cases[] = {
      {130, "e"}, {154, "U"}, {174, "<"}, {175, ">"}, {254, "*"},
      {0, " "},   {255, " "}, {24, "^"},  {'z', "z"},
  };
  for (auto [ch, text] : cases) {
    CellGlyph g = glyphFor(ch, set);
    EXPECT_FALSE(g.lineDrawing) << int(ch);
    EXPECT_EQ(g.text, text) << int(ch);
  }
  // A terminal whose set lacks a line draws it in ASCII.
  GlyphSet bare = glyphSetFor(false, "");
  EXPECT_EQ(glyphFor(179, bare).text, "|");
  EXPECT_EQ(glyphFor(218, bare).text, "+");
  EXPECT_FALSE(glyphFor(218, bare).lineDrawing);
  // The Linux console has arrows in its set.
  GlyphSet linux = glyphSetFor(false, "++,,--..00``aaffgg");
  // The pair "--" names the up arrow, so byte 24 becomes a line-drawing "-" here, where VT100_ACSC
  // has no such pair and yields "^".
  EXPECT_EQ(glyphFor(24, linux).text, "-");
  EXPECT_TRUE(glyphFor(24, linux).lineDrawing);
}

TEST(Glyphs, LocaleNamesUtf8) {
  EXPECT_TRUE(localeIsUtf8(nullptr, nullptr, "en_US.UTF-8"));
  EXPECT_TRUE(localeIsUtf8(nullptr, nullptr, "C.utf8"));
  EXPECT_FALSE(localeIsUtf8(nullptr, nullptr, "de_DE.ISO-8859-1"));
  EXPECT_FALSE(localeIsUtf8(nullptr, nullptr, nullptr));
  EXPECT_FALSE(localeIsUtf8("C", nullptr, "en_US.UTF-8")) << "LC_ALL wins";
  EXPECT_TRUE(localeIsUtf8("", "en_GB.UTF-8", "C")) << "empty LC_ALL does not count";
}

} // namespace
