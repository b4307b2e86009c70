/*
 * Converts text between UTF-8, CP437 and named character sets through iconv, with ICU and small
 * tables for what iconv cannot do. toCp437 has letters of another script rewritten by
 * inLatinLetters, then goes character by character: iconv first, then fallbackFor, then
 * asciiFormOf, and last "?". The two CP437 descriptors are opened on first use and shared by later
 * calls, so convert resets its descriptor before it starts. asUtf8 passes valid UTF-8 through and
 * otherwise tries Windows-1252.
 */
#include "converter/text_encoding.h"

#include "base/shown_safely.h"
#include "converter/transliteration.h"

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdint>
#include <iconv.h>
#include <vector>

namespace converter {
namespace {

// iconv_open reports failure with (iconv_t)-1, not with null.
const iconv_t NO_ICONV = reinterpret_cast<iconv_t>(static_cast<std::intptr_t>(-1));

// An iconv descriptor that closes itself.
struct Converter {
  iconv_t cd = NO_ICONV;
  Converter(const char *to, const char *from) : cd(iconv_open(to, from)) {}
  Converter(const Converter &) = delete;
  Converter &operator=(const Converter &) = delete;
  ~Converter() {
    if (cd != NO_ICONV)
      iconv_close(cd);
  }
  bool usable() const { return cd != NO_ICONV; }

