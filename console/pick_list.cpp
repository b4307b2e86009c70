/*
 * Runs a list choice as a loop over a plain state: draw the window, read a key, replace the state
 * with what the key made of it, and stop once the key is no arrow. startPick builds the state,
 * pickKey derives the next one without touching the screen, and itemInSlot turns slots into item
 * numbers for drawing. The caller holds the state between calls, so a resumed list keeps its page
 * and highlight. In a non-empty list the highlight stays inside the page, and the page's first
 * item heads a whole column.
 */
#include "console/pick_list.h"

#include "console/screen_output.h"
#include "platform/host.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

namespace console {
namespace {

constexpr int SCREEN_CELLS = platform::SCREEN_ROWS * platform::SCREEN_COLS;
constexpr std::uint8_t BLANK = ' ';

int pageSize(const PickState &s) {
  return s.window.rows * s.window.columns;
}

std::uint8_t lowByte(int attr) {
  return static_cast<std::uint8_t>(attr & 0xFF);
}

// Writes width cells from (row, col) in the attribute as they follow each
// other in screen memory, like printAt, but 255 is an ordinary attribute
// here. A text shorter than the width is made up with blanks.
void writeSlot(std::string_view text, int width, int row, int col, std::uint8_t attr) {
  auto words = platform::screenWords();
  // Widened to 64 bits before multiplying, so a row far off the screen cannot overflow the
  // product.
  std::int64_t start = (static_cast<std::int64_t>(row) - 1) * platform::SCREEN_COLS + (col - 1);
  for (int k = 0; k < width; ++k) {
    std::int64_t cell = start + k;
    // Skipped rather than stopped at, since later cells of the same slot may still reach the
    // screen.
    if (cell < 0)
      continue;
    if (cell >= SCREEN_CELLS)
      break;
    auto ch = static_cast<std::size_t>(k) < text.size()
                  ? static_cast<std::uint8_t>(text[static_cast<std::size_t>(k)])
                  : BLANK;
    words[static_cast<std::size_t>(cell)] = platform::makeCell(ch, attr);
  }
}

void drawWindow(const PickState &s, std::span<const std::string> items) {
  detectVideo();
  const PickWindow &w = s.window;
  for (int k = 0; k < w.columns; ++k)
    for (int r = 0; r < w.rows; ++r) {
      int item = itemInSlot(s, r, k);
      int row = w.topRow + r;
      // With width 10 and gap 2, neighbouring columns start 12 cells apart.
      int col = w.leftColumn + k * (s.width + w.gap);
      // An item past the end of the items given again on a resume shows blank.
      bool present = item > 0 && static_cast<std::size_t>(item) <= items.size();
      std::string_view text = present ? std::string_view(items[static_cast<std::size_t>(item - 1)])
                                      : std::string_view();
      // A blank slot gives item 0 and an empty list has current 0, so without the first test an
      // empty list would show every slot highlighted.
      bool highlighted = item > 0 && item == s.current;
      writeSlot(text, s.width, row, col, lowByte(highlighted ? s.highlightAttr : s.normalAttr));
      if (highlighted)
        markCurrentItem(row, col);
    }
}

bool isArrow(KeyCode k) {
  return k == key::UP || k == key::DOWN || k == key::LEFT || k == key::RIGHT;
}

} // namespace

PickState startPick(std::span<const std::string> items, int start, int normalAttr,
                    int highlightAttr, const PickWindow &window) {
  PickState s;
  // Capping both sizes at the screen's cell count keeps their product, the page size, within an
  // int; the lower bound of 1 keeps the modulo below from dividing by zero.
  s.window.rows = std::clamp(window.rows, 1, SCREEN_CELLS);
  s.window.columns = std::clamp(window.columns, 1, SCREEN_CELLS);
  s.window.gap = std::clamp(window.gap, 0, SCREEN_CELLS);
  s.window.topRow = window.topRow;
  s.window.leftColumn = window.leftColumn;
  // The cap leaves room to add a column of rows to an item number without int overflow.
  s.count = static_cast<int>(std::min<std::size_t>(items.size(), 1'000'000'000));
  s.width =
      items.empty() ? 0 : static_cast<int>(std::min<std::size_t>(items[0].size(), SCREEN_CELLS));
  s.normalAttr = normalAttr;
  s.highlightAttr = highlightAttr;
  if (s.count == 0) {
    s.top = 1;
    s.current = 0;
    return s;
  }
  s.current = std::clamp(start, 1, s.count);
  // Rounds down to the start of a page: with 3 rows, 2 columns and start 8, 8 - 7 % 6 gives top 7.
  s.top = s.current - (s.current - 1) % pageSize(s);
  return s;
}

PickStep pickKey(const PickState &state, KeyCode k) {
  PickStep step{state, true, std::nullopt};
  // Tested before the empty list is, so that a list without items can still be ended.
  if (!isArrow(k)) {
    step.endedBy = k;
    step.redraw = false;
    return step;
  }
  PickState &s = step.state;
  const int rows = s.window.rows;
  if (s.count == 0) {
    step.redraw = false;
    return step;
  }
  switch (k) {
  case key::DOWN:
    if (s.current == s.count) {
      step.redraw = false;
      break;
    }
    ++s.current;
    // The highlight has moved one past the last slot, so shifting the page by one column brings it
    // back into view.
    if (s.current - s.top >= pageSize(s))
      s.top += rows;
    break;
  case key::UP:
    if (s.current == 1) {
      step.redraw = false;
      break;
    }
    --s.current;
    // Since top is always 1 plus a multiple of rows, stepping back a column never takes it below
    // 1.
    if (s.current < s.top)
      s.top -= rows;
    break;
  case key::LEFT:
    // From the first column there is no item to the left, so the highlight goes to item 1 instead.
    if (s.current > rows) {
      s.current -= rows;
      if (s.current < s.top)
        s.top -= rows;
    } else {
      s.current = 1;
      s.top = 1;
    }
    break;
  default: // key::RIGHT
    // A short last column is entered at its last item. With 3 rows, 2 columns, 8 items, top 1 and
    // current 5, the highlight lands on 8 and top becomes 4.
    s.current = std::min(s.current + rows, s.count);
    if (s.current - s.top >= pageSize(s))
      s.top += rows;
    break;
  }
  return step;
}

int itemInSlot(const PickState &s, int row, int column) {
  if (row < 0 || row >= s.window.rows || column < 0 || column >= s.window.columns)
    return 0;
  // Slots count down each column first: with top 4 and 3 rows, slot (1, 1) holds item 4 + 3 + 1 =
  // 8.
  long item = static_cast<long>(s.top) + static_cast<long>(column) * s.window.rows + row;
  return item <= s.count ? static_cast<int>(item) : 0;
}

PickResult pickFromList(std::optional<PickState> &list, std::span<const std::string> items,
                        int start, KeyCode startKey, int normalAttr, int highlightAttr,
                        const PickWindow &window) {
  // A resume with no list shown yet has nothing to continue: it starts one.
  if (startKey != PICK_RESUME || !list)
    list = startPick(items, start, normalAttr, highlightAttr, window);
  // True at first so that a resumed list is painted again before its first key is read.
  bool redraw = true;
  for (;;) {
    if (redraw)
      drawWindow(*list, items);
    PickStep step = pickKey(*list, readKey());
    *list = step.state;
    if (step.endedBy)
      return PickResult{list->current, *step.endedBy};
    redraw = step.redraw;
  }
}

} // namespace console
