#pragma once
// The dialer with the modem stand-in on its port.
#include "tests/e2e/dialer_fixture.h"
#include "tests/modem/zam_modem_process.h"

#include <chrono>
#include <string>

// The quiet configuration on COM1 with access and long-distance codes and an
// init string of its own.
inline config::ConfigRecord modemConfig() {
  auto r = quietConfig();
  r.comPort = 1;
  r.accessCode = "9,";
  r.longDistanceCode = "1-212-";
  r.initString = " ATM1";
  return r;
}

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
