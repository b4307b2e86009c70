/*
 * Decodes text one UTF-8 sequence at a time and writes out what a terminal could act on as visible
 * escapes. At each position shownSafely takes the length and code point from utf8SequenceAt. A
 * length of 0 escapes a single byte and decoding resumes at the next one, so a bad byte does not
 * swallow valid text after it.
 */
#include "base/shown_safely.h"

namespace console {
namespace {

// Marks that reorder the text shown around them (LRM, RLM, ALM, the
// embeddings, overrides and isolates).
bool isBidiControl(std::uint32_t cp) {
  return cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
         (cp >= 0x2066 && cp <= 0x2069);
}

} // namespace

std::size_t utf8SequenceAt(std::string_view text, std::size_t i, std::uint32_t &cp) {
  auto b = static_cast<unsigned char>(text[i]);
  std::size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
  // Refusing a sequence that would run past the end keeps the loop below inside text.
  if (len == 0 || i + len > text.size())
    return 0;
  cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
  for (std::size_t k = 1; k < len; ++k) {
    auto c = static_cast<unsigned char>(text[i + k]);
    if ((c >> 6) != 2)
      return 0;
    cp = (cp << 6) | (c & 0x3Fu);
  }
  static constexpr std::uint32_t SMALLEST[5] = {0, 0, 0x80, 0x800, 0x10000};
  // The smallest value for each length catches overlong forms: C0 AF decodes to 0x2F, below 0x80.
  if (cp < SMALLEST[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
    return 0;
  return len;
}

std::string shownSafely(std::string_view text) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    std::size_t len = utf8SequenceAt(text, i, cp);
    if (len == 0 || cp < 0x20 || cp == 0x7F) {
      auto b = static_cast<unsigned char>(text[i]);
      out += "\\x";
      out += DIGITS[b >> 4];
      out += DIGITS[b & 0xF];
      ++i;
      continue;
    }
    // These code points are all below 0x10000, so four digits hold them.
    if ((cp >= 0x80 && cp <= 0x9F) || isBidiControl(cp)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4)
        out += DIGITS[(cp >> shift) & 0xF];
    } else {
      out.append(text.substr(i, len));
    }
    i += len;
  }
  return out;
}

} // namespace console
