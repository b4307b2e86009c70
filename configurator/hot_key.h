#pragma once
#include "configurator/editor_colors.h"

#include <cstdint>

// The pop-up's hot key: mask * 256 + scan code, shown on row 23 as two pairs
// of hexadecimal digits.
namespace configurator {

// The two displays on row 23 (mask at column 67, scan code at column 76), in
// the value colour.
void showHotKey(std::int16_t hotKey, const EditorColors &colors);

// F2 in any field: two modifier presses, then the trigger key, read as raw
// make codes; returns the new hotKey (already shown). It cannot be cancelled.
// 0, which is never a hot key (every mask has a bit), when the terminal went
// away meanwhile: the caller keeps the hot key it had.
std::int16_t captureHotKey(const EditorColors &colors);

} // namespace configurator
