#pragma once
#include "console/key_line.h"
#include "console/panel.h"

// Where the configuration program draws on the 80 x 25 screen (1-based rows
// and columns; it owns rows 14-25).
namespace configurator {

using namespace console::panel;

// ---- Rows ----

inline constexpr int PANEL_TOP = 14;
inline constexpr int PANEL_ROWS = PANEL_BOTTOM - PANEL_TOP + 1;

inline constexpr int TITLE_ROW = PANEL_TOP;
inline constexpr int FRAME_TOP_ROW = 15;
inline constexpr int HEADING_ROW = 16;
// The captions and values of the three columns.
inline constexpr int FIELDS_TOP = 17;
inline constexpr int FIELDS_BOTTOM = 23;
inline constexpr int FRAME_BOTTOM_ROW = 24;

// The rule above the hot key and the hot key itself, in the Modem column.
inline constexpr int HOT_KEY_RULE_ROW = 22;
inline constexpr int HOT_KEY_ROW = 23;

// ---- Columns ----

// The title row.
inline constexpr int TITLE_NAME_COL = 4;
inline constexpr int TITLE_BAR_LEFT_COL = 11;
inline constexpr int TITLE_VERSION_COL = 13;
inline constexpr int TITLE_BAR_RIGHT_COL = 21;
// The program name with a blank on each side, in bright white.
inline constexpr int TITLE_NAME_ATTR = 15;

// The dividers between the three columns.
inline constexpr int DIVIDER_COLOR_OPTIONS_COL = 23;
inline constexpr int DIVIDER_OPTIONS_MODEM_COL = 50;

// Captions (and headings) start here; their colons are at 15, 39 and 64.
inline constexpr int COLOR_CAPTION_COL = 4;
inline constexpr int OPTIONS_CAPTION_COL = 26;
inline constexpr int MODEM_CAPTION_COL = 53;

// The values: from these columns in the three columns of fields; Initialize's
// on the row below its caption, under it.
inline constexpr int COLOR_VALUE_COL = 18;
inline constexpr int OPTIONS_VALUE_COL = 42;
inline constexpr int MODEM_VALUE_COL = 67;
inline constexpr int INITIALIZE_ROW = 21;
inline constexpr int INITIALIZE_COL = 53;

// "Hz" after the tone frequency.
inline constexpr int HERTZ_COL = 47;

// The rule and the hot-key line in the Modem column.
inline constexpr int HOT_KEY_RULE_COL = 53;
inline constexpr int HOT_KEY_RULE_WIDTH = 25;
inline constexpr int HOT_KEY_CAPTION_COL = 53;
inline constexpr int HOT_KEY_CAPTION_WIDTH = 6; // "HotKey", in the highlight colour
inline constexpr int HOT_KEY_MASK_COL = 67;
inline constexpr int HOT_KEY_SCAN_COL = 76;

// The value areas the cycle fields paint while they have the input.
inline constexpr int LOG_TYPE_AREA_WIDTH = 4;
inline constexpr int MODEM_AREA_WIDTH = 5;

// ---- The key line ----

// Written from column 1, 79 characters: column 80 keeps what it had.
inline constexpr auto KEY_LINE = console::buildKeyLine<SCREEN_WIDTH - 1>(9, "   ",
                                                                         {{"\x18\x19", "Move"},
                                                                          {"Space", "Toggle"},
                                                                          {"F1", "Color Select"},
                                                                          {"F2", "HotKey"},
                                                                          {"Esc", "Exit"}});
static_assert(KEY_LINE.text().size() == SCREEN_WIDTH - 1 && console::keysFitText(KEY_LINE));
static_assert(KEY_LINE.keys ==
              std::to_array<console::KeySpan>({{10, 11}, {20, 24}, {35, 36}, {53, 54}, {65, 67}}));

// The spans by name: the arrows, F2 and Esc are lit from the start; Space and
// F1 only while a field they apply to has the input.
inline constexpr console::KeySpan MOVE_KEYS = KEY_LINE.keys[0];
inline constexpr console::KeySpan SPACE_KEY = KEY_LINE.keys[1];
inline constexpr console::KeySpan F1_KEY = KEY_LINE.keys[2];
inline constexpr console::KeySpan F2_KEY = KEY_LINE.keys[3];
inline constexpr console::KeySpan ESC_KEY = KEY_LINE.keys[4];

} // namespace configurator
