#pragma once
#include "console/panel.h"
#include "directory/record.h"

// Where the dialer draws on the 80 x 25 screen (1-based rows and columns; it
// owns rows 15-25).
namespace dialer {

using namespace console::panel;

// ---- Rows ----

inline constexpr int PANEL_TOP = 15;

inline constexpr int STATUS_ROW = PANEL_TOP;
inline constexpr int FRAME_TOP_ROW = 16;
// The list window, one slot per row.
inline constexpr int WINDOW_TOP = 17;
inline constexpr int WINDOW_ROWS = 7;
inline constexpr int WINDOW_BOTTOM = WINDOW_TOP + WINDOW_ROWS - 1;
inline constexpr int FRAME_BOTTOM_ROW = 24;

// The bar: the current record's row, where the message bar and the prompts
// show too, a prompt between rules on the rows next to it.
inline constexpr int CURRENT_ROW = 20;
inline constexpr int ROWS_ABOVE_BAR = CURRENT_ROW - WINDOW_TOP;
inline constexpr int RULE_ABOVE_BAR_ROW = CURRENT_ROW - 1;
inline constexpr int RULE_BELOW_BAR_ROW = CURRENT_ROW + 1;

// The start-up panel's three lines inside the frame.
inline constexpr int STARTUP_NAME_ROW = 18;
inline constexpr int STARTUP_PURPOSE_ROW = 20;
inline constexpr int STARTUP_SUMMARY_ROW = 22;

// ---- Columns ----

// The window rows (a blank, the 74 characters of a slot, a blank), the
// message bar, the rules and the start-up texts: columns 3-78.
inline constexpr int WINDOW_COL = 3;
inline constexpr int WINDOW_WIDTH = 76;

// The markers of the bar, between the frame and the window.
inline constexpr int BAR_MARK_LEFT_COL = 2;
inline constexpr int BAR_MARK_RIGHT_COL = 79;

// The message bar over the bar row: blanks, then the text.
inline constexpr int MESSAGE_COL = WINDOW_COL;
inline constexpr int MESSAGE_WIDTH = WINDOW_WIDTH;
inline constexpr int MESSAGE_INDENT = 7;
inline constexpr int MESSAGE_TEXT_WIDTH = MESSAGE_WIDTH - MESSAGE_INDENT;

// The status row.
inline constexpr int STATUS_TEXT_COL = 13;
inline constexpr int FILE_NAME_COL = 19;
inline constexpr int FILE_NAME_WIDTH = 34;
inline constexpr int CLOCK_COL = 56;
inline constexpr int FLAGS_COL = 69;
inline constexpr int MODE_COL = 74;

// The stretch of the frame's top row drawn plain again after the start-up
// panel, whatever that panel left there.
inline constexpr int FRAME_PLAIN_COL = 47;
inline constexpr int FRAME_PLAIN_WIDTH = 11;

// "Press Any Key ..." on the start-up key line.
inline constexpr int PRESS_KEY_COL = 60;

// The record editor's field: the current record on the bar row, record
// column k on screen column k + 3, with a Tab stop at the start of each of
// its four fields (initials, name, remark, number).
inline constexpr int EDIT_ROW = CURRENT_ROW;
inline constexpr int EDIT_COL = WINDOW_COL + 1;
inline constexpr int EDIT_NAME_COL = EDIT_COL + directory::NAME_COLUMN - 1;
inline constexpr int EDIT_REMARK_COL = EDIT_COL + directory::REMARK_COLUMN - 1;
inline constexpr int EDIT_NUMBER_COL = EDIT_COL + directory::NUMBER_COLUMN - 1;
static_assert(EDIT_NAME_COL == 10 && EDIT_REMARK_COL == 37 && EDIT_NUMBER_COL == 64);

// The search fields on the bar, between the two dots of their prompts.
inline constexpr int SEARCH_INITIALS_COL = 33;
inline constexpr int SEARCH_TEXT_COL = 29;
// The digit of "F3:New" on the search key line, made "F4" for a text search.
inline constexpr int SEARCH_NEW_KEY_DIGIT_COL = 32;

// The directory file picker (F2): its name field on the bar between the
// prompt's dots, the pick list on rows 22-23 under its "Dir :" title, and
// the word after "Rtn:" on the key line ("List", then "Load").
inline constexpr int PICKER_FIELD_COL = 33;
inline constexpr int PICKER_FIELD_WIDTH = 12;
inline constexpr int PICKER_LIST_TOP_ROW = 22;
inline constexpr int PICKER_LIST_BOTTOM_ROW = 23;
inline constexpr int PICKER_LIST_LEFT_COL = 10;
inline constexpr int PICKER_LIST_AREA_COL = 4;
inline constexpr int PICKER_LIST_AREA_LAST_COL = 78;
inline constexpr int PICKER_RETURN_WORD_COL = 65;
// The F1-F7 names of the browse key line, shown plain while the picker runs.
inline constexpr int FUNCTION_KEYS_LAST_COL = 53;

} // namespace dialer
