// F1 in a colour field: the grid of attributes beside the preview, chosen with the arrows.
#include "configurator/color_chooser.h"

#include "configurator/color_grid.h"
#include "configurator/cursor.h"
#include "configurator/layout.h"
#include "configurator/static_screen.h"
#include "console/keyboard.h"
#include "console/screen_output.h"
#include "console/screen_save.h"

#include <array>
#include <cstdint>
#include <string_view>

namespace configurator {
namespace {

constexpr int FIRST_SLOT = 1;
constexpr int LAST_SLOT = 6;

// The spans asserted below are screen columns. The arrows take 25 to 28, ":Move" 29 to 33 and the
// gap of three 34 to 36, which puts Enter at 37. Changing a label moves every key after it.
constexpr auto CHOOSER_KEY_LINE = console::buildKeyLine<74>(
    24, "   ", {{"\x18\x19\x1B\x1A", "Move"}, {"Enter", "Accept"}, {"Esc", "Exit"}});
static_assert(CHOOSER_KEY_LINE.text().size() == 74 && console::keysFitText(CHOOSER_KEY_LINE));
static_assert(CHOOSER_KEY_LINE.keys ==
              std::to_array<console::KeySpan>({{25, 28}, {37, 41}, {52, 54}}));

// Slot s's colour field is on row FIELD_ROW_BEFORE_FIRST + s.
constexpr int FIELD_ROW_BEFORE_FIRST = 16;
constexpr int POINTER_COL = 22;
constexpr std::string_view POINTER = "\x1B";

// The divider right of the colour column, carried up to the heading row.
constexpr int DIVIDER_COL = 23;
constexpr int DIVIDER_TOP = 16;
constexpr int DIVIDER_BOTTOM = 23;
constexpr std::string_view DIVIDER = "\xB3";

// Where the options, modem and hot-key columns were: the grid and the preview.
constexpr int WORK_TOP = 16;
constexpr int WORK_LEFT = 24;
constexpr int WORK_BOTTOM = 23;
constexpr int WORK_RIGHT = 79;

constexpr int GRID_TOP = 16;
constexpr int GRID_LEFT = 26;
constexpr std::string_view GRID_MARK = "\xFE";

// Backgrounds run down and foregrounds across, both counted from 0. The work area ends at row 23,
// so it has room for eight backgrounds from row 16.
constexpr int cellRow(GridCell cell) {
  return GRID_TOP + cell.background;
}
constexpr int cellCol(GridCell cell) {
  return GRID_LEFT + cell.foreground;
}

void drawFrame(const config::ConfigRecord &settings, const EditorColors &colors, int slot) {
  console::printAt(CHOOSER_KEY_LINE.text(), KEY_LINE_ROW, FIRST_COL, colors.general);
  for (console::KeySpan keyName : CHOOSER_KEY_LINE.keys)
    console::paintAttr(KEY_LINE_ROW, keyName.from, KEY_LINE_ROW, keyName.to, settings.keysColor);
  console::printAt(POINTER, FIELD_ROW_BEFORE_FIRST + slot, POINTER_COL, colors.value);
  // Only the top cell gets a glyph here; the call after it sets just the colour of rows 16 to 23.
  console::printAt(DIVIDER, DIVIDER_TOP, DIVIDER_COL, colors.value);
  console::paintAttr(DIVIDER_TOP, DIVIDER_COL, DIVIDER_BOTTOM, DIVIDER_COL, colors.value);
  console::clearRect(WORK_TOP, WORK_LEFT, WORK_BOTTOM, WORK_RIGHT, colors.general);
}

void drawGrid() {
  for (int b = 0; b < GRID_BACKGROUNDS; ++b)
    for (int f = 0; f < GRID_FOREGROUNDS; ++f) {
      GridCell cell{b, f};
      console::printAt(GRID_MARK, cellRow(cell), cellCol(cell), cellColor(cell));
    }
}

} // namespace

// Returns the chosen colour and leaves the settings untouched, so storing the result is up to the
// caller. A slot outside 1 to 6 gives back `current` before anything is saved or drawn.
int chooseColor(const config::ConfigRecord &settings, const EditorColors &colors, int slot,
                int current) {
  if (slot < FIRST_SLOT || slot > LAST_SLOT)
    return current; // no field to choose for
  console::PanelSave saved{PANEL_TOP, PANEL_BOTTOM};
  console::savePanel(saved);
  // Taken before the loop, which moves the cursor from cell to cell to mark the choice.
  console::CursorWord cursor = console::saveCursor();

  drawFrame(settings, colors, slot);
  // No candidate yet: the preview first shows the settings as they are, and a colour is tried on
  // `slot` only after a key that does not end the loop.
  drawPreview(settings, colors, NO_CANDIDATE, 0);
  drawGrid();

  GridStep step{startCell(current)};
  for (;;) {
    showCursorAt(cellRow(step.cell), cellCol(step.cell));
    step = stepGrid(console::readKey(), step.cell);
    // Tested before the preview is redrawn, since the panel is about to be restored anyway.
    if (step.exit != GridExit::none)
      break;
    drawPreview(settings, colors, slot, cellColor(step.cell));
  }

  console::restorePanel(saved);
  console::restoreCursor(cursor);
  // Accept builds the colour from the cell the last step returned; any other exit hands back
  // `current` unchanged, however far the cursor moved.
  return step.exit == GridExit::accept ? cellColor(step.cell) : current;
}

} // namespace configurator
