#pragma once
#include <string>
#include <vector>

namespace dialer {

// The whole run of the dialer, from the command tail to the orderly stop.
// Returns the process exit status.
int runDialer(const std::vector<std::string> &args);

} // namespace dialer
