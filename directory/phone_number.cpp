#include "directory/phone_number.h"

#include "base/text.h"
#include "directory/number_match.h"
#include "directory/record.h"

#include <phonenumbers/phonenumber.pb.h>
#include <phonenumbers/phonenumberutil.h>

#include <algorithm>

namespace directory {
namespace {

namespace pn = i18n::phonenumbers;

// The library's name for "no region": only "+CC..." numbers parse in it.
const std::string NO_REGION = "ZZ";

const pn::PhoneNumberUtil &util() {
  return *pn::PhoneNumberUtil::GetInstance();
}

// The library reads UTF-8; a record is CP437, whose upper half it would
// take for broken UTF-8.
bool isPlainAscii(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) {
    auto b = static_cast<unsigned char>(c);
    return b >= ' ' && b < 0x7F;
  });
}

std::optional<pn::PhoneNumber> possibleNumberOf(std::string_view text, const std::string &region) {
  pn::PhoneNumber n;
  if (util().Parse(std::string(text), region, &n) != pn::PhoneNumberUtil::NO_PARSING_ERROR)
    return std::nullopt;
  if (!util().IsPossibleNumber(n))
    return std::nullopt;
  return n;
}

// Whole, else from after each comma (an access code and its pause).
std::optional<pn::PhoneNumber> parsedNumber(std::string_view number, const std::string &region) {
  if (region.empty() || !isPlainAscii(number))
    return std::nullopt;
  for (std::size_t from = 0;;) {
    if (auto n = possibleNumberOf(number.substr(from), region))
      return n;
    std::size_t comma = number.find(',', from);
    if (comma == std::string_view::npos)
      return std::nullopt;
    from = comma + 1;
  }
}

std::string e164Of(pn::PhoneNumber n) {
  n.clear_extension();
  std::string out;
  util().Format(n, pn::PhoneNumberUtil::E164, &out);
  return out;
}

bool sameParsed(const pn::PhoneNumber &a, const pn::PhoneNumber &b) {
  if (!a.extension().empty() && !b.extension().empty() && a.extension() != b.extension())
    return false;
  return e164Of(a) == e164Of(b);
}

int homeCallingCode(const HomeCountry &home) {
  return util().GetCountryCodeForRegion(home.region);
}

// The library's grouping with one "-" between groups: parentheses, blanks
// and its other separators all become one hyphen.
std::string hyphenGroups(std::string_view formatted) {
  std::string out;
  bool gap = false;
  for (char c : formatted) {
    bool kept = (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#';
    if (!kept) {
      gap = !out.empty();
      continue;
    }
    if (gap)
      out += '-';
    gap = false;
    out += c;
  }
  return out;
}

std::string extensionText(const pn::PhoneNumber &n) {
  return n.extension().empty() ? std::string() : "," + n.extension();
}

// A number as compared: parsed in the home country, or only its digits.
struct ReadNumber {
  std::optional<pn::PhoneNumber> parsed;
  std::string digits;
};

ReadNumber readNumber(std::string_view number, const HomeCountry &home) {
  return ReadNumber{parsedNumber(number, home.region), numberDigits(number)};
}

bool sameRead(const ReadNumber &a, const ReadNumber &b) {
  if (a.parsed && b.parsed)
    return sameParsed(*a.parsed, *b.parsed);
  return !a.digits.empty() && a.digits == b.digits;
}

bool hasLetter(std::string_view text) {
  return std::any_of(text.begin(), text.end(),
                     [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); });
}


constexpr std::size_t TAIL_DIGITS = 4;

std::string lastDigits(std::string_view text) {
  std::string digits = numberDigits(text);
  return digits.substr(digits.size() - std::min(digits.size(), TAIL_DIGITS));
}

// The last digits of a parsed number, which every notation of it writes (a
// trunk prefix, an international prefix and a country code only go in
// front, an extension after): a record without them, and without letters
// that a vanity number would turn into digits, is not that number, and need
// not be parsed. Empty when the received number does not itself show them.
std::string lastDigitsOf(const ReadNumber &received) {
  if (!received.parsed)
    return {};
  std::string nsn;
  util().GetNationalSignificantNumber(*received.parsed, &nsn);
  std::string tail = nsn.substr(nsn.size() - std::min(nsn.size(), TAIL_DIGITS));
  return received.digits.find(tail) == std::string::npos ? std::string() : tail;
}

} // namespace

bool mayHaveExtension(std::string_view text) {
  return hasLetter(text) || text.find_first_of(",;#~") != std::string_view::npos;
}

HomeCountry homeCountryOf(std::string_view zamCountry, std::string_view localeCallingCode) {
  std::string region = console::upperCase(console::trimBoth(zamCountry));
  if (region.size() == 2 && isPlainAscii(region) && util().GetCountryCodeForRegion(region) != 0)
    return HomeCountry{region};
  std::string code = console::trimBoth(localeCallingCode);
  if (code.empty() || code.size() > 3 || !std::all_of(code.begin(), code.end(), [](char c) {
        return c >= '0' && c <= '9';
      }))
    return {};
  util().GetRegionCodeForCountryCode(std::stoi(code), &region);
  // "ZZ" for a code of no country, "001" for the non-geographic ones.
  if (region.size() != 2 || region == NO_REGION)
    return {};
  return HomeCountry{region};
}

std::string callingCodeOf(const HomeCountry &home) {
  return home.region.empty() ? std::string() : "+" + std::to_string(homeCallingCode(home));
}

