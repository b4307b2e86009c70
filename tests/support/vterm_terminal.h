#pragma once
// The tests' one libvterm terminal: bytes from a program in, its answers to
// queries out, the screen read back as cells and lines. The pty harness, the
// backend's pseudo-terminal tests and the frame tests all read through it.
//
// Rows and columns are 0-based (row 0 is the top line).
#include <vterm.h>

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace test_vterm {

// What the output does besides the cells, for a terminal that follows it.
struct Events {
  // The terminal's replies to queries as they come; unset, they wait for
  // takeAnswers().
  std::function<void(std::string_view)> answer;
  std::function<void(VTermProp, const VTermValue &)> property;
  std::function<void()> bell;
  // A line scrolled off the top, trailing blanks removed.
  std::function<void(std::string)> scrolledOff;
};

// A cell's text in UTF-8, base character plus combining: " " when empty, ""
// for the right half of a wide character.
std::string cellText(const VTermScreenCell &cell);
bool isWideContinuation(const VTermScreenCell &cell);

bool sameColour(const VTermColor &a, const VTermColor &b);

class Terminal {
public:
  // `altScreen`: the program may switch to the alternate screen (as xterm
  // lets it); off, the switch is ignored.
  Terminal(int rows, int cols, Events events = {}, bool altScreen = false);
  ~Terminal();
  Terminal(const Terminal &) = delete;
  Terminal &operator=(const Terminal &) = delete;

  // From now on lines scrolled off the top are kept, and a taller screen
  // takes the last of them back, as urxvt, VTE, tmux and GNU screen do
  // (without, a grow adds blank lines at the bottom, as xterm and kitty do).
  void pullBackScrollback();

  void feed(std::string_view bytes);
  // The replies written since the last call (when no answer handler is set).
  std::string takeAnswers();
  void resize(int rows, int cols);

  int rows() const;
  int cols() const;
  // Throws std::out_of_range outside the screen.
  VTermScreenCell cell(int row, int col) const;
  std::string cellText(int row, int col) const { return test_vterm::cellText(cell(row, col)); }
  // The row's text, trailing blanks removed.
  std::string rowText(int row) const;
  // The colour as red, green and blue, whatever form the cell holds it in.
  VTermColor rgb(VTermColor colour) const;
  VTermPos cursor() const;

  // What the screen's callbacks reach: the events and the kept lines.
  struct Hooks {
    Events events;
    bool keepLines = false;
    std::vector<std::vector<VTermScreenCell>> keptLines;
  };

private:
  VTerm *vt_ = nullptr;
  VTermScreen *screen_ = nullptr;
  std::unique_ptr<Hooks> hooks_;
};

} // namespace test_vterm
