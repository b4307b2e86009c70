#pragma once
#include <array>
#include <cstddef>
#include <string_view>

// A key line of a program's bottom row, built at compile time from its keys
// and the words after them, so that the columns of its key names (painted in
// the keys colour) follow from the text instead of being counted by hand.
namespace console {

// 1-based columns of one key name, both included.
struct KeySpan {
  int from, to;
  constexpr bool operator==(const KeySpan &) const = default;
};

// One key of a key line, shown as "key:word". `before` is what stands ahead
// of it instead of the line's gap (a divider such as " \xF9 "); the line's
// gap when empty.
struct KeyWord {
  std::string_view key;
  std::string_view word;
  std::string_view before = {};
};

template <std::size_t WIDTH, std::size_t N> struct KeyLine {
  std::array<char, WIDTH> chars{}; // one screen row or less, CP437
  std::array<KeySpan, N> keys{};

  constexpr std::string_view text() const { return {chars.data(), chars.size()}; }
};

// The line WIDTH characters wide: `lead` blanks, the keys in order with `gap`
// between two of them, blanks to the end. Keys that do not fit do not compile.
template <std::size_t WIDTH, std::size_t N>
constexpr KeyLine<WIDTH, N> buildKeyLine(std::size_t lead, std::string_view gap,
                                         const KeyWord (&keys)[N]) {
  KeyLine<WIDTH, N> line;
  line.chars.fill(' ');
  std::size_t at = lead;
  auto put = [&](std::string_view text) {
    if (text.size() > WIDTH - at)
      throw "the keys do not fit the key line";
    for (char c : text)
      line.chars[at++] = c;
  };
  if (lead > WIDTH)
    throw "the key line's lead is wider than the line";
  for (std::size_t k = 0; k < N; ++k) {
    if (k > 0)
      put(keys[k].before.empty() ? gap : keys[k].before);
    const int from = static_cast<int>(at) + 1;
    put(keys[k].key);
    line.keys[k] = KeySpan{from, static_cast<int>(at)};
    put(":");
    put(keys[k].word);
  }
  return line;
}

// Every span lies on the line and covers one whole key name: it starts a word,
// holds no blank, and a ":" or a blank (or the line's end) follows it.
template <std::size_t WIDTH, std::size_t N>
constexpr bool keysFitText(const KeyLine<WIDTH, N> &line) {
  const std::string_view text = line.text();
  const auto size = static_cast<int>(text.size());
  auto at = [&](int col) { return text[static_cast<std::size_t>(col - 1)]; };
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
