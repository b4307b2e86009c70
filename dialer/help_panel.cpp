// The F1 key summary.
#include "dialer/help_panel.h"

#include "console/keyboard.h"
#include "console/screen_output.h"
#include "dialer/layout.h"
#include "dialer/screen.h"

#include <array>
#include <string_view>

namespace dialer {
namespace {

struct HelpLine {
  int row;
  int col;
  std::string_view text;
};

// The bar row's line is two columns wider so that it also blanks the markers.
constexpr std::array<HelpLine, 7> HELP_LINES{{
    {17, 3, "F1 : Display Help Screen     \xB3 aC  : Clear Edit Line      \xB3 Up   : Prev.Rc. "},
    {18, 3, "F2 : Load Directory File     \xB3 aR  : Restore Edit Line    \xB3 Down : Next Rc. "},
    {19, 3, "F3 : Search for Initials     \xB3 Rtn : Dial Current Number  \xB3 PgUp : Screen Up"},
    {20, 2, " F4 : Search for Text         \xB3^Rtn : Dial Strip Acc.Code  \xB3 PgDn : Screen Dn "},
    {21, 3, "F5 : Toggle Case Sensitivity \xB3 Esc : Exit to DOS / App.   \xB3 Home : First Rc."},
    {22, 3, "F6 : Toggle Log Function     \xB3 A-Z : First Rc. by Letter  \xB3 End  : Last Rc. "},
    {23, 3, "F7 : Edit Current Record     \xB3 F8  : Calls (the Call Log) \xB3 Tab  : Next Col."},
}};

// The key names of the three columns, painted in the keys colour.
struct KeyBlock {
  int top, left, bottom, right;
};
constexpr std::array<KeyBlock, 3> HELP_KEY_BLOCKS{{
    {WINDOW_TOP, 3, WINDOW_BOTTOM, 4},
    {WINDOW_TOP, 33, WINDOW_BOTTOM, 36},
    {WINDOW_TOP, 63, WINDOW_BOTTOM, 66},
}};

// Row 25 loses every highlight but Esc's.
constexpr int KEY_LINE_PLAIN_LAST_COL = 63;

} // namespace

void showHelpPanel(Dialer &d) {
  setMode(d, "Help");
  for (const HelpLine &line : HELP_LINES)
    console::printAt(line.text, line.row, line.col, d.config.generalColor);
  for (const KeyBlock &block : HELP_KEY_BLOCKS)
    console::paintAttr(block.top, block.left, block.bottom, block.right, d.config.keysColor);
  console::paintAttr(KEY_LINE_ROW, FIRST_COL, KEY_LINE_ROW, KEY_LINE_PLAIN_LAST_COL,
                     d.config.generalColor);
  console::markCurrentItem(HELP_LINES.front().row, HELP_LINES.front().col);
  console::readKey();
}

} // namespace dialer
