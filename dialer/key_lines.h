/*
 * Lays out the bottom row's keys for browsing, editing and searching at compile time, so a row's
 * text and the columns of its key names come from one list. buildKeyLine takes the blanks at the
 * left, the gap and the keys in order, and gives the text with a first and last column, counted
 * from 1, for each key name. The static asserts pin the width and those columns: a word made one
 * letter longer shifts each key after it, and the build stops until the expected columns follow.
 */
#pragma once
#include "console/key_line.h"
#include "dialer/layout.h"

// The key lines of the dialer's bottom row, each built from its keys, with
// the columns of their key names.
namespace dialer {

using console::buildKeyLine;
using console::KeyLine;
using console::keysFitText;
using console::KeySpan;

// The dialer's key lines fill the row, two blanks between keys.
inline constexpr std::string_view KEY_GAP = "  ";

// A key's third text replaces KEY_GAP in front of it. "F7 Edt" fills columns 52 to 57, so the
// three characters of " \xF9 " put Rtn at 61 instead of 60.
inline constexpr auto BROWSE_KEY_LINE = buildKeyLine<SCREEN_WIDTH>(2, KEY_GAP,
                                                                   {{"F1", "Hlp"},
                                                                    {"F2", "Dir"},
                                                                    {"F3", "Ini"},
                                                                    {"F4", "Txt"},
                                                                    {"F5", "Case"},
                                                                    {"F6", "Log"},
                                                                    {"F7", "Edt"},
                                                                    {"Rtn", "Dial", " \xF9 "},
                                                                    {"Esc", "Exit"}});
static_assert(BROWSE_KEY_LINE.text().size() == SCREEN_WIDTH && keysFitText(BROWSE_KEY_LINE));
static_assert(
    BROWSE_KEY_LINE.keys ==
    std::to_array<KeySpan>(
        {{3, 4}, {11, 12}, {19, 20}, {27, 28}, {35, 36}, {44, 45}, {52, 53}, {61, 63}, {71, 73}}));

// Seven blanks put F2 in column 8. Each key then advances by its name, one blank, its word and the
// gap: AltC at 42 takes 4 + 1 + 5 + 2 = 12 columns, so AltR starts at 54.
inline constexpr auto EDIT_KEY_LINE = buildKeyLine<SCREEN_WIDTH>(7, KEY_GAP,
                                                                 {{"F2", "Save"},
                                                                  {"F3", "Add"},
                                                                  {"F4", "Del"},
                                                                  {"F5", "Sort"},
                                                                  {"AltC", "Clear"},
                                                                  {"AltR", "Rest"},
                                                                  {"Esc", "Exit", " \xFA "}});
static_assert(EDIT_KEY_LINE.text().size() == SCREEN_WIDTH && keysFitText(EDIT_KEY_LINE));
static_assert(
    EDIT_KEY_LINE.keys ==
    std::to_array<KeySpan>({{8, 9}, {17, 18}, {25, 26}, {33, 34}, {42, 45}, {54, 57}, {66, 68}}));

// While searching; the arrows are the Down and Up keys.
inline constexpr auto SEARCH_KEY_LINE = buildKeyLine<SCREEN_WIDTH>(6, KEY_GAP,
                                                                   {{"\x19", "Srch Down"},
                                                                    {"\x18", "Srch Up"},
                                                                    {"F3", "New"},
                                                                    {"F5", "Case"},
                                                                    {"F6", "Log"},
                                                                    {"Rtn", "Dial", " \xF9 "},
                                                                    {"Esc", "Exit"}});
static_assert(SEARCH_KEY_LINE.text().size() == SCREEN_WIDTH && keysFitText(SEARCH_KEY_LINE));
// An arrow is a one-character name, so its span starts and ends in the same column.
static_assert(
    SEARCH_KEY_LINE.keys ==
    std::to_array<KeySpan>({{7, 7}, {20, 20}, {31, 32}, {39, 40}, {48, 49}, {57, 59}, {67, 69}}));
// SEARCH_NEW_KEY_DIGIT_COL is the screen column of the 3 in "F3", here 32. Text offsets start at
// 0, so the 3 is at offset 31 and the F at 30; moving the key without changing that constant fails
// here.
static_assert(SEARCH_KEY_LINE.text()[SEARCH_NEW_KEY_DIGIT_COL - 2] == 'F' &&
              SEARCH_KEY_LINE.text()[SEARCH_NEW_KEY_DIGIT_COL - 1] == '3');

} // namespace dialer
