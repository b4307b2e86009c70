#pragma once
#include "platform/keys.h"
#include "platform/terminal/key_tables.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

// PC keyboard make codes (scan code set 1, the byte a key sends when pressed)
// for the raw scan-code capture, from the three things a terminal can tell
// us: the Linux console's raw bytes, kitty's key events and, where neither is
// there, an ordinary decoded key with its modifiers.
namespace platform {

inline constexpr std::uint8_t MAKE_ESC = 1;
inline constexpr std::uint8_t MAKE_CTRL = 29;
inline constexpr std::uint8_t MAKE_LEFT_SHIFT = 42;
inline constexpr std::uint8_t MAKE_RIGHT_SHIFT = 54;
inline constexpr std::uint8_t MAKE_ALT = 56;
inline constexpr std::uint8_t MAKE_SPACE = 57;

// A byte of the Linux console in raw mode: a make code (1 to 127), or
// nullopt for a release (128 and above, the make code + 128), a prefix (0xE0,
// 0xE1) or 0.
std::optional<std::uint8_t> rawConsoleMakeCode(std::uint8_t byte);

// The make code of a key as kitty's keyboard protocol numbers it (the
// Unicode code of the unshifted key, or its functional-key number), nullopt
// for keys the PC keyboard does not have.
std::optional<std::uint8_t> kittyKeyMakeCode(long kittyKey);

// One step through the bytes kitty sends while it reports every key as an
// escape code with its event type. `used` 0: the sequence at the front is not
// whole yet. `makeCode` is set for a press or a repeat of a key the PC has
// (a held key repeats its make code, as the PC's typematic does); releases,
// other sequences and stray bytes are used up without one.
struct KittyStep {
  std::size_t used = 0;
  std::optional<std::uint8_t> makeCode;
};
KittyStep scanKittyEvent(std::string_view bytes);

// The make codes a PC keyboard sends for a decoded key: the held modifiers'
// (Ctrl, then Shift, then Alt; a single one twice, as its typematic repeat
// would send it while the key is reached), then the key's. The modifiers are
// those the key code itself carries (Alt+letter, Ctrl+F1, an upper-case
// letter...) together with `held`, which the decoder may know beside it.
// Empty for a key the PC keyboard has no code for (a CP437 character without
// a key, a hang-up).
std::vector<std::uint8_t> chordMakeCodes(KeyCode key, Modifiers held = {});

} // namespace platform
