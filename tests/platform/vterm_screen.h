/*
 * Feeds raw bytes to a libvterm terminal and reads its screen back as text and RGB colours. feed
 * changes the libvterm state at once, and a later cell or line call asks that state afresh, so no
 * copy of the screen is kept here.
 */
#pragma once
// A libvterm screen for unit tests: bytes in, cells and lines back.
#include <string>
#include <string_view>
#include <vterm.h>

namespace test_vterm {

struct Cell {
  std::string text;
  VTermColor fg, bg;
};

class VtermScreen {
public:
  VtermScreen(int lines, int columns) : lines_(lines), columns_(columns) {
    vt_ = vterm_new(lines, columns);
    vterm_set_utf8(vt_, 1);
    screen_ = vterm_obtain_screen(vt_);
    // The hard reset puts the screen into its initial state before any input arrives.
    vterm_screen_reset(screen_, 1);
  }
  ~VtermScreen() { vterm_free(vt_); }
  VtermScreen(const VtermScreen &) = delete;
  VtermScreen &operator=(const VtermScreen &) = delete;

  void feed(std::string_view bytes) { vterm_input_write(vt_, bytes.data(), bytes.size()); }

  // 1-based line and column.
  Cell cell(int line, int column) const {
    VTermScreenCell c{};
    vterm_screen_get_cell(screen_, VTermPos{line - 1, column - 1}, &c);
    Cell out;
    // A code point outside ASCII becomes one '?', so an "e" with a combining accent reads as "e?".
    for (int k = 0; k < VTERM_MAX_CHARS_PER_CELL && c.chars[k] != 0; ++k)
      out.text += c.chars[k] < 0x80 ? static_cast<char>(c.chars[k]) : '?';
    if (out.text.empty())
      out.text = " ";
    // Indexed and default colours become RGB here, which lets sameColour compare the rgb members
    // directly.
    vterm_screen_convert_color_to_rgb(screen_, &c.fg);
    vterm_screen_convert_color_to_rgb(screen_, &c.bg);
    out.fg = c.fg;
    out.bg = c.bg;
    return out;
  }

  std::string line(int n) const {
    std::string text;
    for (int col = 1; col <= columns_; ++col)
      text += cell(n, col).text;
    return text;
  }

  int lines() const { return lines_; }
  int columns() const { return columns_; }

private:
  int lines_, columns_;
  VTerm *vt_ = nullptr;
  VTermScreen *screen_ = nullptr;
};

inline bool sameColour(const VTermColor &a, const VTermColor &b) {
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

} // namespace test_vterm
