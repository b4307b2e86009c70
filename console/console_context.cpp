/*
 * Keeps the toolkit's one context, built on first use and reset in place, so references to it stay
 * valid.
 */
#include "console/console_context.h"

namespace console {

ConsoleContext &consoleContext() {
  static ConsoleContext context;
  return context;
}

void resetContext() {
  ConsoleContext &context = consoleContext();
  // The assignment below drops the hook's id, without which it could not be removed.
  if (context.clock.hook)
    platform::removeTickHook(*context.clock.hook);
  context = ConsoleContext{};
}

} // namespace console
