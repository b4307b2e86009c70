#pragma once
#include "platform/keys.h"
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <vector>

// The in-memory platform that unit tests link instead of the terminal: screen
// cells are only memory, keys come from a script, the clock moves only when
// the program waits, and tones are recorded.
namespace memhost {

using platform::KeyCode;

// Thrown when the program waits for a key and the script is used up.
struct ScriptExhausted : std::runtime_error {
  ScriptExhausted() : std::runtime_error("key script exhausted") {}
};

// Thrown where the program would end by a signal: one that arrives with no
// unsaved work, or endByHeldSignal after one was held back.
struct EndedBySignal : std::runtime_error {
  int signal;
  explicit EndedBySignal(int sig) : std::runtime_error("ended by a signal"), signal(sig) {}
};

// A fresh host (platform/host_context.h too): blank screen, no keys, tick 0,
// no tones, no hooks, no file error, terminal there.
void reset();

// The terminal goes away: the session ends, keys not yet taken are lost and
// the keyboard gives key::HANGUP from then on.
void hangUp();

// Keys that arrive before the program next looks; `typeAhead` ones count as
// already arrived (discarded by discardPendingKeys). A key::HANGUP in a script
// is the terminal going away when it would arrive, as hangUp() does.
void pushKeys(std::initializer_list<KeyCode> keys);
void pushTypeAhead(std::initializer_list<KeyCode> keys);
// The keys of a paste: they arrive together, when the program next looks
// and finds no key waiting, each marked pasted.
void pushPaste(const std::vector<KeyCode> &keys);
std::size_t keysLeft();

// Make codes the raw scan-code capture gets, one per capture; they never
// become keys. A 0 in the script is the terminal going away there, as
// hangUp() does. A capture with none left throws ScriptExhausted.
void pushScanCodes(std::initializer_list<int> codes);
std::size_t scanCodesLeft();

// A key that arrives only once the clock has reached `tick`.
void pushKeyAt(std::uint32_t tick, KeyCode key);

void advanceTicks(std::uint32_t n); // runs the tick hooks per edge

// The tick at which the terminal host, idle in a wait for a key, would next
// wake for the tick hooks (each due when it says it is): nullopt with none.
// Simulated time itself still runs every hook at every edge.
std::optional<std::uint32_t> nextHookWakeTick();
std::uint64_t elapsedMicroseconds(); // total simulated time

struct Tone {
  int hertz;
  std::uint32_t ticks;
};
const std::vector<Tone> &tones();

// What the program's unsaved-work check says now (false without one).
bool unsavedWork();
// SIGTERM or SIGHUP arrives as on the terminal: with unsaved work it is held
// back and the terminal goes away (key::HANGUP); without, EndedBySignal.
void signalArrives(int sig);

void setColorDisplay(bool color);
void setColoursRefused(bool refused);
void setLocalTime(int year, int month, int day, int hour, int minute, int second);

} // namespace memhost
