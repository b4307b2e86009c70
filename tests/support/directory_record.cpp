// Directory records for tests.
#include "tests/support/directory_record.h"

namespace test_support {

std::string directoryRecord(const std::string &initials, const std::string &name,
                            const std::string &number) {
  std::string record = initials;
  // Resizing cuts as well as pads, so initials beyond six characters are lost.
  record.resize(6, ' ');
  record += name;
  // The default "555-0100" has 8 characters, so the text is cut or padded to 66 and the number
  // fills columns 67 to 74. The number must not exceed 74 characters.
  record.resize(74 - number.size(), ' ');
  return record + number;
}

std::string paddedRecord(const std::string &text) {
  std::string record = text.substr(0, 74);
  record.resize(74, ' ');
  return record;
}

std::string recordLine(const std::string &text) {
  return paddedRecord(text) + "\r\n";
}

std::string numberedRecordLines(int count) {
  std::string bytes;
  for (int i = 0; i < count; ++i)
    bytes += recordLine("line " + std::to_string(i));
  return bytes;
}

} // namespace test_support
