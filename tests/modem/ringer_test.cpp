// The stand-in's rings as rules: its commands, when it sends caller ID, and
// the rings every 5 s, 4 in all.
#include "modem/command_mode.h"
#include "modem/ringer.h"

#include <gtest/gtest.h>

using namespace modem;

namespace {

// The ringer as the modem's commands leave it.
void sendCommands(CommandMode &mode, std::string_view bytes) {
  // Goes through takeByte, as the dialer's bytes do, so a command counts only once its carriage
  // return has been sent.
  for (char c : bytes)
    takeByte(mode, static_cast<std::uint8_t>(c));
}

} // namespace

TEST(StandInRinger, Commands) {
  auto ring = parseRingCommand("ring 2125550147 DOE JOHN");
  ASSERT_TRUE(ring);
  EXPECT_EQ(ring->kind, RingCommand::Ring);
  EXPECT_EQ(ring->caller.number, "2125550147");
  // The number ends at the first blank; the name is all the rest, blanks included.
  EXPECT_EQ(ring->caller.name, "DOE JOHN");
  auto withheld = parseRingCommand("  ring private ");
  ASSERT_TRUE(withheld);
  EXPECT_TRUE(withheld->caller.withheld);
  EXPECT_EQ(parseRingCommand("stop")->kind, RingCommand::Stop);
  auto raw = parseRingCommand("raw A\\r\\n\\x00\\x1bZ\\\\");
  ASSERT_TRUE(raw);
  // The length is given because the text holds a NUL, at which a plain C string would end: A, CR,
  // LF, NUL, ESC, Z and one backslash make 7.
  EXPECT_EQ(raw->text, std::string("A\r\n\0\x1bZ\\", 7));
  EXPECT_FALSE(parseRingCommand("ring"));
  EXPECT_FALSE(parseRingCommand("hello"));
  EXPECT_FALSE(parseRingCommand(""));
}

TEST(StandInRinger, CallerIdOnlyAfterTheDialerAskedAndUntilAtz) {
  const Clock::time_point t0{};
  Caller john{false, "2125550147", "DOE JOHN"};
  // `first` is what startCall returns, the first ring together with any caller ID. The arguments
  // 12, 24, 19, 15 are month, day, hour and minute, hence DATE = 1224 and TIME = 1915.
  struct Case {
    const char *sent;
    std::string first;
  } cases[] = {
      {"", "RING\r\n"},
      {"ATZ\rATE0\rAT+VCID=1\r",
       "RING\r\n\r\nDATE = 1224\r\nTIME = 1915\r\nNMBR = 2125550147\r\nNAME = DOE JOHN\r\n\r\n"},
      {"at#cid=1\r",
       "RING\r\n\r\nDATE = 1224\r\nTIME = 1915\r\nNMBR = 2125550147\r\nNAME = DOE JOHN\r\n\r\n"},
      {"AT+CLIP=1\r", "RING\r\n\r\n+CLIP: \"2125550147\",129,,,\"DOE JOHN\",0\r\n"},
      {"AT+VCID=1\rATZ\r", "RING\r\n"},
      {"AT+VCID=1\rAT&F\r", "RING\r\n"},
      {"AT+VCID=1\rAT+VCID=0\r", "RING\r\n"},
      {"AT+VCID=1;+FCLASS=8\r",
       "RING\r\n\r\nDATE = 1224\r\nTIME = 1915\r\nNMBR = 2125550147\r\nNAME = DOE JOHN\r\n\r\n"},
      {"AT+VCID?\rATDT+VCID=1\r", "RING\r\n"}, // asked nothing: a question, a dial
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sent);
    // A new modem for each case, or the caller ID asked for in one would still be on in the next.
    CommandMode mode;
    // Split anywhere: the command still counts.
    std::string_view sent = c.sent;
    // For example, the 9 bytes of the #cid line arrive as "at#c" and "id=1" with its carriage
    // return.
    sendCommands(mode, sent.substr(0, sent.size() / 2));
    sendCommands(mode, sent.substr(sent.size() / 2));
    EXPECT_EQ(startCall(mode.ringer, john, t0, 12, 24, 19, 15), c.first);
  }
  CommandMode mode;
  sendCommands(mode, "AT+VCID=1\r");
  Ringer &ringer = mode.ringer;
  // A withheld caller is sent as P for both number and name, and single digits are padded to two:
  // 1, 2, 3, 4 give 0102 and 0304.
  EXPECT_EQ(startCall(ringer, Caller{true, "", ""}, t0, 1, 2, 3, 4),
            "RING\r\n\r\nDATE = 0102\r\nTIME = 0304\r\nNMBR = P\r\nNAME = P\r\n\r\n");
}

TEST(StandInRinger, ARingEvery5SecondsFourInAllOrUntilStop) {
  const Clock::time_point t0{};
  Ringer ringer;
  startCall(ringer, Caller{false, "1", ""}, t0, 1, 1, 0, 0);
  EXPECT_FALSE(dueRing(ringer, t0 + std::chrono::milliseconds(4999)));
  // startCall gave the first ring itself, so the count starts at 1. The loop adds those at 5, 10
  // and 15 s; at 20, 25 and 30 s nothing is due any more.
  int rings = 1;
  for (int s = 5; s <= 30; s += 5)
    if (dueRing(ringer, t0 + std::chrono::seconds(s)))
      ++rings;
  EXPECT_EQ(rings, RINGS_PER_CALL);
  EXPECT_FALSE(ringer.nextRing);

  // The ringer has run out by now, so a new call is started first; otherwise the check after
  // stopCall would hold without it.
  startCall(ringer, Caller{false, "1", ""}, t0, 1, 1, 0, 0);
  stopCall(ringer);
  EXPECT_FALSE(dueRing(ringer, t0 + std::chrono::seconds(5)));
}
