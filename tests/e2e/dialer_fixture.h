#pragma once
// Runs the real zamn from a directory of its own (its files live beside the
// executable), in a pseudo-terminal read back through libvterm.
#include "config_record/config_record.h"
#include "tests/pty_harness/dialer_install.h"
#include "tests/pty_harness/harness.h"
#include "tests/support/directory_record.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

using test_support::directoryRecord;

// Writes the configuration beside the dialer.
inline void writeConfig(const DialerInstall &install, const config::ConfigRecord &r) {
  ASSERT_TRUE(config::writeConfigFile(install.file("ZAM.CNF"), r));
}

// The default configuration without the clock, so screens compare exactly.
inline config::ConfigRecord quietConfig() {
  auto r = config::newConfigRecord(true);
  r.showTime = 0;
  return r;
}

// PC colour number -> the ANSI palette index the terminal shows.
inline int ansi(int pc) {
  static const int map[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return map[pc & 7] + (pc & 8);
}

struct DialerSession {
  e2e::PtyProgram program;
  int rows;
  // Terminal line (0-based) of screen row 15..25.
  int line(int screenRow) const { return rows - 11 + (screenRow - 15); }
  std::string text(int screenRow) const { return e2e::rowText(program, line(screenRow)); }
  std::string textAt(int screenRow, int col, int count) const {
    return e2e::textAt(program, line(screenRow), col - 1, count);
  }
  e2e::ScreenCell cell(int screenRow, int col) const {
    return e2e::cellAt(program, line(screenRow), col - 1);
  }
  bool waitFor(int screenRow, std::string_view t) {
    return e2e::waitForText(program, line(screenRow), t);
  }
  std::string dump() const { return e2e::screenDump(program); }
};

// Keys typed ahead of the program's next look are dropped, so a test gives it
// time to take one key before the next (the screen may not change at all).
inline void settle(e2e::PtyProgram &p, e2e::Milliseconds span = e2e::Milliseconds(80)) {
  e2e::pumpFor(p, span);
}

inline DialerSession startDialer(const DialerInstall &install, std::vector<std::string> args = {},
                                 int rows = 25, int cols = 80,
                                 const std::vector<std::string> &shellLines = {"$ zamn"},
                                 int cursorRow = 1) {
  e2e::ProgramOptions options;
  options.path = install.exe();
  options.args = std::move(args);
  options.rows = rows;
  options.cols = cols;
  options.preload = e2e::shellScreen(shellLines, cursorRow, 0);
  return DialerSession{e2e::startProgram(options), rows};
}

// Dismisses the start-up panel of a dialer just started: the browse screen.
inline void dismissTitle(DialerSession &s) {
  EXPECT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  e2e::sendKeys(s.program, " ");
  EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
}

// Starts the dialer and dismisses its start-up panel: the browse screen.
inline DialerSession browseDialer(const DialerInstall &install, std::vector<std::string> args = {},
                                  int rows = 25) {
  auto s = startDialer(install, std::move(args), rows);
  dismissTitle(s);
  return s;
}

// Sends one key and gives the dialer time to take it.
inline void pressKey(DialerSession &s, std::string_view bytes) {
  e2e::sendKeys(s.program, bytes);
  settle(s.program);
}

// Types the text a character at a time, each given time to be taken.
inline void typeText(DialerSession &s, std::string_view text) {
  for (char c : text) {
    e2e::sendKeys(s.program, std::string(1, c));
    settle(s.program, e2e::Milliseconds(30));
  }
}

// Esc, once the dialer is ready for it: whether "Exit to DOS (y/n) ?" shows.
inline bool askToExit(DialerSession &s) {
  settle(s.program);
  e2e::sendKeys(s.program, e2e::keys::escape);
  return s.waitFor(20, "Exit to DOS (y/n) ?");
}

// Esc, the exit question, y: how the dialer ended (empty while it runs on).
inline std::optional<e2e::ExitStatus> exitDialer(DialerSession &s) {
  if (!askToExit(s)) {
    ADD_FAILURE() << "no exit question\n" << s.dump();
    return std::nullopt;
  }
  e2e::sendKeys(s.program, "y");
  return e2e::waitForExit(s.program);
}
