#pragma once
#include "directory/phone_number.h"
#include "converter/persons.h"
#include "directory/record.h"

#include <string>
#include <string_view>
#include <vector>

// vCard out, what phones and CardDAV servers take back: one card per person
// with a stable UID, one TEL per record.
namespace converter {

enum class VcardVersion { V3, V4 };

// Marks the cards this program wrote (and so may write again).
inline constexpr std::string_view ZAM_PRODID = "-//zam//zam-convert//EN";

// The person's card in UTF-8 with CR LF lines folded at 75 bytes. Each
// record's remark comes back exactly from X-ZAM-REMARK (one per TEL, in
// order), the initials from X-ZAM-INITIALS. With a home country a 4.0
// card's tel: URIs are directory::telUri's (global, or local with a
// phone-context), and a number that can be neither is a text value; without
// one a number of plain digits and separators is a tel: URI as written.
std::string personCard(const Person &person, VcardVersion version,
                       const directory::HomeCountry &home = {});

// A content line folded so no line passes 75 bytes and no UTF-8 character
// is split, with CR LF.
std::string foldedLine(const std::string &line);

// A text value with vCard's escapes.
std::string escapedValue(std::string_view text);

// The TEL line of a number, typed by the remark's kind; its tel: URI as
// personCard writes it.
std::string telephoneLine(const std::string &number, std::string_view kind, VcardVersion version,
                          const directory::HomeCountry &home = {});

// A number as the value of an existing TEL line: a tel: URI when the line
// holds one (and one can be made), else the text.
std::string telephoneValue(const std::string &number, bool asUri,
                           const directory::HomeCountry &home = {});

// The NOTE's value for the records' remarks that name no kind of telephone
// (escaped); empty when there are none.
std::string noteOfRecords(const std::vector<directory::RecordFields> &records);

// The cards of all the records' persons, one after the other.
std::string vcardText(const std::vector<directory::RecordFields> &records, VcardVersion version,
                      const directory::HomeCountry &home = {});

} // namespace converter
