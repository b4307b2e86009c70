#pragma once
// The dialer with the modem stand-in on its port.
#include "tests/e2e/dialer_fixture.h"
#include "tests/pty_harness/modem_standin.h"

#include <chrono>
#include <string>

// Whether the stand-in's log comes to end with `tail` within a few seconds,
// the terminal kept moving meanwhile so the dialer never blocks on it.
inline bool modemEndsWith(DialerSession &s, ModemStandIn &modem, const std::string &tail) {
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (std::chrono::steady_clock::now() < until) {
    if (modem.waitForTail(tail, e2e::Milliseconds(0)))
      return true;
    e2e::pump(s.program, e2e::Milliseconds(10));
  }
  return false;
}
