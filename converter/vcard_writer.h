#pragma once
#include "converter/record_rules.h"

#include <string>
#include <vector>

// vCard 3.0 out, what phones import: one card per directory record.
namespace converter {

// The cards for the records (fields in CP437), in UTF-8 with CR LF lines
// folded at 75 bytes.
std::string vcardText(const std::vector<RecordFields> &records);

} // namespace converter
