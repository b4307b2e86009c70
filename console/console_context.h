#pragma once
// The toolkit's own state, all of it in one place: one ConsoleContext per
// program run, owned here and reached by the toolkit's modules through
// consoleContext(). A test that needs the toolkit as a new run finds it (the
// display not yet probed, no error beep, no clock) calls resetContext().
// The host's state lives in platform/host_context.h.
#include "platform/host.h"

#include <optional>

namespace console {

// screen_output.cpp: the display is probed at the first screen operation.
struct VideoState {
  int adapterType = 0; // 0 until detected
};

// timing.cpp
struct TimingState {
  int errorBeepHertz = 0;
};

// clock.cpp: the on-screen time and the tick hook that keeps it.
struct ClockState {
  int hours = 0, minutes = 0, seconds = 0;
  int row = 1, col = 1;
  std::uint8_t attr = 7;
  int countdown = 0;
  std::optional<platform::TickHookId> hook;
};

struct ConsoleContext {
  VideoState video;
  TimingState timing;
  ClockState clock;
};

ConsoleContext &consoleContext();

// A fresh context, as at program start; a running clock's hook is taken
// off the host first.
void resetContext();

} // namespace console
