#pragma once
#include "dialer/dialer_state.h"

#include <string>

namespace dialer {

// Makes the named file the open directory: the save question for the one
// being left, then a fresh buffer loaded from disk (the same file again is
// read anew), its name on the status row, the first record current. When the
// terminal goes away during the question, nothing is switched.
void switchDirectory(Dialer &d, const std::string &name, const std::string &path);

} // namespace dialer
