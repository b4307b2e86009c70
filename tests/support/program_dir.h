#pragma once
// Built programs copied into a directory of their own: their files (ZAM.CNF,
// *.DIR, ZAM.LOG, COM1) live beside the executable, so every test gets a
// private install.
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <string>
#include <vector>

namespace test_support {

struct ProgramDir : TempDir {
  // Copies each program in under its own file name.
  explicit ProgramDir(const std::vector<std::filesystem::path> &programs,
                      const std::string &prefix = "zamrun");
  // The installed copy of the program with this file name.
  std::string exe(const std::string &name) const;
};

} // namespace test_support
