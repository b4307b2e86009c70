// Which key modes a terminal gets switched on, by its name and terminfo.
#include "platform/terminal/escapes.h"
#include "platform/terminal/terminal_caps.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

struct KeyModesCase {
  const char *term;
  bool keypad, modifyOtherKeys, metaSendsEscape;
};

void PrintTo(const KeyModesCase &c, std::ostream *os) {
  *os << c.term;
}

// The built-in values and terminfo's entries agree on each mode.
class KeyModes : public ::testing::TestWithParam<KeyModesCase> {};

TEST_P(KeyModes, FollowTheTerminalsName) {
  const KeyModesCase &c = GetParam();
  for (const platform::TerminalCaps &caps :
       {platform::builtinCaps(c.term), platform::loadTerminalCaps(c.term, STDOUT_FILENO)}) {
    std::string from = caps.fromTerminfo ? "terminfo" : "built in";
    EXPECT_EQ(!caps.keypadOn.empty(), c.keypad) << from;
    // Never on without the way to switch it off.
    EXPECT_EQ(caps.keypadOn.empty(), caps.keypadOff.empty()) << from;
    EXPECT_EQ(caps.modifyOtherKeys, c.modifyOtherKeys) << from;
    EXPECT_EQ(caps.metaSendsEscape, c.metaSendsEscape) << from;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Terminals, KeyModes,
    ::testing::Values(KeyModesCase{"xterm-256color", true, true, true},
                      KeyModesCase{"xterm", true, true, true},
                      KeyModesCase{"tmux-256color", true, true, false},
                      KeyModesCase{"screen", true, true, false},
                      // Its own protocol replaces both xterm modes where it is found.
                      KeyModesCase{"xterm-kitty", true, true, false},
                      // Application mode would take the keypad's moves away;
                      // the console can tell no Ctrl+Enter (and older ones
                      // would take CSI > 4;1 m for underline and bold).
                      KeyModesCase{"linux", false, false, false},
                      KeyModesCase{"rxvt-unicode-256color", false, true, false},
                      KeyModesCase{"vt220", false, false, false}),
    [](const auto &info) {
      std::string name = info.param.term;
      for (char &ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch)))
          ch = '_';
      return name;
    });

TEST(KeyModes, XtermsBuiltInKeypadModeIsTerminfos) {
  platform::TerminalCaps caps = platform::builtinCaps("xterm-256color");
  EXPECT_EQ(caps.keypadOn, platform::escape::keypadApplicationOn());
  EXPECT_EQ(caps.keypadOff, platform::escape::keypadApplicationOff());
}

} // namespace
