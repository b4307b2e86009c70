#pragma once
#include "console/screen_output.h"

// The text cursor as the configuration program moves it.
namespace configurator {

// The cursor on (row, col), its shape as it is.
void moveCursor(int row, int col);

// The cursor on (row, col), its shape as it is, shown even if it was hidden.
void showCursorAt(int row, int col);

// The cursor visible on (row, col) with the shape.
void showCursor(int row, int col, console::CursorShape shape);

} // namespace configurator
