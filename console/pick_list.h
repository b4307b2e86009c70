#pragma once
#include "console/keyboard.h"

#include <optional>
#include <span>
#include <string>

// A pick list: equal-width items laid out column by column in a window of
// rows x columns slots, a highlight moved with the arrow keys, and the item
// under it returned with the key that ended the choice. The window pages by
// whole columns.
namespace console {

// The start key that continues the list shown last instead of starting anew.
inline constexpr KeyCode PICK_RESUME = 3;

// Slot (r, k), both 0-based, lies at row topRow + r, column
// leftColumn + k * (width + gap); gap cells are never written.
struct PickWindow {
  int rows = 1;       // R
  int columns = 1;    // K
  int gap = 0;        // G
  int topRow = 1;     // T
  int leftColumn = 1; // L
};

struct PickResult {
  int choice = 0;  // number (from 1) of the item highlighted at the end; 0 for an empty list
  KeyCode key = 0; // the key that ended it: any key but the four arrows
};

// ---- The rules, without drawing or keys ----

struct PickState {
  PickWindow window;
  int width = 0; // W, the length of item 1
  int count = 0; // N
  int normalAttr = 7;
  int highlightAttr = 7;
  int top = 1;     // the item in the top-left slot
  int current = 1; // the highlighted item; 0 only in an empty list
};

// A new list: the page of rows x columns items, counted from item 1, that
// holds the start item. A start outside 1..N is taken as the nearer end, and
// a window of less than one row or column as one of one.
PickState startPick(std::span<const std::string> items, int start, int normalAttr,
                    int highlightAttr, const PickWindow &window);

struct PickStep {
  PickState state;
  bool redraw = false;            // false when the key changed nothing on screen
  std::optional<KeyCode> endedBy; // set when the key ends the choice
};

// One key acted on.
PickStep pickKey(const PickState &state, KeyCode key);

// The item drawn in slot (row, column) of the window, 0 for a blank slot.
int itemInSlot(const PickState &state, int row, int column);

// ---- The list on the screen ----

// Shows items (item 1 is items[0]) drawn with the width of item 1, the item
// numbered `start` highlighted on its page, and moves the highlight until a
// key other than an arrow is typed; keys typed ahead are taken. `shown` is
// the list shown last, held by the caller: startKey PICK_RESUME continues it
// when it holds one (its window, colours, count, page and highlight; start,
// the colours and the window given are not read) over the items given again,
// which the caller keeps unchanged meanwhile; any other value, or an empty
// `shown`, starts a new list. `shown` is left holding the list as it ended,
// and the window as last drawn.
PickResult pickFromList(std::optional<PickState> &shown, std::span<const std::string> items,
                        int start, KeyCode startKey, int normalAttr, int highlightAttr,
                        const PickWindow &window);

} // namespace console
