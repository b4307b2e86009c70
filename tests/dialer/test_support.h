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
