#pragma once
#include "dialer/layout.h"

#include <array>
#include <cstddef>
#include <string_view>

// The key lines of the dialer's bottom row: each text kept together with the
// columns of its key names, which are painted in the keys colour.
namespace dialer {

// 1-based columns of one key name, both included.
struct KeySpan {
  int from, to;
};

template <std::size_t N> struct KeyLine {
  std::string_view text; // one screen row, CP437
  std::array<KeySpan, N> keys;

  constexpr KeyLine(std::string_view line, const KeySpan (&names)[N])
      : text(line), keys(std::to_array(names)) {}
};

// Every span lies on the line and covers one whole key name: it starts a word,
// holds no blank, and a ":" or a blank (or the line's end) follows it.
template <std::size_t N> constexpr bool keysFitText(const KeyLine<N> &line) {
  const auto size = static_cast<int>(line.text.size());
  auto at = [&](int col) { return line.text[static_cast<std::size_t>(col - 1)]; };
  for (KeySpan key : line.keys) {
    if (key.from < 1 || key.to < key.from || key.to > size)
      return false;
    if (key.from > 1 && at(key.from - 1) != ' ')
      return false;
    for (int col = key.from; col <= key.to; ++col)
      if (at(col) == ' ')
        return false;
    if (key.to < size && at(key.to + 1) != ':' && at(key.to + 1) != ' ')
      return false;
  }
  return true;
}

inline constexpr KeyLine BROWSE_KEY_LINE{
    "  F1:Hlp  F2:Dir  F3:Ini  F4:Txt  F5:Case  F6:Log  F7:Edt \xF9 Rtn:Dial  Esc:Exit  ",
    {{3, 4}, {11, 12}, {19, 20}, {27, 28}, {35, 36}, {44, 45}, {52, 53}, {61, 63}, {71, 73}}};
static_assert(BROWSE_KEY_LINE.text.size() == SCREEN_WIDTH && keysFitText(BROWSE_KEY_LINE));

inline constexpr KeyLine EDIT_KEY_LINE{
    "       F2:Save  F3:Add  F4:Del  F5:Sort  AltC:Clear  AltR:Rest \xFA Esc:Exit       ",
    {{8, 9}, {17, 18}, {25, 26}, {33, 34}, {42, 45}, {54, 57}, {66, 68}}};
static_assert(EDIT_KEY_LINE.text.size() == SCREEN_WIDTH && keysFitText(EDIT_KEY_LINE));

// While searching; the arrows are the Down and Up keys.
inline constexpr KeyLine SEARCH_KEY_LINE{
    "      \x19:Srch Down  \x18:Srch Up  F3:New  F5:Case  F6:Log \xF9 Rtn:Dial  Esc:Exit      ",
    {{7, 7}, {20, 20}, {31, 32}, {39, 40}, {48, 49}, {57, 59}, {67, 69}}};
static_assert(SEARCH_KEY_LINE.text.size() == SCREEN_WIDTH && keysFitText(SEARCH_KEY_LINE));
static_assert(SEARCH_KEY_LINE.text[SEARCH_NEW_KEY_DIGIT_COL - 2] == 'F' &&
              SEARCH_KEY_LINE.text[SEARCH_NEW_KEY_DIGIT_COL - 1] == '3');

} // namespace dialer
