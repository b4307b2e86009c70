#pragma once
// The keys that do the same in every mode that reads them (browsing and both
// steps of a search): F5 case sensitivity, F6 the call log.
#include "dialer/dialer_keys.h"
#include "dialer/dialer_state.h"

namespace dialer {

// Acts on F5 or F6 and says so; any other key is left to the mode.
bool takeEveryModeKey(Dialer &d, KeyCode k);

} // namespace dialer
