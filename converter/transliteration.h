#pragma once
#include <string>
#include <string_view>

// Text in scripts CP437 cannot hold (Cyrillic, Greek, Han, Kana, Arabic,
// Hebrew, Thai, ...) written in Latin letters through ICU, so that a name
// stays a name a user can read and find by its first letter. Latin text
// (with its accents) is left for the CP437 fold.
namespace converter {

// Whether the text holds a letter of a script other than Latin.
bool hasOtherScript(std::string_view utf8);

// The text with every run of another script's letters in plain ASCII Latin
// letters ("Петров" gives "Petrov"); the rest as it was. A run of a script
// without capitals begins with one ("王" gives "Wang"), and the blanks ICU
// sets between syllables are left out ("小明" gives "Xiaoming"). Text ICU
// cannot write in Latin stays as it was.
std::string inLatinLetters(std::string_view utf8);

// One character as ASCII by ICU's Latin-ASCII rules ("ǎ" gives "a"); empty
// when it has no such form.
std::string asciiFormOf(std::string_view utf8Character);

} // namespace converter
