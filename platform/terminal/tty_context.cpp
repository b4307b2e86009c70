/*
 * Builds the shared state on first call, even during another file's static initialisation.
 */
#include "platform/terminal/tty_context.h"

namespace platform::tty {

TtyContext &ttyContext() {
  static TtyContext context;
  return context;
}

} // namespace platform::tty
