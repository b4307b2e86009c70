#include "console/session.h"

namespace console {

SessionResult startSession(int firstRow) {
  return platform::startSession(firstRow);
}

void endSession() {
  platform::endSession();
}

LocalTime localTime() {
  return platform::localTime();
}

} // namespace console
