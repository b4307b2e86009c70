/*
 * Toggles case sensitivity on F5 and logging on F6; false tells the calling mode to handle the key
 * itself.
 */
#include "dialer/mode_keys.h"

#include "dialer/call_log.h"
#include "dialer/search.h"

namespace dialer {

bool takeEveryModeKey(Dialer &d, KeyCode k) {
  switch (k) {
  case key::F5:
    toggleCaseSensitivity(d);
    return true;
  case key::F6:
    toggleLogging(d);
    return true;
  default:
    return false;
  }
}

} // namespace dialer
