#pragma once
#include "config_record/config_record.h"
#include "dialer/dialer_state.h"
#include "platform/memory/memory_host.h"
#include "platform/host.h"

#include <filesystem>
#include <string>
#include <unistd.h>

struct TempDir {
  std::filesystem::path path;
  TempDir() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zamdial.XXXXXX").string();
    path = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
  std::string dir() const { return path.string() + "/"; }
  std::string file(const std::string &name) const { return (path / name).string(); }
};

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

// A record with a name at column 7 and a number ending in column 74.
inline std::string entry(const std::string &initials, const std::string &name,
                         const std::string &number = "555-0100") {
  std::string e = initials;
  e.resize(6, ' ');
  e += name;
  e.resize(74 - number.size(), ' ');
  e += number;
  return e;
}

inline std::string screenText(int row, int col, int width) {
  std::string text;
  for (int c = col; c < col + width; ++c)
    text += static_cast<char>(platform::cellChar(platform::readCell(row, c)));
  return text;
}

inline int screenAttr(int row, int col) {
  return platform::cellAttr(platform::readCell(row, col));
}
