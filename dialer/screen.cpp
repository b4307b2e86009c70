/*
 * Paints the dialer's panel: the seven-record window, the message bar, the status row and the key
 * line. The message bar and the current record share one row, so a message hides that record until
 * the window is drawn again. drawWindow is the routine here that moves the current record, while
 * drawWindowRows just paints. Its result has to be stored in windowNext by the caller, as
 * returnToView does.
 */
#include "dialer/screen.h"

#include "base/text.h"
#include "console/screen_output.h"
#include "console/timing.h"
#include "dialer/key_lines.h"

#include <algorithm>
#include <string>

namespace dialer {
namespace {

constexpr char DOT = '\xFA';
constexpr char RULE = '\xC4';
constexpr int ERROR_BEEP_TICKS = 2;

} // namespace

void drawWindowRows(Dialer &d, int firstSlot, int barAttr) {
  for (int row = WINDOW_TOP; row <= WINDOW_BOTTOM; ++row) {
    std::string text = " ";
    text += recordText(d.dir, firstSlot + (row - WINDOW_TOP));
    text += ' ';
    // Zero bytes are painted as blanks; the change is made to this copy, so the record keeps them.
    std::replace(text.begin(), text.end(), '\0', ' ');
    int attr = row == CURRENT_ROW ? barAttr : d.config.generalColor;
    console::printAt(text, row, WINDOW_COL, attr);
  }
}

int drawWindow(Dialer &d, int firstSlot) {
  drawWindowRows(d, firstSlot, d.config.barColor);
  console::markCurrentItem(CURRENT_ROW, EDIT_COL);
  d.dir.currentSlot = barSlotOf(firstSlot);
  d.windowDrawn = true;
  return windowNextOf(firstSlot);
}

void showMessage(Dialer &d, std::string_view text) {
  std::string bar(MESSAGE_INDENT, ' ');
  bar += text;
  // Pads a short text so nothing of the record or an earlier message stays behind it, and cuts a
  // text too long for the bar.
  bar.resize(MESSAGE_WIDTH, ' ');
  console::printAt(bar, CURRENT_ROW, MESSAGE_COL, d.config.barColor);
  // A notice is read from its start; a question's answer goes a blank after it.
  int at = MESSAGE_COL + MESSAGE_INDENT;
  // "Save Directory (y/n) ?" has 22 characters, so the cursor mark goes 23 columns right of the
  // text's start; the minimum keeps it on the bar.
  if (text.ends_with('?'))
    at = std::min(MESSAGE_COL + MESSAGE_WIDTH - 1, at + static_cast<int>(text.size()) + 1);
  console::markCurrentItem(CURRENT_ROW, at);
}

void clearPromptArea(Dialer &d) {
  std::string rule(WINDOW_WIDTH, RULE);
  console::printAt(rule, RULE_ABOVE_BAR_ROW, WINDOW_COL, d.config.generalColor);
  console::printAt(rule, RULE_BELOW_BAR_ROW, WINDOW_COL, d.config.generalColor);
  showMessage(d, " ");
}

void showMode(Dialer &d) {
  console::printAt(d.modeWord, STATUS_ROW, MODE_COL, d.config.headerColor);
}

void setMode(Dialer &d, std::string_view word) {
  d.modeWord = word;
  showMode(d);
}

void showFileName(Dialer &d) {
  std::string name = console::lowerCase(d.directoryPath);
  // A long path loses its front, so the file's own name at the end stays readable.
  if (name.size() > FILE_NAME_WIDTH)
    name.erase(0, name.size() - FILE_NAME_WIDTH);
  name.resize(FILE_NAME_WIDTH, ' ');
  console::printAt(name, STATUS_ROW, FILE_NAME_COL, d.config.headerColor);
}

void showFlags(Dialer &d) {
  std::string flags;
  flags += d.config.caseSensitive != 0 ? 'c' : DOT;
  flags += d.config.logCalls != 0 ? 'l' : DOT;
  console::printAt(flags, STATUS_ROW, FLAGS_COL, d.config.headerColor);
}

void showKeyLine(Dialer &d) {
  printKeyLine(d, BROWSE_KEY_LINE);
}

void printKeyLineText(Dialer &d, std::string_view text) {
  console::printAt(text, KEY_LINE_ROW, FIRST_COL, d.config.generalColor);
}

void highlightKey(Dialer &d, int fromColumn, int toColumn) {
  console::paintAttr(KEY_LINE_ROW, fromColumn, KEY_LINE_ROW, toColumn, d.config.keysColor);
}

void errorBeep(Dialer &d) {
  console::tone(d.config.toneFrequency, ERROR_BEEP_TICKS);
}

void returnToView(Dialer &d) {
  setMode(d, "View");
  // The first slot is worked out from the current one, so the same record comes back to the bar.
  d.dir.windowNext = drawWindow(d, windowFirstFor(d.dir.currentSlot));
  showKeyLine(d);
}

} // namespace dialer
