#include "converter/transliteration.h"

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/uscript.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <memory>

namespace converter {
namespace {

// Created once: ICU builds a transliterator from its rules, which takes a
// while; nullptr when ICU's data is missing (the text then stays as it is).
icu::Transliterator *transliterator(const char *id) {
  UErrorCode error = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> made(
      icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(id), UTRANS_FORWARD, error));
  return U_SUCCESS(error) ? made.release() : nullptr;
}

icu::Transliterator *toLatin() {
  static icu::Transliterator *const instance = transliterator("Any-Latin; Latin-ASCII");
  return instance;
}

icu::Transliterator *latinToAscii() {
  static icu::Transliterator *const instance = transliterator("Latin-ASCII");
  return instance;
}

enum class Belongs { Neutral, Latin, Other, Previous };

// Which side of the runs a character stands on: a letter of Latin or of
// another script, a combining mark that goes with the letter before it, or
// a neutral character (blank, digit, punctuation) that ends a run. A mark
// used only by some scripts (the Kana length mark) goes with them.
Belongs belongsTo(UChar32 c) {
  UErrorCode error = U_ZERO_ERROR;
  UScriptCode script = uscript_getScript(c, &error);
  if (U_FAILURE(error))
    return Belongs::Neutral;
  if (script == USCRIPT_LATIN)
    return Belongs::Latin;
  if (script == USCRIPT_INHERITED)
    return Belongs::Previous;
  if (script != USCRIPT_COMMON && script != USCRIPT_UNKNOWN)
    return Belongs::Other;
  UScriptCode used[8];
  int count = uscript_getScriptExtensions(c, used, 8, &error);
  if (U_FAILURE(error) || count == 0)
    return Belongs::Neutral;
  for (int i = 0; i < count; ++i)
    if (used[i] == USCRIPT_COMMON || used[i] == USCRIPT_INHERITED || used[i] == USCRIPT_LATIN)
      return Belongs::Neutral;
  return Belongs::Other;
}

// One run of another script in Latin letters.
std::string runInLatin(const icu::UnicodeString &run, bool hasCapitals) {
  icu::UnicodeString text = run;
  if (icu::Transliterator *t = toLatin())
    t->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  std::erase(out, ' ');
  if (!hasCapitals && !out.empty() && out[0] >= 'a' && out[0] <= 'z')
    out[0] = static_cast<char>(out[0] - 'a' + 'A');
  return out;
}

} // namespace

bool hasOtherScript(std::string_view utf8) {
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(utf8.size());
  while (i < length) {
    if (static_cast<unsigned char>(utf8[static_cast<std::size_t>(i)]) < 0x80) {
      ++i;
      continue;
    }
    UChar32 c = 0;
    U8_NEXT(utf8.data(), i, length, c);
    if (c >= 0 && belongsTo(c) == Belongs::Other)
      return true;
  }
  return false;
}

std::string inLatinLetters(std::string_view utf8) {
  std::string out;
  icu::UnicodeString run;
  bool runHasCapitals = false;
  bool inRun = false;
  auto endRun = [&] {
    if (!run.isEmpty())
      out += runInLatin(run, runHasCapitals);
    run.remove();
    runHasCapitals = false;
    inRun = false;
  };
  std::int32_t i = 0;
  const auto length = static_cast<std::int32_t>(utf8.size());
  while (i < length) {
    std::int32_t start = i;
    UChar32 c = 0;
    U8_NEXT(utf8.data(), i, length, c);
    Belongs side = c < 0 ? Belongs::Neutral : belongsTo(c);
    if (side == Belongs::Previous)
      side = inRun ? Belongs::Other : Belongs::Neutral;
    if (side != Belongs::Other) {
      endRun();
      out.append(utf8.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(i - start)));
      continue;
    }
    inRun = true;
    run.append(c);
    runHasCapitals = runHasCapitals || u_hasBinaryProperty(c, UCHAR_CASED);
  }
  endRun();
  return out;
}

std::string asciiFormOf(std::string_view utf8Character) {
  icu::Transliterator *t = latinToAscii();
  if (t == nullptr)
    return {};
  icu::UnicodeString text = icu::UnicodeString::fromUTF8(
      icu::StringPiece(utf8Character.data(), static_cast<std::int32_t>(utf8Character.size())));
  t->transliterate(text);
  std::string out;
  text.toUTF8String(out);
  for (char c : out)
    if (static_cast<unsigned char>(c) >= 0x80 || static_cast<unsigned char>(c) < 0x20)
      return {};
  return out;
}

} // namespace converter
