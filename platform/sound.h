#pragma once
#include <cstdint>

namespace platform {

// Sounds the terminal bell at the pitch where the terminal lets us set it and
// lasts `ticks` ticks. Below 37 Hz: no sound and no pause.
void tone(int hertz, std::uint32_t ticks);

} // namespace platform
