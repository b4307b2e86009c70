#pragma once
#include "platform/keys.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

// What this terminal can do, from terminfo with built-in xterm, VT220 and
// Linux console values where the entry is missing or lacks them.
namespace platform {

struct TerminalCaps {
  std::string name;
  bool fromTerminfo = false;
  int colours = 0;
  bool autoMargins = true;
  bool eatsNewlineAtMargin = true; // xenl: the last column does not wrap at once
  std::string acsc;
  std::string enterLineDrawing;  // smacs
  std::string exitLineDrawing;   // rmacs
  std::string enableLineDrawing; // enacs, sent once at start
  bool cursorShapes = false;     // DECSCUSR
  bool linuxConsole = false;     // bell pitch and length escapes
  // smkx and rmkx: keypad application mode, so keypad Enter is told from
  // Ctrl+J. Left empty where that mode takes the keypad's moves away.
  std::string keypadOn, keypadOff;
  bool modifyOtherKeys = false; // xterm's CSI > 4 m is understood or ignored
  bool metaSendsEscape = false; // xterm's DECSET 1036 with XTSAVE/XTRESTORE
  std::vector<std::pair<std::string, KeyCode>> keys;
};

// Built-in values for a terminal name (used where terminfo has no entry).
TerminalCaps builtinCaps(std::string_view term);

// Reads the entry for `term` (TERM) through terminfo; fd is the terminal.
TerminalCaps loadTerminalCaps(const char *term, int fd);

// Removes terminfo padding ("$<5>") from a capability string.
std::string withoutPadding(std::string_view cap);

} // namespace platform
