#pragma once
// End-to-end harness: runs a real program in a pseudo-terminal and keeps a
// libvterm terminal of the same size fed with everything it writes, so tests
// and benchmarks can read the screen back the way a user would see it.
//
// Rows and columns are 0-based throughout (row 0 is the top line).
// The harness is single-threaded: the terminal only moves (reads output,
// answers queries, sends queued keys) inside the wait functions and pump().
// Call a wait right after startProgram() so a query such as the cursor
// position report is answered as promptly as a real terminal would.

#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace e2e {

using Milliseconds = std::chrono::milliseconds;

// Generous so that sanitizer builds on a busy machine still pass; a wait
// returns as soon as its condition holds.
inline constexpr Milliseconds kDefaultTimeout{5000};

// How the emulated terminal answers the program's queries.
struct TerminalAnswers {
  bool cursorPosition = true;   // CSI 6n -> CSI row;col R
  bool deviceAttributes = true; // CSI c / CSI > c
  // A kitty-keyboard terminal answers CSI ? u with its flags (CSI ? flags u)
  // and keeps the CSI > u / CSI < u / CSI = u flag stack. Off: the query is
  // ignored, as a terminal without the protocol does.
  bool kittyKeyboard = false;
  // Every answer is held back this long (for late-report handling).
  Milliseconds delay{0};
};

struct ProgramOptions {
  std::string path;              // executable; a name without '/' is looked up in PATH
  std::vector<std::string> args; // argv[1..]
  // The harness environment minus COLUMNS, LINES, TERMCAP, ZAM_HOME,
  // XDG_DATA_HOME (so the programs keep their files beside them), NO_COLOR,
  // ZAM_COUNTRY and LC_TELEPHONE (no home country) and the caller's terminal
  // (tests/support/caller_environment.h: TMUX, STY, COLORTERM, LC_*...), plus
  // TERM=xterm-256color, LANG=C.UTF-8 and ZAM_PALETTE=terminal
  // (the terminal's 16 colours), then these entries:
  // "NAME=value" sets, a bare "NAME" removes.
  std::vector<std::string> environment;
  std::string workingDirectory; // empty: the harness's own
  int rows = 25;
  int cols = 80;
  // Bytes fed to the terminal before the program starts (the shell's text
  // and cursor); see shellScreen(). Answers to queries in it are dropped.
  std::string preload;
  TerminalAnswers answers;
};

// Preload bytes: `lines` from the top row down, then the cursor at
// (cursorRow, cursorCol).
std::string shellScreen(const std::vector<std::string> &lines, int cursorRow, int cursorCol);

// Terminal colour of a cell: kDefaultColour, a palette index 0-255 (0-7 the
// ANSI colours, 8-15 their bright forms), or kDirectColour (rgb holds it).
inline constexpr int kDefaultColour = -1;
inline constexpr int kDirectColour = -2;

struct ScreenCell {
  std::string text; // UTF-8, base character plus combining; " " when empty,
                    // "" for the right half of a wide character
  int width = 1;
  int fg = kDefaultColour;
  int bg = kDefaultColour;
  std::uint32_t fgRgb = 0, bgRgb = 0; // 0xRRGGBB when kDirectColour
  bool bold = false;
  bool underline = false;
  bool italic = false;
  bool blink = false;
  bool reverse = false;
};

enum class CursorShape { Block, Underline, Bar };

struct CursorState {
  int row = 0;
  int col = 0;
  bool visible = true;
  bool blinking = true;
  CursorShape shape = CursorShape::Block;
};

struct ExitStatus {
  bool exited = false; // normal exit: code is valid
  int code = 0;
  int signal = 0; // killed by this signal when !exited
};

struct ProgramSession; // defined in harness.cpp

// A running (or finished) program and its terminal. Move-only; destroying it
// kills the program's process group if it is still running.
struct PtyProgram {
  std::unique_ptr<ProgramSession> session;

  PtyProgram();
  explicit PtyProgram(std::unique_ptr<ProgramSession> s);
  PtyProgram(PtyProgram &&) noexcept;
  PtyProgram &operator=(PtyProgram &&) noexcept;
  ~PtyProgram();
};

// Starts the program; throws std::runtime_error when the pty cannot be made
// or the program cannot be executed (the message carries the errno text).
PtyProgram startProgram(const ProgramOptions &options);

// --- Driving -----------------------------------------------------------------

// Queues bytes for the program's input and sends what the pty takes now; the
// rest goes out during the next waits, in order with the terminal's answers.
void sendKeys(PtyProgram &p, std::string_view bytes);

// Moves the terminal for up to `timeout`: reads output, answers queries, sends
// queued input. Returns after the first batch of output or the timeout.
void pump(PtyProgram &p, Milliseconds timeout);

// Pumps for the whole span, whatever the program writes: keys typed ahead of
// a program's next look are dropped, so a session gives it time for each.
void pumpFor(PtyProgram &p, Milliseconds span);

// Pumps until `done` holds (checked at once and after every batch of output).
bool waitUntil(PtyProgram &p, const std::function<bool(const PtyProgram &)> &done,
               Milliseconds timeout = kDefaultTimeout);

