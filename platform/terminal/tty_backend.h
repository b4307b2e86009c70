#pragma once
// How the files of the terminal backend reach each other. Their state is in
// tty_context.h; nothing here is for code outside platform/.
#include "platform/terminal/key_decoder.h"

#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <termios.h>

namespace platform::tty {

// tty_io.cpp: whole writes to the terminal.
enum class WriteResult { DONE, ABANDONED, HANGUP };
// Writes all of `bytes`, retrying interrupted and short writes. Gives up
// (ABANDONED) when the program was stopped meanwhile, since the terminal has
// been given back and a full redraw follows, and once a signal was held back
// for unsaved work, since the terminal has been put back for good.
WriteResult writeAll(int fd, std::string_view bytes, unsigned stopGenerationAtStart);

// The earlier of two deadlines; either may be absent.
inline std::optional<std::int64_t> earliest(std::optional<std::int64_t> a,
                                            std::optional<std::int64_t> b) {
  if (!a)
    return b;
  if (!b)
    return a;
  return *a < *b ? a : b;
}

// tty_input.cpp: how long a lone ESC waits for the rest of a sequence.
inline constexpr std::int64_t ESCAPE_TIMEOUT_NS = std::int64_t{ESCAPE_TIMEOUT_MS} * 1000000;
// How long an open paste waits for its next byte before it is over.
inline constexpr std::int64_t PASTE_QUIET_NS = std::int64_t{PASTE_QUIET_MS} * 1000000;

struct PollResult {
  bool terminalReady = false;
  bool signalReady = false;
  bool wakeSourceReady = false;
};
// Sleeps until the deadline or until the terminal or (with watchSignals) the
// signal pipe and the wake sources have something. Without a session only
// the pipe, the wake sources and the deadline count.
PollResult sleepUntil(std::optional<std::int64_t> deadlineNs, bool watchSignals);
// Runs the ready callback of every wake source that is readable now.
void serveWakeSources();

// tty_clock.cpp
std::int64_t monotonicNs();
std::int64_t tickStartNs(std::uint64_t tick); // since the monotonic epoch
std::uint64_t ticksNow();
// When the 32-bit tick count reaches `target` (now if it already has).
std::int64_t deadlineForTick(std::uint32_t target);
// Runs each tick hook once for each tick edge it has not seen yet.
void runTickHooks();
// When a tick hook next needs to run (the earliest edge a hook is due at),
// if any is set.
std::optional<std::int64_t> nextTickHookNs();

// tty_signals.cpp
struct SignalEvents {
  bool resized = false;
  bool resumed = false;   // after our own stop: the terminal was given back
  bool continued = false; // SIGCONT
  bool held = false;      // SIGTERM or SIGHUP held back for unsaved work
};
void installSignalHandlers();
void removeSignalHandlers();
int signalPipeFd(); // -1 without handlers
SignalEvents takeSignalEvents();
// What a fatal signal or a stop writes to the terminal and the modes it
// puts back; prepared here so the handlers only copy bytes.
void armRestore(int inFd, int outFd, const termios &saved, std::string_view restoreBytes);
void disarmRestore();
unsigned stopGeneration();
// Whether SIGTERM and SIGHUP are held back (see setUnsavedWorkCheck): asked
// anew before each wait, assumed after each key until then.
void askUnsavedWork();
void keyTakenMayChangeWork();
int heldSignal(); // 0 when none
// While the scan-code capture has the Linux console's keyboard in raw mode:
// the fatal signals and the stop put `mode` back on `fd` too.
void armKeyboardModeRestore(int fd, int mode);
void disarmKeyboardModeRestore();

// tty_input.cpp: the key path. Bytes read from the terminal go through the
// decoder; keys join the queue the keyboard calls take from, and the
// terminal's replies are kept while the session collects them. The one
// TerminalInput is in the TtyContext; the session resets and clears it.
struct TerminalReplies {
  std::optional<int> cursorRow, cursorColumn;
  std::optional<int> kittyFlags;
  std::optional<int> cursorShape; // DECSCUSR value, from DECRQSS
  bool namesXterm = false;        // XTVERSION's answer names xterm
  bool deviceAttributes = false;
};
// A decoded key with the modifiers it was sent with.
struct TypedKey {
  KeyCode code = 0;
  Modifiers held{};
  bool pasted = false; // the text of a paste
};
// The most keys pressed (not pasted) that wait to be taken: more than any
// burst a hand types ahead, few enough that a held key on a slow link does
// not run on long after it is let go. Keys pressed beyond it are dropped, as
// a full PC keyboard buffer drops them; a paste has its own bound.
inline constexpr std::size_t TYPED_AHEAD_MOST_KEYS = 32;
struct TerminalInput {
  KeyDecoder decoder = makeKeyDecoder(true, {});
  std::deque<TypedKey> keys;   // decoded, waiting to be taken
  std::int64_t lastByteNs = 0; // the escape timeout and a paste's pause run from here
  bool collecting = false;     // replies go to `replies`, else are swallowed
  TerminalReplies replies;
};
TerminalInput &terminalInput();
void resetInput(KeyDecoder decoder);
void clearInput();
// Reads the bytes that have arrived, without waiting.
void readArrivedInput();
// Decodes bytes read elsewhere (by the scan-code capture) as typed input.
void feedInput(std::string_view bytes);
// Reads until the device-attributes reply or the deadline; keys that arrive
// meanwhile are kept as typed input.
// `controlStringsAsked`: the DECRQSS and XTVERSION queries sent.
TerminalReplies collectReplies(std::int64_t deadlineNs, bool cursorReportAsked,
                               int controlStringsAsked = 0);
// The waits: present the frame, run the tick hooks, handle signals; return at
// the deadline or, with stopOnKey, once a key is pending or the terminal has gone.
void waitLoop(std::optional<std::int64_t> deadlineNs, bool stopOnKey);

// tty_session.cpp
bool sessionLive(); // active and the terminal still there
int inputFd();
// What every wait calls before it sleeps: the frame goes out when the program
// is about to wait (and so after the clock ticks), at no other time.
void presentBeforeWait();
// Sends the frame now, for output no wait follows to carry (a tone of no
// length).
void sendFrame();
void handleSignalEvents(const SignalEvents &events);
void queueOutput(std::string_view bytes); // goes out with the next frame
bool onLinuxConsole();
// True while the session has kitty's keyboard protocol in force.
bool kittyKeysActive();
// The scan-code capture's kitty flags over the session's own; the restore on
// signals and at exit pops them too while they are pushed. A stop pops them:
// the capture pushes them again when the terminal comes back.
void pushCaptureKeys(int flags);
void popCaptureKeys();
// The terminal has gone: ends the session without writing to it or waiting
// on it; terminalHungUp() reports it from then on.
void hangUp();
// A signal held back for unsaved work ends the session as a hang-up does.
void hangUpIfSignalHeld();

} // namespace platform::tty
