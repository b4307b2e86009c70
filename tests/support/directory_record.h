#pragma once
// Directory records as the dialer's files hold them.
#include <string>

namespace test_support {

// Initials, the name from column 7, the number right-aligned to column 74.
std::string directoryRecord(const std::string &initials, const std::string &name,
                            const std::string &number = "555-0100");

} // namespace test_support
