// The number handed on from a dial string.
#include "modem/number_rule.h"

#include <gtest/gtest.h>

namespace {

TEST(NumberRule, KeepsDigitsPlusStarAndHashAndDropsModifiersAndSeparators) {
  struct Case {
    const char *dial;
    const char *number;
  } cases[] = {
      {"T9,1-212-555-0147", "912125550147"},
      {"P555-0147", "5550147"},
      {"+49 (30) 123.456/78", "+493012345678"},
      {"*31#555;", "*31#555"},
      {"T9W555@!", "9555"},
      {"t9,,555", "9555"}, // modifiers in either case
      {"", ""},
      {"T", ""},
      // A record holding shell syntax hands on only what is dialled.
      {"T$(touch${IFS}x)", ""},
      {"`touch${IFS}x`", ""},
      {"555;rm -rf ~", "555"},
      {"1\"2'3\\4$5", "12345"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(modem::numberOf(c.dial), c.number) << c.dial;
}

TEST(NumberRule, TheE164FormIsTheNumberAfterAnAccessCodeReadInTheHomeCountry) {
  struct Case {
    const char *home;
    const char *dial;
    const char *e164;
  } cases[] = {
      {"US", "T9,1-212-555-0147", "+12125550147"},
      {"US", "T1-212-555-0147,123", "+12125550147"}, // the extension after the pause
      {"US", "T9W1-212-555-0147", "+12125550147"},
      {"DE", "T030-1234567", "+49301234567"},
      {"DE", "T0,00442079460958", "+442079460958"},
      {"DE", "P+49 (30) 1234567", "+49301234567"},
      {"GB", "T020-7946-0958", "+442079460958"},
      {"DE", "T*31#", ""},
      {"DE", "T$(touch${IFS}x)", ""},
      {"", "T030-1234567", ""}, // no home country: none
  };
  for (const auto &c : cases)
    EXPECT_EQ(modem::e164Of(c.dial, directory::HomeCountry{c.home}), c.e164) << c.home << " " << c.dial;
}

} // namespace
