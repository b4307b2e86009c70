/*
 * Runs a libvterm emulator for tests: feed() has the program's bytes parsed into screen cells, and
 * cell() and rowText() read them back. Side effects arrive through C callbacks, whose user pointer
 * is the terminal's Hooks object, and go on to the handlers in Events that are set. Replies to
 * queries go to the answer handler or, without one, wait in libvterm for takeAnswers(). Lines
 * leaving the top are stored in Hooks only after pullBackScrollback(), and a growing screen takes
 * them back, newest first.
 */
#include "tests/support/vterm_terminal.h"

#include <cstdint>
#include <stdexcept>

namespace test_vterm {
namespace {

// libvterm marks the right half of a wide character with this.
constexpr std::uint32_t WIDE_CONTINUATION = 0xFFFFFFFF;

// Picks one to four bytes by the size of the code point. U+2500 takes the three-byte branch: E0|2,
// 80|14, 80|00 in hex, giving E2 94 80.
void appendUtf8(std::string &out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

void trimTrailingBlanks(std::string &text) {
  // For a text of blanks only, find_last_not_of gives npos, and npos + 1 wraps to 0, so everything
  // is erased.
  text.erase(text.find_last_not_of(' ') + 1);
}

Terminal::Hooks &hooksOf(void *user) {
  return *static_cast<Terminal::Hooks *>(user);
}

Events &eventsOf(void *user) {
  return hooksOf(user).events;
}

void onOutput(const char *bytes, size_t len, void *user) {
  eventsOf(user).answer(std::string_view(bytes, len));
}

int onProperty(VTermProp prop, VTermValue *value, void *user) {
  if (const auto &handler = eventsOf(user).property)
    handler(prop, *value);
  return 1;
}

int onBell(void *user) {
  if (const auto &handler = eventsOf(user).bell)
    handler();
  return 1;
}

int onScrollOff(int cols, const VTermScreenCell *cells, void *user) {
  // The cells are copied because the pointer is libvterm's own. Keeping lines and reporting them
  // are independent of each other.
  if (hooksOf(user).keepLines)
    hooksOf(user).keptLines.emplace_back(cells, cells + cols);
  if (const auto &handler = eventsOf(user).scrolledOff) {
    std::string line;
    for (int c = 0; c < cols; ++c)
      line += cellText(cells[c]);
    trimTrailingBlanks(line);
    handler(std::move(line));
  }
  return 1;
}

int onPullBack(int cols, VTermScreenCell *cells, void *user) {
  auto &lines = hooksOf(user).keptLines;
  // 0 tells libvterm that there is no line to take back.
  if (lines.empty())
    return 0;
  // The width may have changed since the line was kept. Missing cells are filled with empty ones,
  // which read as blanks, and cells beyond `cols` are dropped.
  for (int c = 0; c < cols; ++c)
    cells[c] = static_cast<std::size_t>(c) < lines.back().size()
                   ? lines.back()[static_cast<std::size_t>(c)]
                   : VTermScreenCell{};
  lines.pop_back();
  return 1;
}

const VTermScreenCallbacks SCREEN_CALLBACKS = {
    .damage = nullptr,
    .moverect = nullptr,
    .movecursor = nullptr,
    .settermprop = onProperty,
    .bell = onBell,
    .resize = nullptr,
    .sb_pushline = onScrollOff,
    .sb_popline = onPullBack,
};

} // namespace

std::string cellText(const VTermScreenCell &cell) {
  if (cell.chars[0] == WIDE_CONTINUATION)
    return "";
  if (cell.chars[0] == 0)
    return " ";
  std::string text;
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    appendUtf8(text, cell.chars[i]);
  return text;
}

bool isWideContinuation(const VTermScreenCell &cell) {
  return cell.chars[0] == WIDE_CONTINUATION;
}

bool sameColour(const VTermColor &a, const VTermColor &b) {
  // Looks only at the red, green and blue members, which an indexed colour does not fill. Pass
  // both colours through Terminal::rgb() first.
  return a.rgb.red == b.rgb.red && a.rgb.green == b.rgb.green && a.rgb.blue == b.rgb.blue;
}

Terminal::Terminal(int rows, int cols, Events events, bool altScreen)
    : hooks_(std::make_unique<Hooks>(Hooks{std::move(events), false, {}})) {
  vt_ = vterm_new(rows, cols);
  if (!vt_)
    throw std::runtime_error("vterm_new failed");
  vterm_set_utf8(vt_, 1);
  // Set only when there is a handler: once a callback is installed, libvterm passes replies to it
  // and takeAnswers() finds nothing.
  if (hooks_->events.answer)
    vterm_output_set_callback(vt_, onOutput, hooks_.get());
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen_, &SCREEN_CALLBACKS, hooks_.get());
  if (altScreen)
    vterm_screen_enable_altscreen(screen_, 1);
  // The screen has to be reset before its first use.
  vterm_screen_reset(screen_, 1);
}

Terminal::~Terminal() {
  // Frees the screen along with the terminal. hooks_ is destroyed only after this body, so the
  // callbacks' target outlives libvterm.
  vterm_free(vt_);
}

void Terminal::pullBackScrollback() {
  hooks_->keepLines = true;
}

void Terminal::feed(std::string_view bytes) {
  vterm_input_write(vt_, bytes.data(), bytes.size());
}

std::string Terminal::takeAnswers() {
  std::string answers;
  char buf[256];
  std::size_t len;
  // Replies longer than the buffer come out in pieces of up to 256 bytes, until a read gives 0.
  while ((len = vterm_output_read(vt_, buf, sizeof buf)) > 0)
    answers.append(buf, len);
  return answers;
}

void Terminal::resize(int rows, int cols) {
  vterm_set_size(vt_, rows, cols);
}

int Terminal::rows() const {
  int r = 0, c = 0;
  vterm_get_size(vt_, &r, &c);
  return r;
}

int Terminal::cols() const {
  int r = 0, c = 0;
  vterm_get_size(vt_, &r, &c);
  return c;
}

VTermScreenCell Terminal::cell(int row, int col) const {
  if (row < 0 || row >= rows() || col < 0 || col >= cols())
    throw std::out_of_range("cell outside the screen: " + std::to_string(row) + "," +
                            std::to_string(col));
  VTermScreenCell c{};
  vterm_screen_get_cell(screen_, VTermPos{row, col}, &c);
  return c;
}

std::string Terminal::rowText(int row) const {
  std::string text;
  for (int col = 0; col < cols(); ++col)
    text += cellText(row, col);
  trimTrailingBlanks(text);
  return text;
}

VTermColor Terminal::rgb(VTermColor colour) const {
  // Converts the by-value parameter, so the caller's colour keeps its form.
  vterm_screen_convert_color_to_rgb(screen_, &colour);
  return colour;
}

VTermPos Terminal::cursor() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos;
}

} // namespace test_vterm
