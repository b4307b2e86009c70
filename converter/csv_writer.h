#pragma once
#include "directory/record.h"

#include <string>
#include <vector>

// CSV out, quoted where a field needs it: our own four columns, one row per
// record, or Google Contacts' layout, one row per person.
namespace converter {

enum class CsvLayout { Zam, Google };

// The header and the rows (fields in CP437), in UTF-8 with CR LF.
std::string csvText(const std::vector<directory::RecordFields> &records, CsvLayout layout);

} // namespace converter
