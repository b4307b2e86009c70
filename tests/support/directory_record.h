#pragma once
// Directory records as the dialer's files hold them.
#include <string>

namespace test_support {

// Initials, the name from column 7, the number right-aligned to column 74.
std::string directoryRecord(const std::string &initials, const std::string &name,
                            const std::string &number = "555-0100");

// The text cut or padded with blanks to a record's 74 characters.
std::string paddedRecord(const std::string &text);

// A file's line: the padded record and CR LF.
std::string recordLine(const std::string &text);

// `count` such lines, "line 0", "line 1", ...
std::string numberedRecordLines(int count);

} // namespace test_support
