#pragma once
// A private copy of the built configuration program (and the dialer, when it
// is built in too) in a directory of their own: ZAM.CNF lives beside them.
#include "tests/support/program_dir.h"

#include <filesystem>
#include <string>
#include <vector>

#ifndef ZAMC_PATH
#error "ZAMC_PATH must name the built configuration program"
#endif

struct ConfiguratorInstall : test_support::ProgramDir {
  explicit ConfiguratorInstall(std::vector<std::filesystem::path> others = {})
      : ProgramDir(withZamc(std::move(others))) {}
  std::string exe() const { return ProgramDir::exe("zamc"); }

private:
  static std::vector<std::filesystem::path> withZamc(std::vector<std::filesystem::path> others) {
    others.insert(others.begin(), ZAMC_PATH);
    return others;
  }
};
