#pragma once
#include "dialer/dialer_state.h"

namespace dialer {

// F1: the key summary over the list window until a key is pressed. The key is
// not acted on; the browse loop puts rows 15-25 back as they were.
void showHelpPanel(Dialer &d);

} // namespace dialer