bool sameNumber(std::string_view a, std::string_view b, const HomeCountry &home) {
  if (home.region.empty())
    return numberMatch(a, b) > 0;
  return sameRead(readNumber(a, home), readNumber(b, home));
}

std::optional<int> recordForNumber(const Directory &dir, std::string_view number,
                                   const HomeCountry &home) {
  if (home.region.empty())
    return recordForNumber(dir, number);
  const ReadNumber received = readNumber(number, home);
  const std::string tail = lastDigitsOf(received);
  for (int index = 0; index < dir.count; ++index) {
    std::string stored = entryNumber(recordAt(dir, index));
    std::string digits = numberDigits(stored);
    // A caller that does not parse is only ever the same digits.
    if (!received.parsed) {
      if (!digits.empty() && digits == received.digits)
        return index;
      continue;
    }
    if (!tail.empty() && digits.find(tail) == std::string::npos && !hasLetter(stored))
      continue;
    if (sameRead(ReadNumber{parsedNumber(stored, home.region), std::move(digits)}, received))
      return index;
  }
  return std::nullopt;
}

std::string dialForm(std::string_view number, const HomeCountry &home) {
  std::string written = console::trimBoth(number);
  if (!written.starts_with('+'))
    return std::string(number);
  auto parsed = parsedNumber(written, home.region);
  if (!parsed)
    return std::string(number);
  pn::PhoneNumber main = *parsed;
  main.clear_extension();
  std::string formatted;
  util().FormatOutOfCountryCallingNumber(main, home.region, &formatted);
  std::string dialled = hyphenGroups(formatted);
  std::string extension = extensionText(*parsed);
  if (dialled.size() + extension.size() > static_cast<std::size_t>(NUMBER_WIDTH))
    std::erase(dialled, '-');
  return dialled + extension;
}

std::string e164Form(std::string_view number, const HomeCountry &home) {
  auto parsed = parsedNumber(number, home.region);
  return parsed ? e164Of(*parsed) : std::string();
}

std::string numberKey(std::string_view number, const HomeCountry &home) {
  auto parsed = parsedNumber(number, home.region);
  if (!parsed)
    return {};
  return e164Of(*parsed) + (parsed->extension().empty() ? "" : ";ext=" + parsed->extension());
}

bool maybeSameNumber(std::string_view a, std::string_view b) {
  bool aMay = mayHaveExtension(a), bMay = mayHaveExtension(b);
  if (!aMay && !bMay)
    return lastDigits(a) == lastDigits(b);
  if (aMay && bMay)
    return true;
  // One may have an extension: all its number's digits are among its own
  // unless letters stand for some, and a vanity number has three or more.
  std::string_view marked = aMay ? a : b, plain = aMay ? b : a;
  auto letters = std::count_if(marked.begin(), marked.end(), [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  });
  return letters >= 3 || numberDigits(marked).find(lastDigits(plain)) != std::string::npos;
}

std::optional<std::string> telUri(std::string_view number, const HomeCountry &home) {
  auto parsed = parsedNumber(number, home.region.empty() ? NO_REGION : home.region);
  if (parsed) {
    std::string uri;
    util().Format(*parsed, pn::PhoneNumberUtil::RFC3966, &uri);
    return uri;
  }
  if (home.region.empty())
    return std::nullopt;
  // RFC 3966's local number: digits, * and #, and its visual separators.
  bool local = !number.empty() && std::all_of(number.begin(), number.end(), [](char c) {
    return (c >= '0' && c <= '9') || c == '*' || c == '#' || c == '-' || c == '.' || c == '(' ||
           c == ')';
  });
  if (!local || numberDigits(number).empty())
    return std::nullopt;
  return "tel:" + std::string(number) + ";phone-context=" + callingCodeOf(home);
}

NumberAndExtension splitExtension(std::string_view number, const HomeCountry &home) {
  NumberAndExtension whole{std::string(number), {}, {}};
  // Without a home country only "+CC..." can be read.
  if (!mayHaveExtension(number) ||
      (home.region.empty() && !console::trimBoth(number).starts_with('+')))
    return whole;
  auto parsed = parsedNumber(number, home.region.empty() ? NO_REGION : home.region);
  if (!parsed || parsed->extension().empty())
    return whole;
  const std::string extension = parsed->extension();
  // The extension's digits end the text, after the word that marks them
  // ("x", "ext.", ";ext=", ","); the number is what stands before that word.
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  const std::string text = console::trimRight(number);
  if (text.size() <= extension.size() || !text.ends_with(extension) ||
      isDigit(text[text.size() - extension.size() - 1]))
    return whole;
  std::size_t at = text.size() - extension.size();
  while (at > 0 && text[at - 1] == ' ')
    --at;
  while (at > 0 && text[at - 1] != ' ' && !isDigit(text[at - 1]))
    --at;
  std::string main = console::trimRight(text.substr(0, at));
  if (main.empty())
    return whole;
  std::string national;
  if (!home.region.empty() && static_cast<int>(parsed->country_code()) == homeCallingCode(home)) {
    parsed->clear_extension();
    util().Format(*parsed, pn::PhoneNumberUtil::NATIONAL, &national);
  }
  return NumberAndExtension{main, extension, national};
}

bool hasVanityLetters(std::string_view number) {
  return hasLetter(number) && isPlainAscii(number) && util().IsAlphaNumber(std::string(number));
}

std::string withKeypadDigits(std::string_view number) {
  std::string converted(number);
  util().ConvertAlphaCharactersInNumber(&converted);
  return converted;
}

} // namespace directory
