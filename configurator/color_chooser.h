#pragma once
#include "config_record/config_record.h"
#include "configurator/editor_colors.h"

// F1 in a colour field: the 16 x 8 grid of attributes beside a live preview of
// the pop-up window in the configured colours.
namespace configurator {

// Chooser slots, in ring order: 1 General .. 6 Keys; 0 means no candidate.
inline constexpr int NO_CANDIDATE = 0;

// Runs the chooser for the colour field `slot` (1-6) starting from `current`;
// the chosen number, or `current` when left with Esc. Rows 14-25 are as
// before when it returns.
int chooseColor(const config::ConfigRecord &settings, const EditorColors &colors, int slot,
                int current);

// The preview of the pop-up window: slot 0 writes its texts (in the editor's
// general colour) and paints all six areas with the settings' colours; slots
// 1-6 repaint the six areas only, that slot's area with `candidate`.
void drawPreview(const config::ConfigRecord &settings, const EditorColors &colors, int slot,
                 int candidate);

} // namespace configurator
