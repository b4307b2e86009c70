#pragma once
// A private copy of the built dialer in a directory of its own, since its
// files (ZAM.CNF, *.DIR, ZAM.LOG, COM1) live beside the executable.
#include "tests/support/program_dir.h"

#include <string>

#ifndef ZAMN_PATH
#error "ZAMN_PATH must name the built dialer"
#endif

struct DialerInstall : test_support::ProgramDir {
  DialerInstall() : ProgramDir({ZAMN_PATH}) {}
  std::string exe() const { return ProgramDir::exe("zamn"); }
};
