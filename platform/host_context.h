#pragma once
// The host's state shared by both backends, in one place: one HostContext
// per process, owned by host_context.cpp and reached through hostContext().
// Each backend keeps its own beside it: the terminal's in
// platform/terminal/tty_context.h (signal handling apart, in
// tty_signals.cpp), the in-memory host's in memory_host.cpp, made fresh by
// memhost::reset(). The toolkit's state is in console/console_context.h.
#include "platform/host.h"

#include <array>
#include <optional>

namespace platform {

// screen_memory.cpp: the cells the program draws in, and the cursor.
struct ScreenMemory {
  std::array<std::uint16_t, SCREEN_ROWS * SCREEN_COLS> words{};
  CursorState cursor{};
  std::optional<CursorMark> cursorMark;
  ScreenMemory() { words.fill(makeCell(' ', 7)); }
};

// files/paths.cpp
struct FileState {
  int lastError = 0;
};

struct HostContext {
  ScreenMemory screen;
  FileState files;
};

HostContext &hostContext();

} // namespace platform
