#pragma once
// The one wait of zam-modem's main loop: every watch at once.
#include "modem/watch.h"

namespace modem {

// Waits up to `timeoutMs` (-1: no limit) for any watch's events and runs the
// callback of each that has them (also for a hang-up or an error on it).
// A watch without a descriptor is passed over. False when the wait itself
// fails (errno set); an interrupted wait is no failure.
bool waitOnWatches(const Watches &watches, int timeoutMs);

} // namespace modem
