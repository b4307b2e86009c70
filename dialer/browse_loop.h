#pragma once
#include "dialer/dialer_keys.h"
#include "dialer/dialer_state.h"

#include <optional>

namespace dialer {

// The first slot to show after a movement key, or nothing for other keys.
std::optional<int> firstSlotAfterMove(KeyCode key, int windowNext, int endSlot);

// The slot of the first record whose name starts with the letter (upper-cased
// first), or nothing.
std::optional<int> letterJumpSlot(const DirectoryBuffer &dir, KeyCode letter);

// Reads and acts on keys until Esc answered Y, or F10.
void browseLoop(Dialer &d);

} // namespace dialer
