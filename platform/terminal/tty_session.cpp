// Taking over the terminal's last lines for the panel and giving them back.
#include "platform/host.h"
#include "platform/terminal/escapes.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/glyphs.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/tty_backend.h"
#include "platform/terminal/tty_context.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace platform {
namespace {

constexpr int IN_FD = STDIN_FILENO;
constexpr int OUT_FD = STDOUT_FILENO;
constexpr std::int64_t REPLY_TIMEOUT_NS = 250 * 1000000LL;
// Kitty flag 1: Esc, Alt and Ctrl+Enter come as unambiguous sequences.
constexpr int KITTY_DISAMBIGUATE = 1;

SessionState &session() {
  return tty::ttyContext().session;
}

const TerminalCaps &terminalCaps() {
  CapsCache &cache = tty::ttyContext().caps;
  if (!cache.loaded) {
    cache.caps = loadTerminalCaps(std::getenv("TERM"), OUT_FD);
    cache.loaded = true;
  }
  return cache.caps;
}

std::string_view environmentValue(const char *name) {
  const char *value = std::getenv(name);
  return value != nullptr ? value : "";
}

int panelLines(int firstRow) {
  return SCREEN_ROWS - firstRow + 1;
}

std::optional<TerminalSize> readSize() {
  winsize ws{};
  if (::ioctl(OUT_FD, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    return TerminalSize{ws.ws_row, ws.ws_col};
  if (::ioctl(IN_FD, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0)
    return TerminalSize{ws.ws_row, ws.ws_col};
  return std::nullopt;
}

bool fits(const TerminalSize &size, int firstRow) {
  return size.columns >= SCREEN_COLS && size.lines >= panelLines(firstRow);
}

std::string sizeNeeded(int firstRow) {
  return std::to_string(SCREEN_COLS) + " columns and " + std::to_string(panelLines(firstRow)) +
         " lines";
}

int tcsetattrRetrying(int fd, int when, const termios &t) {
  for (;;) {
    int rc = ::tcsetattr(fd, when, &t);
    if (rc == 0 || errno != EINTR)
      return rc;
  }
}

termios rawFrom(termios t) {
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                      IXON | IXOFF);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

// Erases from the start of `line` to the end of the screen. From the first
// line the first line goes by itself: GNU screen keeps a screen erased from
// its top-left corner in its history, and a taller window brings it back.
std::string eraseFromLine(int line, int lines) {
  if (line > 1)
    return escape::cursorTo(line, 1) + std::string(escape::clearBelow());
  std::string out = escape::cursorTo(1, 1) + std::string(escape::clearLineRight());
  if (lines > 1)
    out += escape::cursorTo(2, 1) + std::string(escape::clearBelow());
  return out;
}

// The first line we own: where the panel starts, or while the terminal is
// too small the notice's line, the last, so that the user's text above
// stays whatever the size.
int panelTop(const SessionState &s) {
  if (s.tooSmall)
    return s.size.lines;
  return std::max(1, s.size.lines - panelLines(s.firstRow) + 1);
}

// Clears the panel's lines (or, while too small, the notice line), puts the
// cursor back and every mode we changed.
std::string restoreBytes(const SessionState &s) {
  std::string out;
  if (!s.settings.glyphs.utf8)
    out += s.caps.exitLineDrawing;
  out += escape::resetRendition();
  // A signal may cut in while the last cell is written with wrapping off.
  out += escape::autoWrapOn();
  // A frame cut short may have left a band's scroll region set.
  out += escape::scrollRegionReset();
  // Too small or not, the panel's lines may still show what was drawn there.
  out += eraseFromLine(panelTop(s), s.size.lines);
  out += escape::cursorTo(std::clamp(s.homeLine, 1, s.size.lines), s.homeColumn);
  // The user's own shape where the terminal told it; without that, the
  // terminal's default, and only once we have changed it.
  if (s.userCursorShape)
    out += escape::cursorShape(*s.userCursorShape);
  else if (s.cursorShapeChanged)
    out += escape::cursorShape(escape::SHAPE_DEFAULT);
  out += escape::showCursor();
  out += escape::bracketedPasteOff();
  if (s.keypadSet)
    out += s.caps.keypadOff;
  if (s.modifyOtherKeysSet)
    out += escape::modifyOtherKeysOff();
  if (s.metaEscapeSet)
    out += escape::metaSendsEscapeRestore();
  if (s.captureKeysPushed)
    out += escape::kittyKeysPop();
  if (s.kittyPushed)
    out += escape::kittyKeysPop();
  if (s.caps.linuxConsole)
    out += escape::linuxBellDefaults();
  return out;
}

void rearmSignals(const SessionState &s) {
  // CAN first: a handler may cut into a sequence of ours.
  tty::armRestore(IN_FD, OUT_FD, s.saved, std::string(escape::cancelSequence()) + restoreBytes(s));
}

bool writeNow(std::string_view bytes) {
  tty::WriteResult r = tty::writeAll(OUT_FD, bytes, tty::stopGeneration());
  if (r == tty::WriteResult::HANGUP)
    tty::hangUp();
  return r == tty::WriteResult::DONE;
}

// The key and paste modes of a running session; the restore string turns
// each one off again. Meta's own setting is kept once (XTSAVE) until given
// back: sent again after an uncaught stop, it is not kept again.
std::string modesOn(SessionState &s) {
  // Pasted text comes bracketed, so it is typed and never taken as commands.
  std::string out(escape::bracketedPasteOn());
  if (s.kittySupported && !s.kittyPushed) {
    out += escape::kittyKeysPush(KITTY_DISAMBIGUATE);
    s.kittyPushed = true;
  }
  // Keypad Enter as ESC O M, told from Ctrl+J.
  if (!s.caps.keypadOn.empty()) {
    out += s.caps.keypadOn;
    s.keypadSet = true;
  }
  // Without kitty's protocol, Ctrl+Enter and the like as xterm's sequences.
  if (!s.kittySupported && s.caps.modifyOtherKeys) {
    out += escape::modifyOtherKeysOn();
    s.modifyOtherKeysSet = true;
  }
  // Alt as ESC and the key, not as the key's byte with the high bit set.
  if (!s.kittySupported && s.caps.metaSendsEscape) {
    if (!s.metaEscapeSet)
      out += escape::metaSendsEscapeSave();
    out += escape::metaSendsEscapeOn();
    s.metaEscapeSet = true;
  }
  return out;
}

// Finds the cursor, scrolls the user's text above the panel, clears the
// panel's lines and sets the key modes. Raw mode is on.
void setUpPanel(SessionState &s) {
  bool askKitty = !s.kittyKnown && !s.caps.linuxConsole && s.caps.name.rfind("vt", 0) != 0;
  bool askShape = s.caps.cursorShapes && !s.caps.linuxConsole;
  // Where the name gives no key mode (TERM=vt220 on xterm), the terminal may
  // still say it is xterm.
  bool askVersion = !s.caps.modifyOtherKeys && !s.caps.linuxConsole;
  std::string query(escape::cursorPositionRequest());
  if (askKitty)
    query += escape::kittyKeysQuery();
  if (askShape)
    query += escape::cursorShapeRequest();
  if (askVersion)
    query += escape::terminalVersionRequest();
  query += escape::deviceAttributesRequest();
  writeNow(query);
  tty::TerminalReplies replies = tty::collectReplies(tty::monotonicNs() + REPLY_TIMEOUT_NS, true,
                                                     int{askShape} + int{askVersion});
  if (!tty::sessionLive())
    return; // the terminal went away meanwhile: nothing more to set up or re-arm
  if (askKitty) {
    s.kittyKnown = true;
    s.kittySupported = replies.kittyFlags.has_value();
  }
  if (replies.cursorShape)
    s.userCursorShape = replies.cursorShape;
  if (replies.namesXterm)
    s.caps.modifyOtherKeys = true;

  int lines = s.size.lines;
  int top = lines - panelLines(s.firstRow) + 1;
  // No report: take the cursor as standing on the last line.
  int row = std::clamp(replies.cursorRow.value_or(lines), 1, lines);
  int col = replies.cursorRow ? std::clamp(replies.cursorColumn.value_or(1), 1, s.size.columns) : 1;
  std::string out(escape::resetRendition());
  int home = row;
  if (row >= top) {
    int scroll = top > 1 ? row - top + 1 : row;
    out += escape::cursorTo(lines, 1);
    out += escape::lineFeeds(scroll);
    home = row - scroll;
    if (home < 1) { // the panel fills the terminal: nothing stays above it
      home = 1;
      col = 1;
    }
  }
  s.homeLine = home;
  s.homeColumn = col;
  s.ownTop = std::max(1, top);
  s.parkedLine = s.ownTop;
  s.parkedColumn = 1;
  if (!s.settings.glyphs.utf8)
    out += s.caps.enableLineDrawing;
  out += eraseFromLine(s.ownTop, lines);
  out += modesOn(s);
  invalidateFrame(s.frame);
  rearmSignals(s);
  writeNow(out);
}

std::string tooSmallNotice(const SessionState &s) {
  std::string text = "Terminal too small: needs " + sizeNeeded(s.firstRow);
  if (static_cast<int>(text.size()) >= s.size.columns)
    text.resize(static_cast<std::size_t>(std::max(0, s.size.columns - 1)));
  return text;
}

// Where the terminal put the cursor after it changed size, if it said.
std::optional<int> cursorLineNow() {
  std::string query(escape::cursorPositionRequest());
  query += escape::deviceAttributesRequest();
  if (!writeNow(query))
    return std::nullopt;
  tty::TerminalReplies replies = tty::collectReplies(tty::monotonicNs() + REPLY_TIMEOUT_NS, true);
  return replies.cursorRow;
}

// Where our old lines and the user's text went when the terminal changed
// size. Terminals differ: xterm and kitty keep the content at the top as
// they grow, urxvt, VTE, tmux and screen pull lines back from the
// scrollback (ours too, when a shrink had pushed them there), VTE,
// alacritty and urxvt rewrap rows that no longer fit (ours never have
// anything past the panel's 80 columns, so they fit wherever the panel does,
// and take more lines only in a window too narrow for it), and all push
// lines off the top as they shrink if the cursor must stay. The cursor was
// left on a line we know: where it is now tells, except in kitty, which
// pushes lines off the top whatever the cursor and leaves it on the line
// number it had. Without an answer our lines may be anywhere between where
// they were and where they would be had they followed the bottom: the erase
// starts at the higher of the two.
struct MovedLines {
  int eraseFrom = 1; // the first line that may hold something of ours
  int home = 1;      // the line under the user's text
};

// How many lines more than before the rows of ours above the cursor take on
// a terminal that rewraps them into a narrower window: each as many lines as
// a full panel row needs, and the cursor's own row the lines before it.
int rewrappedLines(const SessionState &s, const TerminalSize &size) {
  int drawnWidth = std::min(SCREEN_COLS, s.size.columns);
  if (!s.rewrapsRows || size.columns >= drawnWidth || size.columns < 1)
    return 0;
  int linesPerRow = (drawnWidth + size.columns - 1) / size.columns;
  int rowsAbove = std::max(0, s.parkedLine - s.ownTop);
  return rowsAbove * (linesPerRow - 1) + (std::max(1, s.parkedColumn) - 1) / size.columns;
}

// kitty keeps its last lines as it shrinks and as it rewraps rows into a
// narrower window, and the cursor it reports then is not where its cell
// went. Our last line is never blank (the key line, the notice), so it is
// still on the last line: how far our lines moved, where that applies.
std::optional<int> bottomKeptShift(const SessionState &s, const TerminalSize &size) {
  if (!s.shrinkLeavesCursor)
    return std::nullopt;
  int drawnWidth = s.tooSmall ? 1 : std::min(SCREEN_COLS, s.size.columns);
  bool narrower = size.columns >= 1 && size.columns < drawnWidth;
  if (size.lines >= s.size.lines && !narrower)
    return std::nullopt; // taller and as wide: the lines stay at the top
  int linesPerRow = narrower ? (drawnWidth + size.columns - 1) / size.columns : 1;
  int ourLines = (s.size.lines - s.ownTop + 1) * linesPerRow;
  return size.lines - ourLines + 1 - s.ownTop;
}

MovedLines movedLines(SessionState &s, const TerminalSize &size, bool askWhere) {
  int grown = size.lines - s.size.lines;
  std::optional<int> cursor;
  if (askWhere && s.parkedLine > 0)
    cursor = cursorLineNow();
  if (!cursor) {
    int shift = std::min(0, grown);
    s.ownLinesInScrollback = 0; // nothing known of them from now on
    return MovedLines{s.ownTop + shift, s.homeLine + shift};
  }
  int shift = *cursor - s.parkedLine;
  if (std::optional<int> moved = bottomKeptShift(s, size))
    shift = *moved;
  // A terminal that keeps its bottom lines as it shrinks (urxvt) puts a
  // cursor it pushed off the top on the first line: the lines moved as far
  // as the size did. One that keeps the cursor's line never reports line 1
  // for a cursor that was further down.
  if (*cursor == 1 && s.parkedLine > 1 && grown < 0 && s.parkedLine + grown < 1 &&
      !s.shrinkStopsAtCursor)
    shift = grown;
  MovedLines moved{s.ownTop + shift, s.homeLine + shift};
  int taller = rewrappedLines(s, size);
  if (taller > 0) {
    // The cursor's line is known, but the rows of ours above it now take
    // more lines: the user's text went up by as many.
    moved.eraseFrom -= taller;
    moved.home -= taller;
    shift -= taller;
  }
  if (shift < 0 && s.homeLine + shift < 1) {
    // Pushed off the top into the scrollback: after the user's lines, if
    // any were left on the screen, lines of ours.
    int pushed = 1 - (s.homeLine + shift);
    // A rewrap may drop the blank lines between the user's text and the
    // panel instead of keeping them (GNU screen): only the rows we drew
    // count then, so that a user's line pulled back later is never taken
    // for one of ours and erased.
    if (taller > 0)
      pushed = std::max(0, pushed - std::max(0, s.ownTop - s.homeLine));
    s.ownLinesInScrollback = s.homeLine > 1 ? pushed : s.ownLinesInScrollback + pushed;
  } else if (shift > 0 && s.ownLinesInScrollback > 0) {
    // Pulled back from the scrollback: the last of those lines were ours.
    int pulled = std::min(shift, s.ownLinesInScrollback);
    s.ownLinesInScrollback -= pulled;
    moved.home = shift - pulled + 1;
    moved.eraseFrom = std::min(moved.eraseFrom, moved.home);
  }
  return moved;
}

// After a resize: erases what we drew wherever the terminal has put it, keeps
// the user's text where it is (scrolled up only as far as the new panel
// needs), then leaves the new panel to the next frame, or shows the notice.
void applySize(SessionState &s, const TerminalSize &size, bool askWhere) {
  MovedLines moved = movedLines(s, size, askWhere);
  if (!tty::sessionLive())
    return; // the terminal went while we asked
  int home = std::min(moved.home, moved.eraseFrom);
  s.size = size;
  s.tooSmall = !fits(size, s.firstRow);
  invalidateFrame(s.frame);
  int lines = size.lines;
  int top = panelTop(s);
  std::string out;
  if (!s.settings.glyphs.utf8)
    out += s.caps.exitLineDrawing;
  out += escape::resetRendition();
  out += escape::hideCursor();
  out += eraseFromLine(std::clamp(moved.eraseFrom, 1, lines), lines);
  // The notice may take a blank line under the user's text (not one the
  // shell's line goes on in), so that none of the text is scrolled off.
  bool homeTakesNotice = s.tooSmall && s.homeColumn == 1;
  if (home >= top + int{homeTakesNotice} && top > 1) {
    int scroll = home - top + (homeTakesNotice ? 0 : 1);
    out += escape::cursorTo(lines, 1);
    out += escape::lineFeeds(scroll);
    home -= scroll;
    // The lines scrolled off are ours, blank, and follow any already there.
    if (home < 1)
      s.ownLinesInScrollback += 1 - home;
  }
  // While too small the notice replaces everything the panel showed.
  out += eraseFromLine(top, lines);
  if (home < 1 || top == 1) { // nothing of the user's is left above us
    home = 1;
    s.homeColumn = 1;
  }
  s.homeLine = home;
  s.ownTop = top;
  s.parkedLine = top;
  s.parkedColumn = 1;
  if (s.tooSmall) {
    std::string notice = tooSmallNotice(s);
    out += escape::cursorTo(lines, 1);
    out += notice;
    // The cursor waits under the user's text, not on the last line: a
    // terminal that pulls lines back from its scrollback as it grows or
    // widens moves it down with them (GNU screen does not move one on its
    // last line), and one that shrinks cuts the lines below it first.
    out += escape::cursorTo(home, 1);
    s.parkedLine = home;
    s.parkedColumn = 1;
  }
  s.pendingOutput += out;
  rearmSignals(s);
}

// A program that returns without ending by a held signal still ends by it.
void endAtExit() {
  endSession();
  endByHeldSignal();
}

} // namespace

bool colorDisplay() {
  const TerminalCaps &caps = session().active ? session().caps : terminalCaps();
  return caps.colours >= 8 && !coloursRefused();
}

bool coloursRefused() {
  return !environmentValue("NO_COLOR").empty();
}

SessionResult startSession(int firstRow) {
  SessionState &s = session();
  if (s.active)
    return SessionResult{true, {}};
  firstRow = std::clamp(firstRow, 1, SCREEN_ROWS);
  if (!::isatty(IN_FD) || !::isatty(OUT_FD))
    return SessionResult{false, "standard input and output must be a terminal"};
  termios saved{};
  if (::tcgetattr(IN_FD, &saved) != 0)
    return SessionResult{false, "cannot read the terminal's modes"};
  // The size is read once the resize signal is caught: a resize in between
  // would otherwise be lost and the panel drawn for the old size.
  tty::installSignalHandlers();
  std::optional<TerminalSize> size = readSize();
  if (!size || !fits(*size, firstRow)) {
    tty::removeSignalHandlers();
    return SessionResult{false, size ? "the terminal is too small: it needs " + sizeNeeded(firstRow)
                                     : "cannot read the terminal's size"};
  }

  bool exitHookSet = s.exitHookSet;
  s = SessionState{};
  s.exitHookSet = exitHookSet;
  s.firstRow = firstRow;
  s.saved = saved;
  s.raw = rawFrom(saved);
  s.size = *size;
  s.caps = terminalCaps();
  bool utf8 = localeIsUtf8(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"), std::getenv("LANG"));
  s.settings.firstRow = firstRow;
  s.settings.glyphs = glyphSetFor(utf8, s.caps.acsc);
  s.settings.depth =
      coloursRefused()
          ? ColourDepth::MONO
          : colourModeFor(ColourFacts{environmentValue("COLORTERM"),
                                      environmentValue("ZAM_PALETTE"), s.caps.colours,
                                      s.caps.directColour,
                                      insideGnuScreen(s.caps.name, environmentValue("TMUX"))});
  // Rows rewrapped into a narrower window: VTE and alacritty say so in the
  // environment, alacritty and urxvt in TERM; tmux and GNU screen, which
  // stand between the program and them, rewrap their own windows too.
  bool inTmux = !environmentValue("TMUX").empty();
  // kitty says so in TERM and the environment; tmux and screen inside it
  // keep their own lines.
  s.shrinkLeavesCursor =
      !inTmux && !s.caps.name.starts_with("screen") &&
      (s.caps.name == "xterm-kitty" || !environmentValue("KITTY_WINDOW_ID").empty());
  bool namesRewrapper = !environmentValue("VTE_VERSION").empty() ||
                        !environmentValue("ALACRITTY_WINDOW_ID").empty() ||
                        s.caps.name.starts_with("alacritty") ||
                        s.caps.name.starts_with("rxvt-unicode");
  bool inScreen = insideGnuScreen(s.caps.name, environmentValue("TMUX"));
  s.rewrapsRows = inTmux || namesRewrapper || inScreen;
  s.shrinkStopsAtCursor = inScreen;
  s.settings.enterLineDrawing = s.caps.enterLineDrawing;
  s.settings.exitLineDrawing = s.caps.exitLineDrawing;
  s.settings.cursorShapes = s.caps.cursorShapes;
  s.settings.lastColumnWraps = s.caps.autoMargins && !s.caps.eatsNewlineAtMargin;
  s.settings.eraseChars = s.caps.eraseChars;
  s.settings.scroll = ScrollCaps{s.caps.scrollRegion,     s.caps.index,
                                 s.caps.reverseIndex,     s.caps.parmIndex,
                                 s.caps.parmReverseIndex, s.caps.backColourErase};
  KeyDecoder decoder = makeKeyDecoder(utf8, s.caps.keys);
  decoder.eightBitMeta = !utf8 && localeIsAsciiOnly(std::getenv("LC_ALL"), std::getenv("LC_CTYPE"),
                                                    std::getenv("LANG"));
  tty::resetInput(std::move(decoder));

  tty::armRestore(IN_FD, OUT_FD, saved, ""); // nothing drawn yet: modes only
  if (tcsetattrRetrying(IN_FD, TCSANOW, s.raw) != 0) {
    tty::disarmRestore();
    tty::removeSignalHandlers();
    return SessionResult{false, "cannot set the terminal's modes"};
  }
  s.active = true;
  if (!s.exitHookSet) {
    std::atexit(endAtExit);
    s.exitHookSet = true;
  }
  resetScreen();
  setUpPanel(s);
  return SessionResult{true, {}};
}

void endSession() {
  SessionState &s = session();
  if (!s.active)
    return;
  s.pendingOutput.clear();
  // A resize the program has not waited since moved our lines: find them
  // before they are cleared, and the user's text with them.
  if (tty::sessionLive() && tty::signalPipeFd() >= 0)
    tty::handleSignalEvents(tty::takeSignalEvents());
  if (!s.active)
    return; // the terminal went meanwhile
  s.active = false;
  if (!s.hungUp) {
    std::string out = std::move(s.pendingOutput);
    s.pendingOutput.clear();
    out += restoreBytes(s);
    tty::writeAll(OUT_FD, out, tty::stopGeneration());
  }
  tcsetattrRetrying(IN_FD, s.hungUp ? TCSANOW : TCSADRAIN, s.saved);
  tty::disarmRestore();
  tty::removeSignalHandlers();
  tty::clearInput();
}

bool sessionActive() {
  return session().active;
}

bool terminalHungUp() {
  return session().hungUp;
}

namespace tty {

bool sessionLive() {
  return session().active && !session().hungUp;
}

int inputFd() {
  return IN_FD;
}

bool onLinuxConsole() {
  return sessionLive() && session().caps.linuxConsole;
}

bool kittyKeysActive() {
  return sessionLive() && session().kittyPushed;
}

void pushCaptureKeys(int flags) {
  SessionState &s = session();
  if (!sessionLive() || s.captureKeysPushed)
    return;
  // Armed first: a signal right after the push must pop it.
  s.captureKeysPushed = true;
  rearmSignals(s);
  writeNow(escape::kittyKeysPush(flags));
}

void popCaptureKeys() {
  SessionState &s = session();
  if (!s.captureKeysPushed)
    return;
  s.captureKeysPushed = false;
  if (!sessionLive())
    return;
  writeNow(escape::kittyKeysPop());
  if (sessionLive())
    rearmSignals(s);
}

void queueOutput(std::string_view bytes) {
  if (sessionLive())
    session().pendingOutput += bytes;
}

void sendFrame() {
  SessionState &s = session();
  if (!sessionLive())
    return;
  unsigned generation = stopGeneration();
  std::string out = std::move(s.pendingOutput);
  s.pendingOutput.clear();
  if (!s.tooSmall) {
    std::optional<CursorMark> mark = cursorMark();
    out += renderFrame(s.frame, s.settings, s.size, screenWords(), cursorState(), mark);
    // The cursor is left on a known panel cell before every wait; a hidden
    // one on the marked item, else on the panel's first line, so that a
    // terminal made shorter keeps the lines above it (tmux, xterm cut lines
    // below the cursor first).
    TerminalPos park = markedCell(s.settings, s.size, mark).value_or(TerminalPos{panelTop(s), 1});
    bool hidden = s.frame.cursorVisible && !*s.frame.cursorVisible;
    if (!s.frame.cursor || (hidden && !out.empty() && *s.frame.cursor != park)) {
      out += cursorMove(s.frame.cursor, park);
      s.frame.cursor = park;
    }
    s.parkedLine = s.frame.cursor->line;
    s.parkedColumn = s.frame.cursor->column;
    if (s.frame.cursorShape && !s.cursorShapeChanged) {
      s.cursorShapeChanged = true; // from now on the exit sends a shape
      rearmSignals(s);
    }
  }
  if (out.empty())
    return;
  WriteResult r = writeAll(OUT_FD, out, generation);
  if (r == WriteResult::HANGUP)
    hangUp();
  if (r == WriteResult::ABANDONED)
    invalidateFrame(s.frame);
}

void presentBeforeWait() {
  sendFrame();
}

void handleSignalEvents(const SignalEvents &events) {
  SessionState &s = session();
  if (events.held)
    hangUp(); // the handler has put the terminal back
  if (!sessionLive())
    return;
  std::optional<TerminalSize> size = readSize();
  if (events.resumed) {
    // We gave the terminal back when stopped: the shell may have changed its
    // modes and written below us. Take it over again from where it is now.
    termios now{};
    if (::tcgetattr(IN_FD, &now) == 0) {
      s.saved = now;
      s.raw = rawFrom(now);
    }
    tcsetattrRetrying(IN_FD, TCSANOW, s.raw);
    // The shell may have read the rest of a paste we were in the middle of.
    forgetInput(tty::terminalInput().decoder);
    s.kittyPushed = false; // the stop popped it, and put every mode back
    s.captureKeysPushed = false;
    s.keypadSet = s.modifyOtherKeysSet = s.metaEscapeSet = false;
    s.size = size.value_or(s.size);
    s.tooSmall = !fits(s.size, s.firstRow);
    if (s.tooSmall) {
      applySize(s, s.size, false);
      s.pendingOutput += modesOn(s);
      rearmSignals(s);
    } else {
      setUpPanel(s);
    }
    return;
  }
  if (events.continued) {
    // Stopped without our knowing (SIGSTOP): modes back, panel drawn anew.
    // The shell had the terminal meanwhile: it may have switched bracketed
    // paste and the key modes off and read the rest of a paste. It may have
    // moved the cursor too, so it tells nothing.
    tcsetattrRetrying(IN_FD, TCSANOW, s.raw);
    forgetInput(tty::terminalInput().decoder);
    applySize(s, size.value_or(s.size), false);
    s.pendingOutput += modesOn(s);
    return;
  }
  // Redrawn even when the size ends as it was: a size in between may have cut
  // or moved what the terminal showed.
  if (events.resized)
    applySize(s, size.value_or(s.size), true);
}

// The program learns of it from terminalHungUp() and key::HANGUP and ends
// itself; a SIGHUP that comes with the hang-up still ends it at once.
void hangUp() {
  SessionState &s = session();
  if (s.hungUp || !s.active)
    return;
  s.hungUp = true;
  endSession();
}

void hangUpIfSignalHeld() {
  if (heldSignal() != 0)
    hangUp();
}

} // namespace tty
} // namespace platform
