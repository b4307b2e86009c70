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

// The cards of all the records' persons, one after the other.
std::string vcardText(const std::vector<directory::RecordFields> &records, VcardVersion version,
                      const directory::HomeCountry &home = {});

} // namespace converter
