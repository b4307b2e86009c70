/*
 * Works out what a terminal can do from its name and its terminfo entry. loadTerminalCaps starts
 * from the guesses of builtinCaps and, if an entry is found, lays its values over them; some
 * guesses survive a silent entry and others are replaced regardless. colourModeFor separately
 * chooses a colour depth from facts its caller supplies. The terminfo calls work on the library's
 * global current terminal, so the lookups are valid only between setupterm and del_curterm.
 */
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/escapes.h"

// terminfo's header defines macros with common names; it comes last.
#include <curses.h>
#include <term.h>

namespace platform {
namespace {

// Pairs as in terminfo's acsc: the VT100 name of a line-drawing character, then the byte to send
// for it. Both tables map each name to itself; the Linux one also has + , - . 0 h and i.
constexpr std::string_view VT100_ACSC = "``aaffggjjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";
constexpr std::string_view LINUX_ACSC =
    "++,,--..00``aaffgghhiijjkkllmmnnooppqqrrssttuuvvwwxxyyzz{{||}}~~";

bool startsWithAny(std::string_view name, std::initializer_list<std::string_view> prefixes) {
  for (std::string_view p : prefixes)
    if (name.starts_with(p))
      return true;
  return false;
}

// Terminals known to take DECSCUSR even where their entry lacks Ss.
bool knownCursorShapes(std::string_view name) {
  // "st" is compared whole below, because as a prefix it would take in any name starting with
  // those two letters.
  return startsWithAny(name, {"xterm", "rxvt-unicode", "kitty", "alacritty", "foot", "tmux", "st-",
                              "vte", "gnome", "konsole", "wezterm", "contour", "mintty"}) ||
         name == "st";
}

// The Linux console and rxvt send keypad digits in application mode whatever
// Num Lock says, and send CR for keypad Enter anyway: no application mode.
bool keypadModeTakesMoves(std::string_view name) {
  return startsWithAny(name, {"linux", "rxvt"});
}

struct KeyCap {
  const char *cap;
  KeyCode key;
};
constexpr KeyCap KEY_CAPS[] = {
    {"kcuu1", key::UP},   {"kcud1", key::DOWN}, {"kcub1", key::LEFT},     {"kcuf1", key::RIGHT},
    {"khome", key::HOME}, {"kend", key::END},   {"kpp", key::PGUP},       {"knp", key::PGDN},
    {"kich1", key::INS},  {"kdch1", key::DEL},  {"kf1", key::F1},         {"kf2", key::F2},
    {"kf3", key::F3},     {"kf4", key::F4},     {"kf5", key::F5},         {"kf6", key::F6},
    {"kf7", key::F7},     {"kf8", key::F8},     {"kf9", key::F9},         {"kf10", key::F10},
    {"kf11", key::F11},   {"kf12", key::F12},   {"kcbt", key::SHIFT_TAB}, {"kent", key::ENTER},
};

// tigetstr gives null for a capability the entry lacks and -1 for a name that is no string
// capability; both become an empty string, which callers take as absent.
std::string stringCap(const char *name) {
  char *value = tigetstr(const_cast<char *>(name));
  if (value == nullptr || value == reinterpret_cast<char *>(-1))
    return {};
  return withoutPadding(value);
}

// A user-defined capability present in any of the three kinds (ncurses
// writes RGB as a flag, a number or a string, depending on the entry).
bool extendedCapPresent(const char *name) {
  char *cap = const_cast<char *>(name);
  if (tigetflag(cap) > 0 || tigetnum(cap) > 0)
    return true;
  char *value = tigetstr(cap);
  return value != nullptr && value != reinterpret_cast<char *>(-1);
}

} // namespace

// Drops terminfo's delay marks: in "ab$<5>c" k jumps from 2 to the '>' at 5 and the loop goes on
// with c, giving "abc". A "$<" that is never closed is kept as text.
std::string withoutPadding(std::string_view cap) {
  std::string out;
  for (std::size_t k = 0; k < cap.size(); ++k) {
    if (cap[k] == '$' && k + 1 < cap.size() && cap[k + 1] == '<') {
      std::size_t end = cap.find('>', k);
      if (end != std::string_view::npos) {
        k = end;
        continue;
      }
    }
    out += cap[k];
  }
  return out;
}

ColourDepth colourModeFor(const ColourFacts &facts) {
  ColourDepth named = colourDepthFor(facts.colours);
  // Comes first so that a claim of direct colour can neither colour a mono terminal nor override
  // the "terminal" palette.
  if (named == ColourDepth::MONO || facts.palette == "terminal")
    return named;
  // Programs inside GNU Screen can inherit COLORTERM from the terminal around it, so the claim is
  // ignored there; directColour still counts.
  bool claimed = !facts.gnuScreen && (facts.colorTerm == "truecolor" || facts.colorTerm == "24bit");
  if (facts.directColour || claimed)
    return ColourDepth::DIRECT;
  if (facts.colours >= 256)
    return ColourDepth::COLOURS_256;
  return named;
}

// tmux sessions may use a "screen" name too, so a value in tmux rules GNU Screen out.
bool insideGnuScreen(std::string_view term, std::string_view tmux) {
  return term.starts_with("screen") && tmux.empty();
}

TerminalCaps builtinCaps(std::string_view term) {
  TerminalCaps caps;
  caps.name = std::string(term);
  // Returns early: whatever is not set here, such as keypad strings and cursor shapes, keeps its
  // default.
  if (term.starts_with("linux")) {
    caps.colours = 8;
    caps.acsc = LINUX_ACSC;
    caps.enterLineDrawing = escape::shiftOut();
    caps.exitLineDrawing = escape::shiftIn();
    caps.enableLineDrawing = escape::lineDrawingInG1();
    caps.linuxConsole = true;
    caps.scrollRegion = caps.index = caps.reverseIndex = true;
    caps.eraseChars = true;
    return caps;
  }
  caps.acsc = VT100_ACSC;
  caps.enterLineDrawing = escape::lineDrawingInG0();
  caps.exitLineDrawing = escape::asciiInG0();
  bool mono = term.ends_with("-mono") || term.ends_with("-m") || term == "dumb";
  if (startsWithAny(term, {"vt", "dumb"}) || mono) {
    caps.colours = 0;
  } else {
    // Tested before "16color", so the larger count wins: "xterm-direct" gets 256 and the
    // directColour flag, "xterm-16color" 16 and plain "xterm" 8.
    bool many = term.find("256color") != std::string_view::npos ||
                term.find("direct") != std::string_view::npos;
    bool sixteen = term.find("16color") != std::string_view::npos;
    caps.colours = many ? 256 : sixteen ? 16 : 8;
    caps.directColour = term.find("direct") != std::string_view::npos;
  }
  caps.cursorShapes = knownCursorShapes(term);
  if (term != "dumb") {
    caps.scrollRegion = caps.index = caps.reverseIndex = true;
    caps.parmIndex = caps.parmReverseIndex = startsWithAny(term, {"xterm"});
    caps.backColourErase = startsWithAny(term, {"xterm"});
    caps.eraseChars = !startsWithAny(term, {"vt100", "vt102", "vt52"}); // ECH came with the VT220
  }
  if (!keypadModeTakesMoves(term) && !startsWithAny(term, {"vt", "dumb"})) {
    caps.keypadOn = escape::keypadApplicationOn();
    caps.keypadOff = escape::keypadApplicationOff();
  }
  caps.modifyOtherKeys = !startsWithAny(term, {"vt", "dumb"});
  caps.metaSendsEscape = term.starts_with("xterm") && !term.starts_with("xterm-kitty");
  return caps;
}

TerminalCaps loadTerminalCaps(const char *term, int fd) {
  std::string name = term != nullptr && *term != '\0' ? term : "xterm";
  TerminalCaps caps = builtinCaps(name);
  int err = 0;
  // With err passed, setupterm returns on failure; given a null pointer it would print a message
  // and end the program.
  if (setupterm(const_cast<char *>(name.c_str()), fd, &err) != OK)
    return caps;
  caps.fromTerminfo = true;
  int colours = tigetnum(const_cast<char *>("colors"));
  // An absent number comes back negative and becomes 0, so an entry without colours overrides the
  // guess from the name.
  caps.colours = colours > 0 ? colours : 0;
  caps.directColour = extendedCapPresent("RGB") || extendedCapPresent("Tc");
  caps.autoMargins = tigetflag(const_cast<char *>("am")) > 0;
  caps.eatsNewlineAtMargin = tigetflag(const_cast<char *>("xenl")) > 0;
  caps.backColourErase = tigetflag(const_cast<char *>("bce")) > 0;
  if (std::string acsc = stringCap("acsc"); !acsc.empty())
    caps.acsc = acsc;
  if (std::string s = stringCap("smacs"); !s.empty())
    caps.enterLineDrawing = s;
  if (std::string s = stringCap("rmacs"); !s.empty())
    caps.exitLineDrawing = s;
  // Unlike the three strings above, this replaces the built-in value even when it is empty.
  caps.enableLineDrawing = stringCap("enacs");
  if (!stringCap("Ss").empty())
    caps.cursorShapes = true;
  std::string ind = stringCap("ind");
  // This and the flags below hold only if the entry has exactly the expected sequence, compared
  // after padding is removed. A missing or different string clears a flag that builtinCaps had
  // set.
  caps.scrollRegion = stringCap("csr") == "\x1b[%i%p1%d;%p2%dr";
  caps.index = ind == "\n";
  caps.reverseIndex = stringCap("ri") == escape::reverseIndex();
  caps.parmIndex = stringCap("indn") == "\x1b[%p1%dS";
  caps.parmReverseIndex = stringCap("rin") == "\x1b[%p1%dT";
  caps.eraseChars = stringCap("ech") == "\x1b[%p1%dX";
  // After the two checks below, the keypad strings are either both set or both empty.
  caps.keypadOn = stringCap("smkx");
  caps.keypadOff = stringCap("rmkx");
  if (keypadModeTakesMoves(name) || caps.keypadOff.empty())
    caps.keypadOn.clear(); // never switched on without the way to switch it off
  if (caps.keypadOn.empty())
    caps.keypadOff.clear();
  for (const KeyCap &k : KEY_CAPS)
    if (std::string s = stringCap(k.cap); !s.empty())
      caps.keys.emplace_back(s, k.key);
  // Frees the entry, so it must stay after the last lookup; the strings kept in caps are copies.
  del_curterm(cur_term);
  return caps;
}

} // namespace platform
