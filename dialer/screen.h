#pragma once
#include "dialer/dialer_state.h"
#include "dialer/key_lines.h"

#include <string_view>

// The dialer's screen routines, shared by every mode.
namespace dialer {

// Shows slots first..first+6 on rows 17-23 (row 20 in the bar colour); the
// record on row 20 becomes current. Returns first + 7 (normally stored in
// windowNext).
int drawWindow(Dialer &d, int firstSlot);

// The same rows without touching the current record: row 20 in `barAttr`.
void drawWindowRows(Dialer &d, int firstSlot, int barAttr);

// The message bar on row 20: 7 blanks, the text, blanks to 76 columns.
void showMessage(Dialer &d, std::string_view text);
void clearPromptArea(Dialer &d);
void showMode(Dialer &d);
void setMode(Dialer &d, std::string_view word);
void showFileName(Dialer &d);
void showFlags(Dialer &d);
void showKeyLine(Dialer &d);
void highlightKey(Dialer &d, int fromColumn, int toColumn);

// A key line on row 25 in the general colour, its key names highlighted.
void printKeyLineText(Dialer &d, std::string_view text);
template <std::size_t WIDTH, std::size_t N>
void printKeyLine(Dialer &d, const KeyLine<WIDTH, N> &line) {
  printKeyLineText(d, line.text());
  for (KeySpan key : line.keys)
    highlightKey(d, key.from, key.to);
}
void errorBeep(Dialer &d);
void returnToView(Dialer &d);

} // namespace dialer
