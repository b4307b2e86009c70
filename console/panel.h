#pragma once

// The geometry every program's panel shares on the 80 x 25 screen (1-based
// rows and columns): it reaches down to the last row, which holds the key
// line, and spans whole rows.
namespace console::panel {

inline constexpr int PANEL_BOTTOM = 25;
inline constexpr int KEY_LINE_ROW = PANEL_BOTTOM;

// Whole rows: a panel is saved, restored and painted across all of them.
inline constexpr int FIRST_COL = 1;
inline constexpr int LAST_COL = 80;
inline constexpr int SCREEN_WIDTH = LAST_COL - FIRST_COL + 1;
// Between the frame's corners.
inline constexpr int FRAME_INNER_WIDTH = SCREEN_WIDTH - 2;

// The program name on the title row, painted so that it stands out.
inline constexpr int TITLE_NAME_FIRST_COL = 3;
inline constexpr int TITLE_NAME_LAST_COL = 8;

} // namespace console::panel
