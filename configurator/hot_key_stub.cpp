// PLACEHOLDER until the hot-key capture lands: shows the two pairs and
// "captures" Alt+Space without reading a key.
#include "configurator/hot_key.h"

#include "configurator/field_rules.h"
#include "configurator/layout.h"
#include "console/screen_output.h"

namespace configurator {

void showHotKey(std::int16_t hotKey, const EditorColors &colors) {
  const HotKeyDigits digits = hotKeyDigits(hotKey);
  console::printAt(digits.mask, HOT_KEY_ROW, HOT_KEY_MASK_COL, colors.value);
  console::printAt(digits.scan, HOT_KEY_ROW, HOT_KEY_SCAN_COL, colors.value);
}

std::int16_t captureHotKey(const EditorColors &colors) {
  constexpr std::int16_t ALT_SPACE = 0x0839;
  showHotKey(ALT_SPACE, colors);
  return ALT_SPACE;
}

} // namespace configurator
