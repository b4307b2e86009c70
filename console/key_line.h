#pragma once
#include <array>
#include <cstddef>
#include <string_view>

// A key line of a program's bottom row: its text kept together with the
// columns of its key names, which are painted in the keys colour.
namespace console {

// 1-based columns of one key name, both included.
struct KeySpan {
  int from, to;
};

template <std::size_t N> struct KeyLine {
  std::string_view text; // one screen row or less, CP437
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

} // namespace console