// Pumps until row `row` contains `text`.
bool waitForText(PtyProgram &p, int row, std::string_view text,
                 Milliseconds timeout = kDefaultTimeout);

// Pumps until any row contains `text`.
bool waitForTextAnywhere(PtyProgram &p, std::string_view text,
                         Milliseconds timeout = kDefaultTimeout);

// Pumps until the program has written nothing for `quiet` (and all queued
// input is sent). For byte counting in benchmarks, never as an assertion.
bool waitForQuiet(PtyProgram &p, Milliseconds quiet, Milliseconds timeout = kDefaultTimeout);

// Pumps until the program exits, then takes in its last output. Empty when it
// is still running at the timeout.
std::optional<ExitStatus> waitForExit(PtyProgram &p, Milliseconds timeout = kDefaultTimeout);

// Changes the pty size (the kernel sends SIGWINCH to the program) and the
// terminal's size.
void resize(PtyProgram &p, int rows, int cols);

// Closes the terminal as a closed window does: the kernel hangs up the pty
// and the program gets SIGHUP (and EIO or end of file on its tty). The screen
// stays readable; termiosNow() no longer works.
void hangUp(PtyProgram &p);

// --- Reading -----------------------------------------------------------------

pid_t childPid(const PtyProgram &p);
bool isRunning(const PtyProgram &p);
std::optional<ExitStatus> exitStatus(const PtyProgram &p);

int rows(const PtyProgram &p);
int cols(const PtyProgram &p);

// The row's text in UTF-8, trailing blanks removed.
std::string rowText(const PtyProgram &p, int row);
// `count` cells from (row, col), blanks kept.
std::string textAt(const PtyProgram &p, int row, int col, int count);
ScreenCell cellAt(const PtyProgram &p, int row, int col);
CursorState cursor(const PtyProgram &p);
// Lines that scrolled off the top, oldest first, trailing blanks removed.
std::vector<std::string> scrollback(const PtyProgram &p);
// All rows numbered, plus the cursor: for failure messages.
std::string screenDump(const PtyProgram &p);

bool altScreenActive(const PtyProgram &p);
bool altScreenEverUsed(const PtyProgram &p);
int bellCount(const PtyProgram &p);
std::string windowTitle(const PtyProgram &p);

// Kitty keyboard flags in force (0 when none pushed) and the stack depth;
// only kept when TerminalAnswers::kittyKeyboard is on.
int kittyFlags(const PtyProgram &p);
int kittyStackDepth(const PtyProgram &p);

// The parameter of the last DECSCUSR (CSI Ps SP q) the program sent, or empty.
// Needed because the terminal state cannot tell "default shape" (0) from 1.
std::optional<int> lastCursorStyleRequest(const PtyProgram &p);

// The last DEC private mode setting (CSI ? n h / l) the program sent for
// mode n (1 cursor keys, 25 cursor, 1049 alternate screen, 2004 bracketed
// paste...), or empty when it never touched it.
std::optional<bool> privateMode(const PtyProgram &p, int mode);

// Every byte the program wrote so far, in order.
std::string_view output(const PtyProgram &p);

// The slave's termios now (also after the program has exited) and as it was
// when the program started.
termios termiosNow(const PtyProgram &p);
termios termiosAtStart(const PtyProgram &p);
// Flags, control characters and speeds equal.
bool sameTermios(const termios &a, const termios &b);

// --- Keys (xterm forms, cursor keys in normal mode) --------------------------

namespace keys {
inline constexpr std::string_view enter = "\r";
inline constexpr std::string_view ctrlJ = "\n"; // LF: Ctrl+Enter where CR is Enter
inline constexpr std::string_view escape = "\x1b";
inline constexpr std::string_view tab = "\t";
inline constexpr std::string_view shiftTab = "\x1b[Z";
inline constexpr std::string_view backspace = "\x7f";
inline constexpr std::string_view ctrlH = "\b";
// Kitty keyboard protocol forms (flag 1, disambiguate).
inline constexpr std::string_view kittyEscape = "\x1b[27u";
inline constexpr std::string_view kittyCtrlEnter = "\x1b[13;5u";
// xterm modifyOtherKeys form of Ctrl+Enter.
inline constexpr std::string_view modifyOtherKeysCtrlEnter = "\x1b[27;5;13~";

enum class Key {
  Up,
  Down,
  Right,
  Left,
  Home,
  End,
  Insert,
  Delete,
  PageUp,
  PageDown,
  F1,
  F2,
  F3,
  F4,
  F5,
  F6,
  F7,
  F8,
  F9,
  F10,
  F11,
  F12,
};

// xterm modifier bits: the CSI parameter is 1 + these.
inline constexpr int kShift = 1;
inline constexpr int kAlt = 2;
inline constexpr int kCtrl = 4;

// The bytes xterm sends for `key` with `modifiers` (kShift | kAlt | kCtrl).
std::string xterm(Key key, int modifiers = 0);
// Ctrl+letter as a control byte; Alt+character as ESC then the character.
std::string ctrl(char letter);
std::string alt(std::string_view character);
} // namespace keys

} // namespace e2e
