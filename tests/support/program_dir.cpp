// Private installs of built programs.
#include "tests/support/program_dir.h"

namespace test_support {

ProgramDir::ProgramDir(const std::vector<std::filesystem::path> &programs,
                       const std::string &prefix)
    : TempDir(prefix) {
  // copy_file throws when a source is missing or two programs share a file name. The base is
  // complete by then, so its destructor still removes the directory.
  for (const auto &program : programs)
    std::filesystem::copy_file(program, path / program.filename());
}

std::string ProgramDir::exe(const std::string &name) const {
  return file(name);
}

} // namespace test_support
