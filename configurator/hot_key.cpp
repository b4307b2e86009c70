// The pop-up's hot key on row 23: its display and its capture from raw make
// codes.
#include "configurator/hot_key.h"

#include "configurator/cursor.h"
#include "configurator/layout.h"

#include "console/keyboard.h"
#include "console/screen_output.h"
#include "console/timing.h"

#include <optional>
#include <string>

namespace configurator {
namespace {

constexpr int REFUSED_HERTZ = 500;
constexpr int REFUSED_TICKS = 2;
constexpr int LAST_MAKE_CODE = 127;

// The shift-flag bits of the four modifier keys' make codes.
struct ModifierKey {
  int makeCode;
  int bit;
};
constexpr ModifierKey MODIFIER_KEYS[] = {
    {54, 1}, // right Shift
    {42, 2}, // left Shift
    {29, 4}, // Ctrl
    {56, 8}, // Alt
};

std::string twoHexDigits(int value) {
  static constexpr char DIGITS[] = "0123456789ABCDEF";
  return std::string{DIGITS[(value >> 4) & 0xF], DIGITS[value & 0xF]};
}

// Two blanks in the input colour, with the cursor on the first.
void openInput(int col, const EditorColors &colors) {
  console::paintAttr(HOT_KEY_ROW, col, HOT_KEY_ROW, col + 1, colors.input);
  showCursorAt(HOT_KEY_ROW, col);
  console::printAt("  ", HOT_KEY_ROW, col, colors.input);
}

// The next make code; releases and prefixes (128 and above) are passed over.
// nullopt: the terminal went away.
std::optional<int> nextMakeCode() {
  for (;;) {
    int code = console::captureScanCode();
    if (code == 0)
      return std::nullopt;
    if (code > 0 && code <= LAST_MAKE_CODE)
      return code;
  }
}

// The next modifier press as its bit; other keys are refused with a tone.
std::optional<int> nextModifierBit() {
  for (;;) {
    std::optional<int> code = nextMakeCode();
    if (!code)
      return std::nullopt;
    for (const ModifierKey &m : MODIFIER_KEYS)
      if (m.makeCode == *code)
        return m.bit;
    console::tone(REFUSED_HERTZ, REFUSED_TICKS);
  }
}

} // namespace

void showHotKey(std::int16_t hotKey, const EditorColors &colors) {
  auto bits = static_cast<std::uint16_t>(hotKey);
  console::printAt(twoHexDigits(bits >> 8), HOT_KEY_ROW, HOT_KEY_MASK_COL, colors.value);
  console::printAt(twoHexDigits(bits & 0xFF), HOT_KEY_ROW, HOT_KEY_SCAN_COL, colors.value);
}

std::int16_t captureHotKey(const EditorColors &colors) {
  openInput(HOT_KEY_MASK_COL, colors);
  std::optional<int> first = nextModifierBit();
  if (!first)
    return 0;
  std::optional<int> second = nextModifierBit();
  if (!second)
    return 0;
  // The same key twice is that key alone.
  int mask = *first == *second ? *first : *first + *second;
  console::printAt(twoHexDigits(mask), HOT_KEY_ROW, HOT_KEY_MASK_COL, colors.value);

  openInput(HOT_KEY_SCAN_COL, colors);
  std::optional<int> scanCode = nextMakeCode();
  if (!scanCode)
    return 0;
  console::printAt(twoHexDigits(*scanCode), HOT_KEY_ROW, HOT_KEY_SCAN_COL, colors.value);
  return static_cast<std::int16_t>(mask * 256 + *scanCode);
}

} // namespace configurator
