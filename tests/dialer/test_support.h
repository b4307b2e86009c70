#pragma once
#include "config_record/config_record.h"
#include "dialer/dialer_state.h"
#include "platform/memory/memory_host.h"
#include "platform/host.h"
#include "tests/support/directory_record.h"
#include "tests/support/screen_cells.h"
#include "tests/support/temp_dir.h"

#include <string>

using test_support::screenAttr;
using test_support::screenText;
using test_support::TempDir;

// A dialer on the default colours with files in `dir`.
inline dialer::Dialer makeDialer(const std::string &dir) {
  dialer::Dialer d;
  d.config = config::newConfigRecord(true);
  d.programDir = dir;
  d.directoryName = "ZAM.DIR";
  d.directoryPath = dir + "ZAM.DIR";
  d.logPath = dir + "ZAM.LOG";
  return d;
}

// The dialer tests' name for a directory record.
inline constexpr auto entry = [](const auto &...fields) {
  return test_support::directoryRecord(fields...);
};

// The book the caller ID tests ring into: ten records, John Doe the ninth,
// so the window has to move to show him.
inline constexpr int JOHN_SLOT = 4 + 8;
inline void storeCallerBook(dialer::DirectoryBuffer &dir) {
  dialer::clearDirectory(dir);
  dir.records.count = 10;
  for (int i = 0; i < 10; ++i)
    dialer::storeRecord(dir, 4 + i,
                        entry("R", "Name " + std::to_string(i), "555-01" + std::to_string(10 + i)));
  dialer::storeRecord(dir, JOHN_SLOT, entry("JD", "Doe John", "1-212-555-0147"));
}
