#pragma once
#include "console/keyboard.h"

// The keys as the dialer names them: the toolkit's codes and names.
namespace dialer {

using console::KeyCode;
namespace key = console::key;

} // namespace dialer
