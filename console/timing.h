#pragma once
#include <cstdint>

namespace console {

// Waits n ticks (about 1/18.2 s each); 0 or less returns at once.
void pauseTicks(int n);

// Waits about n microseconds for 0..27500; other values return at once.
void delayMicroseconds(std::int32_t microseconds);

// The speaker: below 37 Hz no sound and no pause.
void tone(int hertz, int ticks);

// The program's error beep, which the toolkit sounds where it refuses a key
// (a character an input field cannot hold): a tone of `hertz` for two ticks.
// Until a program sets it the beep is silent.
void setErrorBeepFrequency(int hertz);
void errorBeep();

} // namespace console
