#pragma once
#include <string>

// The on-screen time of day, kept up to date from the tick hook.
namespace console {

inline constexpr int CLOCK_ON = 1;
inline constexpr int CLOCK_OFF = 0;

// Switch 1 shows the clock at (row, col) in attr and keeps it running, 0 stops
// it (the last text stays), any other value does nothing.
void setClock(int row, int col, int attr, int clockSwitch);
bool clockRunning();

// "09:05:07 am": hours on the 12-hour dial, 0 shown as 12.
std::string clockText(int hours, int minutes, int seconds);

} // namespace console
