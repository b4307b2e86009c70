/*
 * Paints the panel in layers, each laid over the one before. Whole rows of blanks and frame lines
 * go down first, then headings, captions and the key line, and showValues puts the values on top.
 * Later text relies on this order, because a full-width row printed afterwards would wipe it out.
 * Colours come from the settings record passed in, except the program name's fixed one, and
 * nothing is kept between calls.
 */
#include "configurator/static_screen.h"

#include "configurator/editor_colors.h"
#include "configurator/field_rules.h"
#include "configurator/hot_key.h"
#include "configurator/layout.h"
#include "console/screen_output.h"

#include <string>

namespace configurator {
namespace {

constexpr char VERTICAL = '\xB3';
constexpr char HORIZONTAL = '\xC4';
constexpr char TOP_LEFT = '\xDA';
constexpr char TOP_RIGHT = '\xBF';
constexpr char BOTTOM_LEFT = '\xC0';
constexpr char BOTTOM_RIGHT = '\xD9';

constexpr const char *PROGRAM_NAME = "ZAMc";
constexpr const char *VERSION = "vr.1.14";
constexpr const char *HERTZ = "Hz";
// Starting at column 53, "Mask" covers columns 62-65 and "Scan" 71-74. The five blanks between
// them span 66-70, where the mask digits go at 67, so this text has to be printed before
// showHotKey runs.
constexpr const char *HOT_KEY_CAPTION = "HotKey : Mask     Scan";

struct Heading {
  const char *text;
  int col;
};
constexpr Heading HEADINGS[] = {
    {"Color", COLOR_CAPTION_COL},
    {"Options", OPTIONS_CAPTION_COL},
    {"Modem", MODEM_CAPTION_COL},
};

void drawTitleRow(const config::ConfigRecord &settings) {
  std::string row(SCREEN_WIDTH, ' ');
  auto put = [&row](int col, std::string_view text) {
    // Columns count from 1 and the string from 0: the name at column 4 replaces characters 3 to 6.
    // As many characters go out as come in, so the row keeps its width, provided the text ends
    // within it.
    row.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  };
  put(TITLE_NAME_COL, PROGRAM_NAME);
  put(TITLE_BAR_LEFT_COL, std::string(1, VERTICAL));
  put(TITLE_VERSION_COL, VERSION);
  put(TITLE_BAR_RIGHT_COL, std::string(1, VERTICAL));
  console::printAt(row, TITLE_ROW, FIRST_COL, settings.headerColor);
  // The row above was printed in one colour throughout, so the name's cells are recoloured only
  // after it.
  console::paintAttr(TITLE_ROW, TITLE_NAME_FIRST_COL, TITLE_ROW, TITLE_NAME_LAST_COL,
                     TITLE_NAME_ATTR);
}

void drawFrame(const config::ConfigRecord &settings) {
  const int frame = settings.generalColor;
  const std::string rule(FRAME_INNER_WIDTH, HORIZONTAL);
  console::printAt(TOP_LEFT + rule + TOP_RIGHT, FRAME_TOP_ROW, FIRST_COL, frame);

  std::string headingRow(SCREEN_WIDTH, ' ');
  headingRow.front() = headingRow.back() = VERTICAL;
  console::printAt(headingRow, HEADING_ROW, FIRST_COL, frame);
  for (const Heading &h : HEADINGS)
    console::printAt(h.text, HEADING_ROW, h.col, settings.highlightColor);

  // headingRow still holds just the two border lines and blanks, because the headings went to the
  // screen and not into the string.
  std::string fieldRow = headingRow;
  fieldRow[DIVIDER_COLOR_OPTIONS_COL - 1] = VERTICAL;
  fieldRow[DIVIDER_OPTIONS_MODEM_COL - 1] = VERTICAL;
  for (int row = FIELDS_TOP; row <= FIELDS_BOTTOM; ++row)
    console::printAt(fieldRow, row, FIRST_COL, frame);
  console::printAt(BOTTOM_LEFT + rule + BOTTOM_RIGHT, FRAME_BOTTOM_ROW, FIRST_COL, frame);
}

void drawCaptions(const config::ConfigRecord &settings) {
  const int frame = settings.generalColor;
  for (const FieldSpec &f : ringFields())
    console::printAt(f.caption, f.captionRow, f.captionCol, frame);
  const FieldSpec &tone = fieldSpec(TONE_FIELD);
  console::printAt(HERTZ, tone.row, HERTZ_COL, frame);
  console::printAt(std::string(HOT_KEY_RULE_WIDTH, HORIZONTAL), HOT_KEY_RULE_ROW, HOT_KEY_RULE_COL,
                   frame);
  console::printAt(HOT_KEY_CAPTION, HOT_KEY_ROW, HOT_KEY_CAPTION_COL, frame);
  // Columns 53 to 58, the six letters of "HotKey"; the rest of the caption keeps the frame's
  // colour.
  console::paintAttr(HOT_KEY_ROW, HOT_KEY_CAPTION_COL, HOT_KEY_ROW,
                     HOT_KEY_CAPTION_COL + HOT_KEY_CAPTION_WIDTH - 1, settings.highlightColor);
}

void drawKeyLine(const config::ConfigRecord &settings) {
  console::printAt(KEY_LINE.text(), KEY_LINE_ROW, FIRST_COL, settings.generalColor);
  // SPACE_KEY is left out and so stays in the general colour the line was printed in.
  for (console::KeySpan key : {MOVE_KEYS, F1_KEY, F2_KEY, ESC_KEY})
    paintKeyName(key, settings.keysColor);
}

} // namespace

// drawFrame has to come before drawCaptions: its rows 17 to 23 are full width and would blank the
// captions.
void drawStaticScreen(const config::ConfigRecord &settings) {
  drawTitleRow(settings);
  drawFrame(settings);
  drawCaptions(settings);
  drawKeyLine(settings);
}

void showValues(const config::ConfigRecord &settings) {
  // A Color field must have number16 set, as it is followed here without a check.
  for (const FieldSpec &f : ringFields()) {
    // A colour number fills its field in the colour it names; the others
    // write their text alone, the frame's blanks beside it kept.
    if (f.kind == FieldKind::Color)
      console::printAt(shownValue(f, settings), f.row, f.col, settings.*f.number16);
    else
      console::printAt(storedText(f, settings), f.row, f.col, settings.highlightColor);
  }
  const EditorColors colors{settings.generalColor, settings.highlightColor, settings.editColor};
  showHotKey(settings.hotKey, colors);
}

// Changes colours only and leaves the characters alone. The span's columns serve as screen columns
// because the key line is printed from column 1.
void paintKeyName(console::KeySpan key, int attr) {
  console::paintAttr(KEY_LINE_ROW, key.from, KEY_LINE_ROW, key.to, attr);
}

} // namespace configurator
