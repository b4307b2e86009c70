#pragma once
#include "platform/keys.h"
#include "platform/terminal/terminal_pen.h"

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
  bool directColour = false; // 24-bit colour (terminfo RGB, or tmux's Tc)
  bool autoMargins = true;
  bool eatsNewlineAtMargin = true; // xenl: the last column does not wrap at once
  std::string acsc;
  std::string enterLineDrawing;  // smacs
  std::string exitLineDrawing;   // rmacs
  std::string enableLineDrawing; // enacs, sent once at start
  bool cursorShapes = false;     // DECSCUSR
  bool linuxConsole = false;     // bell pitch and length escapes
  // Scrolling a band of lines, each only where the entry's string is the
  // sequence we send (DECSTBM, LF, RI, SU, SD).
  bool scrollRegion = false;     // csr
  bool index = false;            // ind
  bool reverseIndex = false;     // ri
  bool parmIndex = false;        // indn
  bool parmReverseIndex = false; // rin
  bool backColourErase = false;  // bce
  bool eraseChars = false;       // ech is CSI n X
  // smkx and rmkx: keypad application mode, so keypad Enter is told from
  // Ctrl+J. Left empty where that mode takes the keypad's moves away.
  std::string keypadOn, keypadOff;
  bool modifyOtherKeys = false; // xterm's CSI > 4 m is understood or ignored
  bool metaSendsEscape = false; // xterm's DECSET 1036 with XTSAVE/XTRESTORE
  std::vector<std::pair<std::string, KeyCode>> keys;
};

// What the colour mode is chosen from: the environment and terminfo.
struct ColourFacts {
  std::string_view colorTerm; // COLORTERM
  std::string_view palette;   // ZAM_PALETTE
  int colours = 0;            // terminfo colors
  bool directColour = false;  // terminfo RGB or Tc
  // Inside GNU screen (TERM screen*, not tmux): COLORTERM there is the outer
  // terminal's, passed on, and screen itself does not show 24-bit colour.
  bool gnuScreen = false;
};

// Whether TERM and TMUX say the programs run inside GNU screen (tmux may
// set TERM to screen too, but sets TMUX).
bool insideGnuScreen(std::string_view term, std::string_view tmux);

// 24-bit colour where the terminal says it has it (COLORTERM truecolor or
// 24bit, except inside GNU screen; terminfo RGB or Tc), else the 256-colour
// palette where terminfo has 256 colours, else the terminal's named colours;
// ZAM_PALETTE=terminal asks for the named colours whatever the terminal has.
// Fewer than 8 colours is monochrome in any case.
ColourDepth colourModeFor(const ColourFacts &facts);

// Built-in values for a terminal name (used where terminfo has no entry).
TerminalCaps builtinCaps(std::string_view term);

// Reads the entry for `term` (TERM) through terminfo; fd is the terminal.
TerminalCaps loadTerminalCaps(const char *term, int fd);

// Removes terminfo padding ("$<5>") from a capability string.
std::string withoutPadding(std::string_view cap);

} // namespace platform
