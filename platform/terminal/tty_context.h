#pragma once
// The terminal backend's state, all of it in one place. A process has one
// terminal, so it has one TtyContext, owned by tty_context.cpp and reached
// by the backend's files through ttyContext(). Signal handling keeps its own
// state in tty_signals.cpp: the handlers reach it at any moment, for the
// whole process. Nothing here is for code outside platform/terminal/.
#include "platform/host.h"
#include "platform/terminal/frame_writer.h"
#include "platform/terminal/terminal_caps.h"
#include "platform/terminal/tty_backend.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <termios.h>
#include <vector>

namespace platform {

// tty_session.cpp: the session on the terminal.
struct SessionState {
  bool active = false;
  bool hungUp = false;
  bool exitHookSet = false;
  int firstRow = 15;
  termios saved{};
  termios raw{};
  TerminalCaps caps;
  FrameSettings settings;
  FrameState frame;
  TerminalSize size;
  bool tooSmall = false;
  // Where the cursor goes back to at exit: the line under the user's text.
  int homeLine = 1;
  int homeColumn = 1;
  // The first line of what we drew (the panel, or the notice's lines).
  int ownTop = 1;
  // The line the cursor was left on by our last write (0: not known). A
  // resize reports where the terminal moved it, and so where our lines went.
  int parkedLine = 0;
  int parkedColumn = 1;
  // The terminal rewraps rows wider than a narrower window (VTE, tmux): rows of
  // ours above the cursor then take more lines each, and ours reach higher.
  bool rewrapsRows = false;
  // As it shrinks, the terminal drops blank lines at the bottom, then pushes
  // lines off the top, but leaves the cursor on the line number it had, and
  // it keeps its bottom lines as it rewraps into a narrower window (kitty):
  // where the cursor is then tells nothing of where the lines went.
  bool shrinkLeavesCursor = false;
  // As it shrinks, the terminal pushes lines off the top only until the
  // cursor's line is the first, then cuts the rest from the bottom (GNU
  // screen): a cursor reported on the first line is exactly where it went.
  bool shrinkStopsAtCursor = false;
  // Lines of ours (drawn or blanked) a shrink pushed into the terminal's
  // scrollback, the last lines there: a terminal that pulls lines back as it
  // grows brings these first.
  int ownLinesInScrollback = 0;
  // Modes switched on while running, each given back on every way out.
  bool keypadSet = false;
  bool modifyOtherKeysSet = false;
  bool metaEscapeSet = false;
  std::optional<int> userCursorShape; // as the terminal reported it at start
  bool cursorShapeChanged = false;    // a frame has sent a shape of ours
  bool kittyPushed = false;
  bool kittyKnown = false; // asked once; a resume pushes again without asking
  bool kittySupported = false;
  bool captureKeysPushed = false; // the scan-code capture's, over ours
  std::string pendingOutput;
};

// tty_session.cpp: the terminal's capabilities, read once.
struct CapsCache {
  bool loaded = false;
  TerminalCaps caps;
};

// scan_capture.cpp
struct CaptureState {
  std::deque<std::uint8_t> chordCodes;
  std::uint32_t chordTick = 0;
};

// tty_clock.cpp: the tick count and the tick hooks.
struct TickHook {
  TickHookId id = 0;
  std::function<void()> run;
  TickHookDue edgesUntilDue;  // empty: due at every edge
  std::uint64_t seenTick = 0; // last edge this hook has seen
};

struct ClockState {
  std::int64_t startNs = tty::monotonicNs(); // program start
  std::vector<TickHook> hooks; // in the order they were added
  TickHookId lastId = 0;
  bool inHooks = false;
};

// tty_input.cpp: descriptors the waits watch beside the terminal.
struct WakeSource {
  WakeSourceId id = 0;
  int fd = -1;
  std::function<void()> ready;
};

struct WakeSources {
  std::vector<WakeSource> sources; // in the order they were added
  WakeSourceId lastId = 0;
  bool endKeyWait = false; // the next wait for a key returns without one
};

namespace tty {

struct TtyContext {
  ClockState clock;
  WakeSources wake;
  SessionState session;
  CapsCache caps;
  TerminalInput input; // see tty_backend.h
  CaptureState capture;
};

TtyContext &ttyContext();

} // namespace tty
} // namespace platform
