#pragma once
#include "directory/directory.h"

#include <optional>
#include <string>
#include <string_view>

// The number engine: telephone numbers read in the home country's numbering
// plan (libphonenumber), for caller ID, dialling and writing numbers. Every
// trunk prefix, international prefix and country rule comes from the
// library; nothing here knows one country from another.
//
// A number is read whole, or, when that gives no possible number, from after
// each comma in turn (an access code and a pause written in front:
// "9,030 1234567"). A comma followed by digits at the end is the extension
// ("2125550147,123"), as are "x123", "ext. 123" and ";ext=123". A number that
// cannot be read so (too few digits, letters that are no vanity number,
// characters outside ASCII) "does not parse": each function says what it
// does with one.
//
// Without a home country (HomeCountry::region empty) nothing is read: every
// function does what the dialer did before it had one.
namespace directory {

struct HomeCountry {
  std::string region; // ISO 3166 two capitals as libphonenumber knows them ("DE"); empty: none
};

// The home country from what the host tells: `zamCountry` (ZAM_COUNTRY) when
// it names a country the library knows, in either case; else the locale's
// country calling code (LC_TELEPHONE's int_prefix, "49") as the library's
// main country for it; else none.
HomeCountry homeCountryOf(std::string_view zamCountry, std::string_view localeCallingCode);

// "+49" for DE; empty without a home country.
std::string callingCodeOf(const HomeCountry &home);

// Whether two numbers are the same number. With a home country: both parse
// and have the same country code and national significant number (an
// Italian leading 0 included), and the same extension where both have one;
// where either does not parse, the same digits. Without one: numberMatch's
// digit rule (number_match.h).
bool sameNumber(std::string_view a, std::string_view b, const HomeCountry &home);

// The record (0-based) whose number (entryNumber) is the same number as
// `number`: the first, with a home country; without one, the best match of
// the digit rule (number_match.h).
std::optional<int> recordForNumber(const Directory &dir, std::string_view number,
                                   const HomeCountry &home);

// The number as the home line dials it, when it is written in international
// form ("+CC..."): the national form when CC is the home's, else the home's
// international prefix, CC and the number; the library's groups joined by
// "-" ("030-1234567", "00-44-20-7946-0958"), or without separators where
// that is longer than the 14 characters of the number column, an extension
// after a comma. Any other number, one that does not parse, and every
// number without a home country: as it is.
std::string dialForm(std::string_view number, const HomeCountry &home);

// The E.164 form ("+49301234567") of a number that parses in the home
// country (the extension left off); empty when it does not, and without one.
std::string e164Form(std::string_view number, const HomeCountry &home);

// One text for each number as sameNumber sees it, extension included, so a
// set of them finds duplicates: "+49301234567" and "+12125550147;ext=123";
// empty when the number does not parse or there is no home country.
std::string numberKey(std::string_view number, const HomeCountry &home);

// False only where two numbers surely are different numbers in any home
// country, found without parsing: both are written with digits and
// separators alone (no letter, no extension mark) and their last four digits
// differ, or one is and its last four digits are nowhere in the other, which
// has fewer than three letters (so none of its digits is a vanity letter's).
// A quick test before sameNumber or numberKey where many are compared.
bool maybeSameNumber(std::string_view a, std::string_view b);

// A vCard 4.0 tel: URI (RFC 3966) of a number: global ("tel:+49-30-1234567")
// where the number is international or parses in the home country, else
// local with the home's calling code as its context
// ("tel:0147;phone-context=+1"); nothing where neither can be made (the
// card then writes the number as text).
std::optional<std::string> telUri(std::string_view number, const HomeCountry &home);

// An extension and the number written before it.
struct NumberAndExtension {
  std::string number;    // as written, before the word that marks the extension
  std::string extension; // its digits; empty when there is none
  // With an extension, the national form of a number of the home country
  // ("030 1234567"); empty for any other, and without a home country.
  std::string national;
};
// The extension of a number that parses in the home country, or without one
// in international form; else the number whole with no extension.
NumberAndExtension splitExtension(std::string_view number, const HomeCountry &home);

// Whether a number may have an extension, found without parsing: it holds a
// letter ("x", "ext.", or a vanity number's) or one of , ; # ~. Without one
// it has none.
bool mayHaveExtension(std::string_view number);

// Whether a number is written with vanity letters ("1-800-FLOWERS"): three
// or more letters that stand for keypad digits, not an extension marker.
bool hasVanityLetters(std::string_view number);

// The letters of a vanity number as the keypad's digits ("1-800-3569377").
std::string withKeypadDigits(std::string_view number);

} // namespace directory
