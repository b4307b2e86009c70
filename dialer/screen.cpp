#include "dialer/screen.h"

#include "console/screen_output.h"
#include "console/timing.h"

#include <algorithm>
#include <string>

namespace dialer {
namespace {

struct KeyName {
  int from, to;
};
constexpr KeyName BROWSE_KEYS[] = {{3, 4},   {11, 12}, {19, 20}, {27, 28}, {35, 36},
                                   {44, 45}, {52, 53}, {61, 63}, {71, 73}};

constexpr char DOT = '\xFA';

} // namespace

int drawWindow(Dialer &d, int firstSlot) {
  for (int k = 0; k < 7; ++k) {
    std::string row = " ";
    row += recordText(d.dir, firstSlot + k);
    row += ' ';
    std::replace(row.begin(), row.end(), '\0', ' ');
    int attr = k == 3 ? d.config.barColor : d.config.generalColor;
    console::printAt(row, 17 + k, 3, attr);
  }
  d.dir.currentSlot = firstSlot + 3;
  d.windowDrawn = true;
  return firstSlot + 7;
}

void showMessage(Dialer &d, std::string_view text) {
  std::string bar = "       ";
  bar += text;
  bar.resize(76, ' ');
  console::printAt(bar, CURRENT_ROW, 3, d.config.barColor);
}

void clearPromptArea(Dialer &d) {
  std::string rule(76, '\xC4');
  console::printAt(rule, 19, 3, d.config.generalColor);
  console::printAt(rule, 21, 3, d.config.generalColor);
  showMessage(d, " ");
}

void showMode(Dialer &d) {
  console::printAt(d.modeWord, PANEL_TOP, 74, d.config.headerColor);
}

void setMode(Dialer &d, std::string_view word) {
  d.modeWord = word;
  showMode(d);
}

void showFileName(Dialer &d) {
  std::string name = d.directoryPath;
  for (char &c : name)
    if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c + 32);
  if (name.size() > 34)
    name.erase(0, name.size() - 34);
  name.resize(34, ' ');
  console::printAt(name, PANEL_TOP, 19, d.config.headerColor);
}

void showFlags(Dialer &d) {
  std::string flags;
  flags += d.config.caseSensitive != 0 ? 'c' : DOT;
  flags += d.config.logCalls != 0 ? 'l' : DOT;
  console::printAt(flags, PANEL_TOP, 69, d.config.headerColor);
}

void showKeyLine(Dialer &d) {
  console::printAt(BROWSE_KEY_LINE, PANEL_BOTTOM, 1, d.config.generalColor);
  for (auto key : BROWSE_KEYS)
    highlightKey(d, key.from, key.to);
}

void highlightKey(Dialer &d, int fromColumn, int toColumn) {
  console::paintAttr(PANEL_BOTTOM, fromColumn, PANEL_BOTTOM, toColumn, d.config.keysColor);
}

void errorBeep(Dialer &d) {
  console::tone(d.config.toneFrequency, 2);
}

void returnToView(Dialer &d) {
  setMode(d, "View");
  d.dir.windowNext = drawWindow(d, d.dir.currentSlot - 3);
  showKeyLine(d);
}

} // namespace dialer
