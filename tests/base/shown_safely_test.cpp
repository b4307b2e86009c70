// The one rule for showing outside text: controls and bytes that are not
// UTF-8 are escaped, everything else is kept, and escaping twice changes
// nothing more.
#include "base/shown_safely.h"

#include <gtest/gtest.h>

namespace {

TEST(ShownSafely, ControlsAndBrokenBytesAreEscapedAndTheRestKept) {
  struct Case {
    std::string text, shown;
  } cases[] = {
      {"Jörg Müller 555-0147", "Jörg Müller 555-0147"},
      {"\x1b[2J", "\\x1b[2J"},
      {"bell\x07 del\x7f", "bell\\x07 del\\x7f"},
      {"csi \x9b"
       "31m",
       "csi \\x9b31m"},                                         // a raw C1 byte is no UTF-8
      {"nel \xc2\x85 csi \xc2\x9b", "nel \\u0085 csi \\u009b"}, // C1 as UTF-8
      {"\xe2\x80\xae"
       "txt.exe",
       "\\u202etxt.exe"}, // RIGHT-TO-LEFT OVERRIDE
      {"a\xe2\x81\xa6"
       "b\xe2\x81\xa9",
       "a\\u2066b\\u2069"},
      {"\xd8\x9c \xe2\x80\x8e \xe2\x80\x8f", "\\u061c \\u200e \\u200f"},
      {"cut \xe2\x80", "cut \\xe2\\x80"},
      {"overlong \xc0\xaf", "overlong \\xc0\\xaf"},
      {"surrogate \xed\xa0\x80", "surrogate \\xed\\xa0\\x80"},
      {"emoji \xf0\x9f\x93\x9e", "emoji \xf0\x9f\x93\x9e"},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(console::shownSafely(c.text), c.shown) << c.shown;
    EXPECT_EQ(console::shownSafely(c.shown), c.shown) << "escaped again: " << c.shown;
  }
}

} // namespace
