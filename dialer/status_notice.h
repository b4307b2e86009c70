#pragma once
#include "dialer/dialer_state.h"

#include <cstdint>
#include <string_view>

// A notice on the status row in place of the directory name ("Blocked
// 2125550147", a ZAM.BLK line not understood), for a few seconds, in every
// mode; nothing else on the screen moves. A caller shown there meanwhile
// keeps its place; the notice's time running out brings the name back.
namespace dialer {

inline constexpr std::uint32_t NOTICE_TICKS = 73; // 4 s

void showStatusNotice(Dialer &d, std::string_view text, std::uint32_t ticks = NOTICE_TICKS);

// The notice while it lasts, else the directory name: for a mode that has
// drawn the status row over.
void showStatusName(Dialer &d);

// Before the browse window waits: the notice drawn again while it lasts, and
// the name once after it ended, since a mode's screen put back may hold it.
void settleStatusName(Dialer &d);

} // namespace dialer
