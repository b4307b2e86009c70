#pragma once
#include <cstdint>
#include <string_view>

// Cell output on the text screen. Rows and columns are 1-based; only the low
// byte of an attribute is used.
namespace console {

inline constexpr int VIDEO_MONO = 1;
inline constexpr int VIDEO_COLOR = 7;

// 7 on a colour terminal, 1 on a monochrome one or where NO_COLOR is set;
// probed once.
int detectVideo();

// NO_COLOR is set (not empty): the programs keep to the monochrome colours.
bool coloursRefused();

struct VideoInfo {
  int mode = 3; // 3 colour text, 7 monochrome text
  int page = 0;
  int pageSize = 4096;
  int rows = 25;
  int columns = 80;
};
VideoInfo getVideoInfo();

// Writes the text into consecutive cells from (row, col), continuing on the
// next row past column 80. Attribute 255 keeps every cell's attribute.
void printAt(std::string_view text, int row, int col, int attr);

// Sets the attribute of every cell of the rectangle (255 is written as is).
void paintAttr(int top, int left, int bottom, int right, int attr, int page = -1);

// Blanks the rectangle with the attribute; 255 keeps the attributes.
void clearRect(int top, int left, int bottom, int right, int attr, int page = -1);

// CursorState word: shape in the low word (start line high byte, end line low
// byte), position in the high word (row high byte, column low byte, 0-based).
using CursorWord = std::uint32_t;

void hideCursor();
// The item a highlight marks starts at (row, col): a hidden cursor waits
// there, so that a screen reader that follows the cursor reads that item.
// Any visible cursor (an input field's) stays where it is.
void markCurrentItem(int row, int col);
CursorWord saveCursor();
void restoreCursor(CursorWord saved);

struct CursorShape {
  int startLine = 0;
  int endLine = 0;
};
CursorShape getCursorShape();

} // namespace console
