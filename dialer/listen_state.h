#pragma once
#include "console/waits.h"
#include "dialer/caller_id.h"

#include <cstdint>
#include <optional>
#include <string>

namespace dialer {

// The dialer listening to its modem for incoming calls (dialer/listening.h).
struct CallListener {
  bool wanted = false;   // the init string asks the modem for caller ID
  bool portHeld = false; // the port stays open from start to stop for it
  std::optional<console::WakeSourceId> wake;
  std::optional<console::TickHookId> ringTimer;
  std::uint32_t lastHeardTick = 0; // the call's last RING or caller ID line
  ModemLineReader reader;
  CallTracker call;

  // The call's caller once known, with its record (if any) and the name shown
  // (the record's as the book has it, else the network's, printable).
  std::optional<Caller> caller;
  std::optional<int> callerSlot;
  std::string callerName;

  bool browseWaiting = false; // the browse window waits for a key: news goes there
  bool browseNews = false;    // a caller for the browse window to show
  bool onStatusRow = false;   // a caller shown in place of the directory name
};

} // namespace dialer
