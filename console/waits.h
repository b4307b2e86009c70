#pragma once
#include "platform/host.h"

#include <functional>
#include <optional>

// What wakes the program's waits besides a key: a device's notice that data
// arrived (a wake source), a timer on the tick (a tick hook), and the key
// loop's own wait ended on purpose, as the programs reach them through the
// toolkit. No wait wakes for any of them until it is due.
namespace console {

using platform::KeyCode;
using platform::TickHookId;
using platform::WakeSourceId;

// `ready` runs inside the waits once fd is readable; it must read or clear
// fd (see platform::addWakeSource).
WakeSourceId addWakeSource(int fd, std::function<void()> ready);
void removeWakeSource(WakeSourceId id);

// `hook` runs once per tick edge inside the waits, from the next edge on;
// with edgesUntilDue the waits sleep until it is due (platform::addTickHook).
TickHookId addTickHook(std::function<void()> hook,
                       std::function<std::uint32_t()> edgesUntilDue = {});
void removeTickHook(TickHookId id);

// A tick hook that runs `due` once `ticks()` tick edges have passed since
// the tick `since()` names, and wakes the waits only then. Both are asked
// afresh at each edge, so a mark moved on puts the deadline off; `due` is
// called at each edge past it until the hook is removed.
TickHookId addDeadlineHook(std::function<std::uint32_t()> since,
                           std::function<std::uint32_t()> ticks, std::function<void()> due);

// The tick count (about 18.2 a second), as the hooks count it.
std::uint32_t tickCount();

// The wait for a key that runs now (or the next one) returns without a key.
void endKeyWait();

// readKey that a wake source or hook can end: the next key, typed ahead or
// not (taken and returned), or nullopt on endKeyWait. Once the terminal has gone it gives key::HANGUP at once.
std::optional<KeyCode> readKeyOrWake();

} // namespace console
