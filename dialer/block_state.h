#pragma once
#include "console/waits.h"
#include "dialer/blocklist.h"

#include <optional>
#include <string>

namespace dialer {

// ZAM.BLK as last read, and a refused call's hang-up still to come
// (dialer/blocked_call.h).
struct Blocking {
  std::optional<std::string> fileText; // nothing before the first read
  Blocklist list;
  std::optional<console::TickHookId> hangUpTimer;
  std::uint32_t answeredTick = 0;
};

// A few words shown for a while in place of the directory name on the
// status row (dialer/status_notice.h).
struct StatusNotice {
  std::string text;
  std::optional<console::TickHookId> timer;
  std::uint32_t shownTick = 0;
  std::uint32_t ticks = 0;
  bool nameOwed = false; // ended: the name is drawn once more in browse
};

} // namespace dialer
