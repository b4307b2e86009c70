#pragma once
#include "converter/contact.h"
#include "directory/phone_number.h"

#include <string>
#include <string_view>
#include <vector>

// The rules that turn a contact into directory records: one record per
// telephone number, in the columns zamn shows and dials.
namespace converter {

// A 74-character record in CP437.
struct BuiltRecords {
  std::vector<std::string> records;
  // For each record, the index of the contact's phone it was made of.
  std::vector<std::size_t> phoneOf;
  // One line per record cut or number left out, naming it and why.
  std::vector<std::string> reports;
};

// Numbers are read in `home` (none: only "+CC..." numbers are) for their
// extensions and national forms.
BuiltRecords buildRecords(const Contact &contact, const directory::HomeCountry &home = {});

// The number as it must stand in columns 61-74: no blanks ever, no "(0)"
// trunk prefix after a country code; dots, slashes and parentheses dropped
// too when it is still too long, then hyphens; empty when even that does not
// fit (the record is then left out).
std::string fitNumber(std::string_view number);

// The number a record holds of an address book's number: fitNumber of it,
// with vanity letters as keypad digits (with a home country), and an extension (directory's
// splitExtension) after a comma, the pause a modem dials before it ("2125550147,123"),
// where that fits; written in the national form for a number of the home
// country where only that makes it fit; else the number without it. Empty
// when even that does not fit. `notes` says what was changed or left off.
struct RecordNumber {
  std::string number;
  std::vector<std::string> notes;
};
RecordNumber recordNumber(std::string_view number, const directory::HomeCountry &home);

// What the modem dials of a number (digits, letters in capitals, + * # and
// the dial modifiers), the punctuation and "(0)" trunk prefix left out: two
// numbers are the same when these are.
std::string dialCharacters(std::string_view number);

// What two numbers share when they are the same number: directory's
// numberKey in the home country, else (it does not parse, or no home)
// dialCharacters.
std::string sameNumberKey(std::string_view number, const directory::HomeCountry &home);

// "Family, Given" from the structured name, else the formatted name, else
// the organisation (UTF-8).
std::string directoryName(const Contact &c);

// Capitals of the given and family names' words, at most 6 (UTF-8 in, CP437
// out); only words that begin with a character CP437 has count, and when none
// does, the organisation's words do; else blank.
std::string initialsOf(const Contact &c);

} // namespace converter
