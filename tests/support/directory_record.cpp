// Directory records for tests.
#include "tests/support/directory_record.h"

namespace test_support {

std::string directoryRecord(const std::string &initials, const std::string &name,
                            const std::string &number) {
  std::string record = initials;
  record.resize(6, ' ');
  record += name;
  record.resize(74 - number.size(), ' ');
  return record + number;
}

} // namespace test_support
