// zam-modem's options.
#include "modem/command_line.h"

#include <gtest/gtest.h>

namespace {

using Args = std::vector<std::string>;

TEST(ModemOptions, ReadsEveryOption) {
  auto p = modem::parseOptions({"--port", "com2", "--dir", "/tmp/d", "--log", "l",
                                "--dial-command", "a \"$ZAM_NUMBER\"", "--hangup-command", "b",
                                "--baresip", "localhost:4444", "--sip-uri", "sip:{number}@x"});
  ASSERT_EQ(p.error, "");
  // The port is given in lower case and comes back as COM2, and the directory comes back with a
  // slash at its end, so code that uses these options can rely on one form.
  EXPECT_EQ(p.options.port, "COM2");
  EXPECT_EQ(p.options.dir, "/tmp/d/");
  EXPECT_EQ(p.options.dialCommand, "a \"$ZAM_NUMBER\"");
  EXPECT_EQ(p.options.hangupCommand, "b");
  EXPECT_EQ(p.options.baresipHost, "localhost");
  EXPECT_EQ(p.options.baresipPort, "4444");
  EXPECT_EQ(p.options.sipUri, "sip:{number}@x");
  // With no arguments the SIP URI is the bare placeholder for the number.
  EXPECT_EQ(modem::parseOptions({}).options.sipUri, "{number}");
  // COM4 is the last port taken; the refusals below start at COM5.
  EXPECT_EQ(modem::parseOptions({"--port", "COM4"}).error, "");
}

TEST(ModemOptions, RefusesWhatItCannotUse) {
  // Each case is refused with one exact message. The port in HOST:PORT must be from 1 to 65535, so
  // 0 and 70000 fail, as does an empty one.
  struct Case {
    Args args;
    const char *error;
  } cases[] = {
      {{"--port", "COM5"}, "--port takes COM1, COM2, COM3 or COM4"},
      {{"--port"}, "--port needs a value"},
      {{"--hangup-command", "x"}, "--hangup-command goes with --dial-command"},
      {{"--sip-uri", "x"}, "--sip-uri goes with --baresip"},
      {{"--baresip", "4444"}, "--baresip takes HOST:PORT"},
      {{"--baresip", "host:"}, "--baresip takes HOST:PORT"},
      {{"--baresip", "host:70000"}, "--baresip takes HOST:PORT"},
      {{"--baresip", "host:0"}, "--baresip takes HOST:PORT"},
      {{"--baresip", "::1:4444"}, "--baresip takes HOST:PORT"},
      {{"--verbose"}, "unknown option --verbose"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(modem::parseOptions(c.args).error, c.error) << c.args[0];
  // An IPv6 address has colons of its own, so it is taken only in brackets, which are then
  // stripped from the host; the bare ::1:4444 is refused above.
  auto v6 = modem::parseOptions({"--baresip", "[::1]:4444"});
  EXPECT_EQ(v6.error, "");
  EXPECT_EQ(v6.options.baresipHost, "::1");
}

} // namespace
