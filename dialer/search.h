#pragma once
#include "dialer/dialer_state.h"

namespace dialer {

// F5: searches switch between case-sensitive and not (in memory only).
void toggleCaseSensitivity(Dialer &d);

} // namespace dialer
