#pragma once
#include "platform/keys.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

// The host contract: every operation a host gives the console toolkit in place
// of the PC's screen memory, BIOS keyboard, timer tick, speaker and the start
// and end of a run. Exactly one backend implements it in a program:
//   platform_tty    (platform/terminal/) the real terminal, for zamn and zamc;
//   platform_memory (platform/memory/)   the in-memory host of the unit tests.
// The screen memory itself (screen_memory.cpp, in platform_screen) is shared by
// both. Files and serial devices are services of their own beside this one:
// platform/files/ and platform/serial_device/.
namespace platform {

// ---- Screen ----

// Screen memory: 80 x 25 cells, each a word with the CP437 character in the
// low byte and the attribute in the high byte, as on the PC. Rows and columns
// are 1-based. Writes here are only memory; the terminal backend sends the
// changed cells of the panel rows as one frame whenever the program waits.

inline constexpr int SCREEN_ROWS = 25;
inline constexpr int SCREEN_COLS = 80;

// Raw access to all 2000 words, row by row.
std::span<std::uint16_t, SCREEN_ROWS * SCREEN_COLS> screenWords();

// Out-of-range coordinates read as 0 and write nothing.
std::uint16_t readCell(int row, int col);
void writeCell(int row, int col, std::uint16_t word);

inline constexpr std::uint16_t makeCell(std::uint8_t ch, std::uint8_t attr) {
  return static_cast<std::uint16_t>(ch | (attr << 8));
}
inline constexpr std::uint8_t cellChar(std::uint16_t w) {
  return static_cast<std::uint8_t>(w & 0xFF);
}
inline constexpr std::uint8_t cellAttr(std::uint16_t w) {
  return static_cast<std::uint8_t>(w >> 8);
}

// True on a terminal with 8 or more colours, unless colours are refused.
bool colorDisplay();
// NO_COLOR is set and not empty: the user wants no colour on the terminal.
// The panel is then drawn with the monochrome renditions only.
bool coloursRefused();

// The PC cursor: 0-based position and the start/end scan lines of its shape.
// Bit 5 of the start line hides it. A tall shape (end line at least 4 below
// the start line: insert mode) shows as a block, a short one as an underline.
struct CursorState {
  std::uint8_t row = 24;
  std::uint8_t col = 0;
  std::uint8_t startLine = 6;
  std::uint8_t endLine = 7;
};
CursorState cursorState();
void setCursorState(const CursorState &state);

// Where a hidden cursor waits (1-based): the start of the item a highlight
// marks, so that a screen reader that follows the cursor reads that item.
// Without a mark, or with one outside the panel, it waits on the panel's
// first line. A visible cursor is shown where CursorState puts it.
struct CursorMark {
  int row = 1;
  int col = 1;
  bool operator==(const CursorMark &) const = default;
};
void setCursorMark(std::optional<CursorMark> mark);
std::optional<CursorMark> cursorMark();

// Fills every cell with blank on attribute 7 and resets the cursor; used by the
// session start and by tests.
void resetScreen();

// ---- Keyboard ----

// Once the terminal has hung up (see terminalHungUp below) key::HANGUP is
// always pending: every take gives it and no wait for a key waits.

// Drops every key that has already arrived (including bytes not yet decoded).
void discardPendingKeys();

// Reads what has arrived without waiting; true when a whole key is waiting.
bool keyPending();

// Takes the next waiting key, if any, without waiting.
std::optional<KeyCode> takeKey();

// Whether the next waiting key is the text of a paste, not a key pressed
// (false when none waits).
bool pastedKeyNext();

// Drops the rest of a paste: its keys waiting at the front, and what of it
// is still to arrive, up to its end. True when any of it was dropped or is
// still to come. Keys waiting after the paste stay.
bool dropRestOfPaste();

// Waits until a key is pending or, when untilTick is given, the tick count
// reaches it. Sends a frame before waiting and runs the tick hooks on every
// tick edge. The key stays pending. Returns keyPending().
bool waitForKey(std::optional<std::uint32_t> untilTick = std::nullopt);

// The raw scan-code capture: waits for the next key press and returns its PC
// make code (1 to 127, modifiers included: Alt gives 56). That press reaches
// no other reader: it is never a key above. Keys that had arrived before stay
// pending. Runs the tick hooks and handles signals as the waits do. 0 at once
// when the terminal has gone (or no session runs): the caller stops.
int captureScanCode();

// ---- Timing ----

// Ticks of 65536/1193182 s on the monotonic clock, counted from program start.

inline constexpr double TICK_SECONDS = 65536.0 / 1193182.0;

std::uint32_t tickCount();

// Waits for n tick edges (0 returns at once). Sends a frame first; runs the
// tick hooks on each edge. Timed waits keep their time after a hang-up.
void waitTicks(std::uint32_t n);

// Sleeps until now + us without spinning. Sends a frame first; runs the tick
// hooks on the edges that pass meanwhile.
void sleepMicroseconds(std::uint32_t us);

// Tick hooks run on the main thread, inside the waits above and waitForKey,
// once per tick edge from the one after they were added, in the order they
// were added. Each has its own id, so adding or removing one leaves the
// others running. A hook may add or remove hooks, itself included.
//
// A hook may also say how many more edges pass before running it changes
// anything (`edgesUntilDue`, at least 1; 1 is the next edge). The waits then
// sleep through the edges in between and, once that edge comes or the wait
// ends for another reason, run the hook for every edge it slept through, in
// order, so it still counts each one. A hook without it is due at every edge.
using TickHookId = std::uint32_t;
using TickHookDue = std::function<std::uint32_t()>;
TickHookId addTickHook(std::function<void()> hook, TickHookDue edgesUntilDue = {});
// An id that was never given or is already removed changes nothing.
void removeTickHook(TickHookId id);

// ---- Wake sources ----

// A descriptor (a device's "data arrived" notice) that the waits watch beside
// the terminal, so that news from it wakes the program without any polling:
// once it is readable, `ready` runs on the main thread inside the wait, as a
// tick hook does, and must make it unreadable again (read or clear it), or
// the wait would not sleep. Each has its own id, as tick hooks do.
using WakeSourceId = std::uint32_t;
WakeSourceId addWakeSource(int fd, std::function<void()> ready);
// An id that was never given or is already removed changes nothing.
void removeWakeSource(WakeSourceId id);

// Ends the wait for a key that runs now (or else the next one) without a key:
// waitForKey returns false. For a tick hook or a wake source whose news the
// program's own key loop has to act on.
void endKeyWait();

struct LocalTime {
  int year = 0, month = 0, day = 0;
  int hour = 0, minute = 0, second = 0;
};
LocalTime localTime();

// ---- Sound ----

// Sounds the terminal bell at the pitch where the terminal lets us set it and
// lasts `ticks` ticks. Below 37 Hz: no sound and no pause.
void tone(int hertz, std::uint32_t ticks);

// ---- Session ----

// Taking over the terminal. The program owns rows firstRow..25 of the screen;
// they are shown on the terminal's last lines. endSession clears them, puts the
// cursor back where it was and restores every terminal mode. It is also done
// on the fatal signals and at normal exit.

struct SessionResult {
  bool ok = false;
  std::string error; // one line for standard error when !ok
};

SessionResult startSession(int firstRow);
void endSession();

// True while a session runs.
bool sessionActive();

// True once the terminal went away during the session (window closed, line
// dropped): the session has ended without writing to it or restoring its
// modes, the keyboard gives key::HANGUP, and what the program draws goes
// nowhere. The program ends itself. A new session clears it.
bool terminalHungUp();

// ---- Unsaved work ----

// The program names once how to ask whether it holds work not yet saved; the
// host asks on the main thread, before each wait (and takes any key as
// perhaps changing the answer until the next wait asks again). While the
// answer is yes, SIGTERM and SIGHUP put the terminal back at once but do not
// end the program there: the session ends as on a hang-up (terminalHungUp,
// key::HANGUP from every wait), the program keeps its work and then calls
// endByHeldSignal. A second such signal meanwhile ends it at once. With the
// answer no, or no check at all, they end the program in the handler.
// An empty function removes the check.
void setUnsavedWorkCheck(std::function<bool()> check);

// Ends the program by the signal held back for unsaved work, with that
// signal's default action; returns at once when none was held.
void endByHeldSignal();

} // namespace platform
