#pragma once
// What the terminal the tests happen to run in puts in the environment that
// would change what the programs do: tmux, GNU screen, VTE, kitty,
// alacritty, a colour mode, a locale. The tests run as from a plain terminal
// and set what each one needs, so they pass the same inside tmux or screen
// as outside.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

namespace test_support {

inline constexpr const char *CALLER_TERMINAL_VARIABLES[] = {"TMUX",
                                                            "TMUX_PANE",
                                                            "STY",
                                                            "TERM_PROGRAM",
                                                            "TERM_PROGRAM_VERSION",
                                                            "VTE_VERSION",
                                                            "COLORTERM",
                                                            "KITTY_WINDOW_ID",
                                                            "ALACRITTY_WINDOW_ID"};

// Whether `entry` ("NAME=value") names one of those or a locale category
// (LC_ALL, LC_CTYPE, LC_MESSAGES...), which would override LANG.
inline bool isCallerTerminalEntry(const std::string &entry) {
  std::string name = entry.substr(0, entry.find('='));
  if (name.starts_with("LC_"))
    return true;
  for (const char *variable : CALLER_TERMINAL_VARIABLES)
    if (name == variable)
      return true;
  return false;
}

// Takes them out of this process's environment (and so out of every child
// it starts) and sets the locale the tests are written for.
inline void clearCallerTerminal() {
  std::vector<std::string> names;
  for (char **e = environ; e && *e; ++e)
    if (isCallerTerminalEntry(*e))
      names.emplace_back(std::string(*e).substr(0, std::strcspn(*e, "=")));
  for (const std::string &name : names)
    ::unsetenv(name.c_str());
  ::setenv("LANG", "C.UTF-8", 1);
}

} // namespace test_support