  // The whole input converted; false on an invalid or unconvertible sequence.
  bool convert(std::string_view in, std::string &out) const {
    out.clear();
    if (!usable())
      return false;
    // Back to the initial state: a shared descriptor may still carry state from an earlier call
    // that stopped at an error.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    auto *inPtr = const_cast<char *>(in.data());
    std::size_t inLeft = in.size();
    // A first guess at the size, not a limit: 10 bytes in give room for 56, and a longer result
    // takes further rounds of the loop.
    std::vector<char> buffer(in.size() * 4 + 16);
    while (true) {
      char *outPtr = buffer.data();
      std::size_t outLeft = buffer.size();
      std::size_t r = iconv(cd, inLeft ? &inPtr : nullptr, &inLeft, &outPtr, &outLeft);
      out.append(buffer.data(), buffer.size() - outLeft);
      if (r != static_cast<std::size_t>(-1))
        break;
      // E2BIG means only that the buffer was full; its bytes are already in `out`, so go round
      // again. After any other error `out` keeps the part converted so far, so callers must go by
      // the return value.
      if (errno != E2BIG)
        return false;
    }
    char *outPtr = buffer.data();
    std::size_t outLeft = buffer.size();
    iconv(cd, nullptr, nullptr, &outPtr, &outLeft);
    out.append(buffer.data(), buffer.size() - outLeft);
    return true;
  }
};

// Module state: the descriptors, opened once.
const Converter &toCp437Converter() {
  static const Converter c("CP437//TRANSLIT", "UTF-8");
  return c;
}
const Converter &fromCp437Converter() {
  static const Converter c("UTF-8", "CP437");
  return c;
}

// Base letters of U+00C0-U+017F for when the C library's transliteration
// gives up (it does in the "C" locale, where "ł" becomes "?").
constexpr std::string_view LATIN_BASE_LETTERS =
    "AAAAAAACEEEEIIIIDNOOOOOxOUUUUYTsaaaaaaaceeeeiiiidnooooo/ouuuuyty"
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiJjJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTtUuUuUuUuUuUuWwYyYZzZzZzs";
// One letter for each code point, 0x180 - 0xC0 = 192 of them, so the code point gives the index:
// "ł", U+0142, is at 0x142 - 0xC0 = 130, an "l".
static_assert(LATIN_BASE_LETTERS.size() == 0x180 - 0xC0);

std::string_view fallbackFor(std::uint32_t cp) {
  if (cp >= 0xC0 && cp < 0x180)
    return LATIN_BASE_LETTERS.substr(cp - 0xC0, 1);
  switch (cp) {
  case 0x2018:
  case 0x2019:
  case 0x201A:
    return "'";
  case 0x201C:
  case 0x201D:
  case 0x201E:
    return "\"";
  case 0x2013:
  case 0x2014:
    return "-";
  case 0x2026:
    return "...";
  case 0x20AC:
    return "EUR";
  case 0x00A0:
    return " ";
  default:
    return {};
  }
}

} // namespace

std::string shortened(std::string_view utf8, std::size_t maxBytes) {
  if (utf8.size() <= maxBytes)
    return std::string(utf8);
  std::size_t cut = maxBytes;
  // A byte 10xxxxxx continues a character, so step back to its first byte: with maxBytes 200 and a
  // two-byte character at 199 and 200, cut becomes 199. The "..." comes on top of maxBytes.
  while (cut > 0 && (static_cast<unsigned char>(utf8[cut]) & 0xC0) == 0x80)
    --cut;
  return std::string(utf8.substr(0, cut)) + "...";
}

void prepareTransliteration() {
  // The C library transliterates by the locale's tables; "C" has almost none.
  if (!std::setlocale(LC_CTYPE, "C.UTF-8"))
    std::setlocale(LC_CTYPE, "");
}

Cp437Text toCp437(std::string_view utf8) {
  Cp437Text result;
  std::string latin;
  bool plain = std::all_of(utf8.begin(), utf8.end(),
                           [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (!plain && isValidUtf8(utf8) && hasOtherScript(utf8)) {
    // `utf8` is a view, so the rewritten text has to live in `latin`, outside this block, until
    // the loop is done.
    latin = inLatinLetters(utf8);
    utf8 = latin;
    result.transliterated = true;
  }
  std::string one;
  for (std::size_t i = 0; i < utf8.size();) {
    std::uint32_t cp = 0;
    std::size_t len = console::utf8SequenceAt(utf8, i, cp);
    if (len == 0) {
      result.text += '?';
      result.lossy = true;
      ++i;
      continue;
    }
    if (cp < 0x80) {
      result.text += static_cast<char>(cp);
      i += len;
      continue;
    }
    // One character at a time, so that a failure costs that character alone. A "?" back from iconv
    // counts as a failure too: a real "?" is ASCII and was taken above.
    bool converted = toCp437Converter().convert(utf8.substr(i, len), one);
    if (!converted || one.empty() || one == "?") {
      one = fallbackFor(cp);
      if (one.empty())
        one = asciiFormOf(utf8.substr(i, len));
      if (one.empty()) {
        one = "?";
        result.lossy = true;
      }
    }
    result.text += one;
    i += len;
  }
  return result;
}

std::string fromCp437(std::string_view cp437) {
  std::string out;
  if (!fromCp437Converter().convert(cp437, out)) {
    // CP437 maps every byte; only a missing iconv module lands here.
    out.clear();
    for (char c : cp437)
      out += static_cast<unsigned char>(c) < 0x80 ? c : '?';
  }
  return out;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    std::uint32_t cp = 0;
    std::size_t len = console::utf8SequenceAt(text, i, cp);
    if (len == 0)
      return false;
    i += len;
  }
  return true;
}

Decoded decodeCharset(std::string_view bytes, const std::string &charset) {
  // Opened for this call and closed on return, since the set can differ from call to call.
  Converter c("UTF-8", charset.c_str());
  Decoded d;
  d.ok = c.convert(bytes, d.text);
  return d;
}

AsUtf8 asUtf8(std::string_view bytes) {
  if (isValidUtf8(bytes))
    return {std::string(bytes), false};
  Decoded d = decodeCharset(bytes, "WINDOWS-1252");
  if (d.ok)
    return {d.text, true};
  // Bytes Windows-1252 leaves undefined: keep what is valid, mark the rest.
  std::string out;
  for (std::size_t i = 0; i < bytes.size();) {
    std::uint32_t cp = 0;
    std::size_t len = console::utf8SequenceAt(bytes, i, cp);
    if (len == 0) {
      out += '?';
      ++i;
    } else {
      out.append(bytes.substr(i, len));
      i += len;
    }
  }
  return {out, true};
}

} // namespace converter
