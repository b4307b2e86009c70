#pragma once
#include "config_record/config_record.h"
#include "configurator/layout.h"
#include "console/key_line.h"

// The configuration program's screen around its values: the title row, the
// three-column frame with the captions, the hot-key line and the key line.
namespace configurator {

// Rows 14-25 in the settings' colours; the key line's arrows, F1, F2 and Esc
// in keysColor.
void drawStaticScreen(const config::ConfigRecord &settings);

// Every field's value (the colour numbers, blank-padded, in the colours they
// denote; the rest, just their text, in highlightColor) and the hot key.
void showValues(const config::ConfigRecord &settings);

// One key name of the key line in `attr`.
void paintKeyName(console::KeySpan key, int attr);

} // namespace configurator
