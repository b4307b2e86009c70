/*
 * Forwards the session calls and the local time query straight to the platform layer and keeps no
 * state of its own.
 */
#include "console/session.h"

namespace console {

SessionResult startSession(int firstRow) {
  return platform::startSession(firstRow);
}

void endSession() {
  platform::endSession();
}

void setUnsavedWorkCheck(std::function<bool()> check) {
  platform::setUnsavedWorkCheck(std::move(check));
}

void endByHeldSignal() {
  platform::endByHeldSignal();
}

LocalTime localTime() {
  return platform::localTime();
}

} // namespace console
