/*
 * Thin layer between the programs and the host's keyboard, where single key reads go through
 * nextKeystroke, which also tells pasted text from pressed keys.
 */
#include "console/keyboard.h"

#include "platform/host.h"

#include <optional>

namespace console {
namespace {
constexpr std::uint32_t TICKS_PER_SECOND = 18;
} // namespace

KeyCode readKey() {
  return nextKeystroke().code;
}

void discardTypedKeys() {
  platform::discardPendingKeys();
}

void dropWaitingKey() {
  if (platform::pastedKeyNext())
    platform::dropRestOfPaste();
  else
    platform::takeKey();
}

Keystroke nextKeystroke() {
  for (;;) {
    platform::waitForKey();
    // Asked before takeKey, because it speaks of the key still waiting; afterwards it would
    // describe the one behind it.
    bool pasted = platform::pastedKeyNext();
    if (std::optional<KeyCode> key = platform::takeKey())
      return Keystroke{*key, pasted};
  }
}

bool dropRestOfPaste() {
  return platform::dropRestOfPaste();
}

KeyCode readAnswer() {
  for (;;) {
    Keystroke k = nextKeystroke();
    if (!k.pasted)
      return k.code;
    dropRestOfPaste();
  }
}

void waitKeyOrTimeout(std::int32_t seconds) {
  platform::discardPendingKeys();
  // 65536 becomes 0 and waits without limit, while 10 gives 180 ticks.
  auto n = static_cast<std::uint16_t>(seconds & 0xFFFF);
  if (n == 0)
    platform::waitForKey();
  else
    platform::waitForKey(platform::tickCount() + n * TICKS_PER_SECOND);
}

int captureScanCode() {
  return platform::captureScanCode();
}

bool terminalHungUp() {
  return platform::terminalHungUp();
}

} // namespace console
