#pragma once
#include "converter/record_rules.h"

#include <string>
#include <vector>

// CSV out: Initials,Name,Remark,Number, quoted where a field needs it.
namespace converter {

// The header and one row per record (fields in CP437), in UTF-8 with CR LF.
std::string csvText(const std::vector<RecordFields> &records);

} // namespace converter
