#pragma once
#include "console/keyboard.h"

// The chooser's grid of the 128 non-blinking attributes, 8 backgrounds by 16
// foregrounds, and how its keys move through it: pure rules, no screen.
namespace configurator {

inline constexpr int GRID_BACKGROUNDS = 8;  // grid rows
inline constexpr int GRID_FOREGROUNDS = 16; // grid columns
inline constexpr int GRID_COLORS = GRID_BACKGROUNDS * GRID_FOREGROUNDS;

struct GridCell {
  int background = 0; // 0-7
  int foreground = 0; // 0-15
  friend constexpr bool operator==(GridCell, GridCell) = default;
};

// The attribute a cell shows, which is also the number the chooser returns.
constexpr int cellColor(GridCell cell) {
  return cell.background * GRID_FOREGROUNDS + cell.foreground;
}

// The cell a colour number starts on. Typed numbers are not range-checked, so
// the cursor must still land on the grid: a number past 127 starts on its
// colour without the blink bit and the bits above it, a negative one on the
// top-left cell.
constexpr GridCell startCell(int number) {
  int n = number < 0 ? 0 : number % GRID_COLORS;
  return GridCell{n / GRID_FOREGROUNDS, n % GRID_FOREGROUNDS};
}

enum class GridExit {
  none,   // still choosing
  accept, // the cell's colour is the choice
  keep,   // left without a choice: the old number stays
};

struct GridStep {
  GridCell cell;
  GridExit exit = GridExit::none;
};

// One key in the grid. The arrows move and wrap around within the row or
// column; Esc, or a terminal that went away, leaves the number as it was;
// every other key accepts the cell.
constexpr GridStep stepGrid(console::KeyCode key, GridCell at) {
  auto wrap = [](int value, int count) { return (value + count) % count; };
  switch (key) {
  case console::key::LEFT:
    return {{at.background, wrap(at.foreground - 1, GRID_FOREGROUNDS)}};
  case console::key::RIGHT:
    return {{at.background, wrap(at.foreground + 1, GRID_FOREGROUNDS)}};
  case console::key::UP:
    return {{wrap(at.background - 1, GRID_BACKGROUNDS), at.foreground}};
  case console::key::DOWN:
    return {{wrap(at.background + 1, GRID_BACKGROUNDS), at.foreground}};
  case console::key::ESC:
  case console::key::HANGUP:
    return {at, GridExit::keep};
  default:
    return {at, GridExit::accept};
  }
}

} // namespace configurator
