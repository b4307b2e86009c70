#pragma once
#include <string>
#include <string_view>

// Text between the address books' UTF-8 and the directory's CP437.
namespace converter {

struct Cp437Text {
  std::string text;
  // Some character has no CP437 form, not even a near one: it became "?".
  bool lossy = false;
  // Letters of another script were written in Latin letters.
  bool transliterated = false;
};

// UTF-8 to CP437: letters of scripts other than Latin in Latin letters first
// ("Петров" becomes "Petrov", never CP437's Greek-looking symbols), then the
// nearest CP437 letters for the Latin ones it lacks ("ł" becomes "l").
// What has no form even so, and invalid UTF-8 bytes, become "?" (lossy).
Cp437Text toCp437(std::string_view utf8);

// CP437 bytes back to UTF-8.
std::string fromCp437(std::string_view cp437);

bool isValidUtf8(std::string_view text);

// Text in the named character set as UTF-8; nothing when iconv does not know
// the set or the bytes are not valid in it.
struct Decoded {
  std::string text;
  bool ok = false;
};
Decoded decodeCharset(std::string_view bytes, const std::string &charset);

// Valid UTF-8 as it is; anything else read as Windows-1252, what older
// spreadsheet and mail exports write (`guessed` set then).
struct AsUtf8 {
  std::string text;
  bool guessed = false;
};
AsUtf8 asUtf8(std::string_view bytes);

// A text from the input as a message quotes it: at most `maxBytes`, cut at
// a character and marked "..." when longer (a 64 KB name is no line to read).
inline constexpr std::size_t QUOTED_TEXT_BYTES = 200;
std::string shortened(std::string_view utf8, std::size_t maxBytes = QUOTED_TEXT_BYTES);

// Makes the C library's transliteration work whatever the user's locale.
void prepareTransliteration();

} // namespace converter
