#pragma once
#include "platform/keys.h"
#include <cstdint>
#include <optional>

namespace platform {

// Drops every key that has already arrived (including bytes not yet decoded).
void discardPendingKeys();

// Reads what has arrived without waiting; true when a whole key is waiting.
bool keyPending();

// Takes the next waiting key, if any, without waiting.
std::optional<KeyCode> takeKey();

// Waits until a key is pending or, when untilTick is given, the tick count
// reaches it. Sends a frame before waiting and runs the tick hook on every
// tick edge. The key stays pending. Returns keyPending().
bool waitForKey(std::optional<std::uint32_t> untilTick = std::nullopt);

} // namespace platform
