// baresip's control port: the commands as framed JSON, the URI from the
// template, the events shown, a port that is down or drops.
#include "tests/modem/scripted_phone.h"
#include "modem/baresip_phone.h"

#include <gtest/gtest.h>

namespace {

using modem::netstring;

// Both `{number}` marks in a template are filled, and a template with no closed mark comes back as
// it was. `#` has to be escaped because it would start a URI fragment: "*31#5" becomes "*31%235",
// that is `%23` followed by the digit 5. `*` and `+` pass unchanged.
TEST(SipUri, TheNumberFillsEachPlaceholderAndItsHashIsEscaped) {
  struct Case {
    const char *templ;
    const char *number;
    const char *uri;
  } cases[] = {
      {"{number}", "912125550147", "912125550147"},
      {"sip:{number}@provider.example", "+4930123", "sip:+4930123@provider.example"},
      {"sip:{number}@pbx;user=phone", "*31#5", "sip:*31%235@pbx;user=phone"},
      {"sip:{number}@a/{number}", "5", "sip:5@a/5"},
      {"sip:fixed@pbx", "5", "sip:fixed@pbx"},
      {"{number", "5", "{number"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(modem::sipUri(c.templ, c.number), c.uri) << c.templ;
}

TEST(BaresipCommand, IsJsonWithEveryStringEscaped) {
  EXPECT_EQ(modem::baresipCommand("dial", "sip:555@pbx", "zam-modem-1"),
            R"({"command":"dial","params":"sip:555@pbx","token":"zam-modem-1"})");
  // Empty params leave the member out of the JSON altogether instead of sending an empty string.
  EXPECT_EQ(modem::baresipCommand("hangup", "", "t"), R"({"command":"hangup","token":"t"})");
  // A template cannot end the string and add members of its own.
  EXPECT_EQ(modem::baresipCommand("dial", "x\",\"command\":\"quit\\\n\x01", "t"),
            R"({"command":"dial","params":"x\",\"command\":\"quit\\\n\u0001","token":"t"})");
}

// Only strings and booleans at the top level are kept. Nested objects, arrays, numbers and null
// must still be parsed to find where they end, but they leave no entry behind.
TEST(JsonReader, ReadsTopLevelStringsAndFlagsAndSkipsTheRest) {
  auto f = modem::readJsonObject(
      R"({"event":true,"type":"CALL_CLOSED","param":"Connection reset by user","id":"a\"b\u00e9",)"
      R"("rtcp_stats":{"tx":{"sent":0,"lost":[1,2]},"rtt":0.5},"n":-12,"x":null})");
  ASSERT_TRUE(f.has_value());
  EXPECT_TRUE(f->booleans.at("event"));
  EXPECT_EQ(f->strings.at("type"), "CALL_CLOSED");
  EXPECT_EQ(f->strings.at("param"), "Connection reset by user");
  EXPECT_EQ(f->strings.at("id"), "a\"b\u00e9");
  EXPECT_EQ(f->strings.count("rtcp_stats"), 0u);

  // Malformed input gives no object at all, not the members read so far; text after the closing
  // brace counts as malformed too.
  for (const char *bad : {"", "[]", "{", "{\"a\":}", "{\"a\":\"x}", "{\"a\":1} trailing",
                          "{\"a\":\"\\q\"}"})
    EXPECT_FALSE(modem::readJsonObject(bad).has_value()) << bad;
  // The hundred brackets are balanced, so the depth limit is the only reason left to refuse this
  // text.
  std::string deep = "{\"a\":" + std::string(100, '[') + std::string(100, ']') + "}";
  EXPECT_FALSE(modem::readJsonObject(deep).has_value()) << "nesting is bounded";
}

// A frame is the payload's length in decimal, a colon, the payload and a comma. The payload "x,y"
// shows that the length ends a frame, not the first comma.
TEST(Netstrings, FramesComeWholeHoweverTheBytesArrive) {
  EXPECT_EQ(netstring("hello"), "5:hello,");
  std::string stream = netstring("{\"a\":1}") + netstring("") + netstring("x,y");
  // The split runs from 0 to the full size inclusive, so an empty first piece and an empty second
  // piece are covered as well as cuts inside a length, a payload or between frames.
  for (std::size_t split = 0; split <= stream.size(); ++split) {
    modem::NetstringReader reader;
    auto first = modem::feedNetstring(reader, stream.substr(0, split));
    auto rest = modem::feedNetstring(reader, stream.substr(split));
    first.insert(first.end(), rest.begin(), rest.end());
    EXPECT_EQ(first, (std::vector<std::string>{"{\"a\":1}", "", "x,y"})) << split;
  }
  // In turn: a length that is not a number, a wrong closing byte, no length, and a nine-digit
  // length, which is refused before any payload has arrived.
  for (const char *bad : {"x:", "5:hello;", ":a,", "123456789:"}) {
    modem::NetstringReader reader;
    modem::feedNetstring(reader, bad);
    EXPECT_TRUE(reader.broken) << bad;
  }
}

// `phone` is built from `link` and `kept`, so it must stay declared after them. gtest makes a new
// fixture for each test, which is why tokens start again at zam-modem-1.
struct BaresipPhoneTest : ::testing::Test {
  ScriptedLink link;
  KeptOutput kept;
  modem::BaresipPhone phone{link, kept.output(), "127.0.0.1:4444", "sip:{number}@pbx"};

  // `param` is pasted into the JSON as it stands, so a caller that wants special characters must
  // pass them already escaped for JSON.
  std::string event(const std::string &type, const std::string &param) {
    return netstring(R"({"event":true,"type":")" + type +
                     R"(","class":"call","peeruri":"sip:555@pbx","param":")" + param + "\"}");
  }
};

TEST_F(BaresipPhoneTest, DialAndHangUpGoOutFramedWithTheirTokens) {
  // No `connectNow` comes first: placing a call opens the link by itself. Of the two strings, the
  // second, "9555", fills the template.
  phone.placeCall({"T9,555", "9555"});
  phone.endCall();
  ASSERT_EQ(link.sent.size(), 2u);
  EXPECT_EQ(link.sent[0],
            netstring(R"({"command":"dial","params":"sip:9555@pbx","token":"zam-modem-1"})"));
  // Dials and hang-ups draw their tokens from one counter, so the second command carries number 2.
  EXPECT_EQ(link.sent[1], netstring(R"({"command":"hangup","token":"zam-modem-2"})"));
  EXPECT_TRUE(kept.complaints.empty());
}

TEST_F(BaresipPhoneTest, CallEventsAreShownAndTheRestIsNot) {
  phone.connectNow();
  phone.received(event("CALL_LOCAL_SDP", "offer") + event("CALL_RINGING", "x"));
  // The first ten bytes of this frame must wait in the reader; the next piece completes it and
  // brings a whole further frame along.
  phone.received(event("CALL_ESTABLISHED", "x").substr(0, 10));
  phone.received(event("CALL_ESTABLISHED", "x").substr(10) +
                 event("CALL_CLOSED", "Connection reset by user"));
  EXPECT_EQ(kept.reports, (std::vector<std::string>{
                              "# call ringing sip:555@pbx\n",
                              "# call established sip:555@pbx\n",
                              "# call closed sip:555@pbx: Connection reset by user\n",
                          }));
}

TEST_F(BaresipPhoneTest, TextFromTheNetworkCannotSendControlCharactersToTheTerminal) {
  phone.connectNow();
  // The doubled backslashes keep the frame valid JSON: the control characters appear only once the
  // reader has decoded the string, so the escaping must come after that.
  phone.received(event("CALL_CLOSED", "\\u001b]0;owned\\u0007 bye\\n"));
  ASSERT_EQ(kept.reports.size(), 1u);
  // Escaped as zam-convert shows such text.
  EXPECT_EQ(kept.reports[0], "# call closed sip:555@pbx: \\x1b]0;owned\\x07 bye\\x0a\n");
}

TEST_F(BaresipPhoneTest, ARefusedCommandIsOneLineNamingIt) {
  phone.placeCall({"T5", "5"});
  phone.received(netstring(R"({"response":true,"ok":true,"data":"","token":"zam-modem-1"})"));
  EXPECT_TRUE(kept.complaints.empty());
  phone.endCall();
  // The response does not repeat the command as a member of its own; its token, the second one
  // sent, ties it to the hang-up. The line end inside `data` does not show in the complaint.
  phone.received(netstring(
      R"({"response":true,"ok":false,"data":"command not found (hangup)\n","token":"zam-modem-2"})"));
  ASSERT_EQ(kept.complaints.size(), 1u);
  EXPECT_EQ(kept.complaints[0],
            "zam-modem: baresip 127.0.0.1:4444 refused hangup: command not found (hangup)\n");
}

TEST_F(BaresipPhoneTest, APortThatIsDownIsSaidOnceAndTriedAgainAtTheNextDial) {
  link.reachable = false;
  phone.connectNow();
  ASSERT_EQ(kept.complaints.size(), 1u);
  EXPECT_EQ(kept.complaints[0], "zam-modem: baresip control port 127.0.0.1:4444: Connection "
                                "refused; trying again at the next dial\n");
  phone.endCall(); // nothing to hang up on, and no new attempt
  EXPECT_EQ(link.connects, 1);
  // `connects` counts attempts, failed ones included, and a failed attempt adds one complaint.
  phone.placeCall({"T5", "5"});
  EXPECT_EQ(link.connects, 2);
  EXPECT_EQ(kept.complaints.size(), 2u);
  EXPECT_TRUE(link.sent.empty());

  link.reachable = true;
  // The dial to 5 that could not go out is not kept for later: once the port is back, 6 is the
  // only number sent.
  phone.placeCall({"T6", "6"});
  ASSERT_EQ(link.sent.size(), 1u);
  EXPECT_NE(link.sent[0].find("sip:6@pbx"), std::string::npos);
  EXPECT_EQ(kept.complaints.size(), 2u);
}

TEST_F(BaresipPhoneTest, APortThatDropsIsSaidAndTheNextDialConnectsAgain) {
  phone.placeCall({"T5", "5"});
  // The frame announces 12 payload bytes and brings 11. Were they kept, the next connection's
  // first digit would be taken as the twelfth and its second digit would stand where the comma
  // belongs.
  phone.received("12:{\"event\":tr"); // half a frame, then the drop
  phone.dropped("closed by baresip");
  EXPECT_FALSE(link.connected);
  ASSERT_EQ(kept.complaints.size(), 1u);
  EXPECT_EQ(kept.complaints[0], "zam-modem: baresip control port 127.0.0.1:4444 dropped: closed "
                                "by baresip; trying again at the next dial\n");
  phone.endCall();
  EXPECT_EQ(link.sent.size(), 1u);
  phone.placeCall({"T6", "6"});
  EXPECT_EQ(link.connects, 2);
  phone.received(event("CALL_RINGING", "x")); // the old half frame is gone
  EXPECT_EQ(kept.reports.size(), 1u);

  // A failed send is handled like a drop: the link is closed and one more complaint is made.
  link.sendFails = true;
  phone.endCall();
  EXPECT_FALSE(link.connected);
  EXPECT_EQ(kept.complaints.size(), 2u);
}

TEST_F(BaresipPhoneTest, AStreamThatIsNotNetstringsIsDropped) {
  phone.connectNow();
  // "H" cannot begin a length, so the reader breaks at once and the phone gives up the link, since
  // no later frame boundary could be found.
  phone.received("HTTP/1.1 400 Bad Request\r\n");
  EXPECT_FALSE(link.connected);
  EXPECT_EQ(kept.complaints.size(), 1u);
}

} // namespace

namespace {

// The scheme, angle brackets, host and parameters are cut away. Without an `@` what is left is the
// host, and an empty user part gives an empty number. The escape character becomes `?`, while the
// printable "[2J" after it stays.
TEST(PeerNumber, TheUserPartOfThePeersUri) {
  struct Case {
    const char *uri, *number;
  } cases[] = {
      {"sip:2125550147@pbx.example", "2125550147"},
      {"sips:+12125550147@pbx;user=phone", "+12125550147"},
      {"<sip:555@pbx>", "555"},
      {"tel:+4930123;phone-context=x", "+4930123"},
      {"sip:pbx.example", "pbx.example"},
      {"sip:@pbx", ""},
      {"sip:55\x1b[2J@pbx", "55?[2J"},
  };
  for (const auto &c : cases)
    EXPECT_EQ(modem::peerNumber(c.uri), c.number) << c.uri;
}

TEST_F(BaresipPhoneTest, AnIncomingCallRingsTheDialerAndItsCloseStopsTheRings) {
  std::vector<std::string> heard;
  phone.incoming = [&](const std::string &number, const std::string &name) {
    heard.push_back("ring " + number + " " + name);
  };
  phone.closed = [&] { heard.push_back("stop"); };
  phone.connectNow();
  // The ringing event adds no second ring. The closing event names sip:555@pbx, not the caller, so
  // the stop does not rest on matching URIs.
  phone.received(netstring(R"({"event":true,"type":"CALL_INCOMING","class":"call",)"
                           R"("peeruri":"sip:2125550147@pbx","peerdisplayname":"John Doe"})") +
                 event("CALL_RINGING", "x") + event("CALL_CLOSED", "Rejected"));
  EXPECT_EQ(heard, (std::vector<std::string>{"ring 2125550147 John Doe", "stop"}));
}

} // namespace

namespace {

using modem::CallProgress;

struct BaresipProgressTest : BaresipPhoneTest {
  std::vector<CallProgress> heard;
  void SetUp() override {
    phone.progress = [this](modem::Phone &, CallProgress p) { heard.push_back(p); };
  }
};

// Ringing is no progress of its own, so a call gives two words: up, then how it ended. The close
// text decides the second: the 486 and 600 replies mean busy, the others a plain end. One phone
// takes all the cases, so a closed call must leave it ready for the next.
TEST_F(BaresipProgressTest, TheDialledCallIsUpWhenEstablishedAndOverWhenClosed) {
  struct Case {
    const char *closedBy;
    CallProgress over;
  } cases[] = {
      {"486 Busy Here", CallProgress::Busy},
      {"600 Busy Everywhere", CallProgress::Busy},
      {"Connection reset by user", CallProgress::Ended},
      {"408 Request Timeout", CallProgress::Ended},
  };
  for (const auto &c : cases) {
    heard.clear();
    phone.placeCall({"T5", "5"});
    phone.received(event("CALL_RINGING", "x") + event("CALL_ESTABLISHED", "x") +
                   event("CALL_CLOSED", c.closedBy));
    EXPECT_EQ(heard, (std::vector<CallProgress>{CallProgress::Up, c.over})) << c.closedBy;
  }
}

// `heard` is not cleared here, so the counts 1, 2 and 3 stand for one ending per dial: refused by
// baresip, never sent, and cut off by a drop.
TEST_F(BaresipProgressTest, ADialRefusedOrUnsentIsOver) {
  phone.placeCall({"T5", "5"});
  phone.received(netstring(
      R"({"response":true,"ok":false,"data":"invalid uri","token":"zam-modem-1"})"));
  EXPECT_EQ(heard, std::vector<CallProgress>{CallProgress::Ended});

  link.reachable = false;
  // Closing the link directly forces the next dial to connect anew, which then fails as the port
  // is unreachable.
  link.close();
  phone.placeCall({"T6", "6"});
  EXPECT_EQ(heard.size(), 2u);

  link.reachable = true;
  phone.placeCall({"T7", "7"});
  phone.dropped("closed by baresip");
  EXPECT_EQ(heard.size(), 3u);
}

TEST_F(BaresipProgressTest, CallsNotTheModemsSayNothingAndOffHookTakesTheRingingOne) {
  phone.connectNow();
  std::string incoming = netstring(R"({"event":true,"type":"CALL_INCOMING","class":"call",)"
                                   R"("peeruri":"sip:2125550147@pbx"})");
  // The modem never took this call, so its close is not passed on as progress.
  phone.received(incoming + event("CALL_CLOSED", "Rejected"));
  phone.answerCall(); // it has stopped ringing: nothing to take
  EXPECT_TRUE(heard.empty());
  EXPECT_TRUE(link.sent.empty());

  phone.received(incoming);
  phone.answerCall();
  ASSERT_EQ(link.sent.size(), 1u);
  // Token 1 shows that the earlier `answerCall`, with nothing ringing, used up no number.
  EXPECT_EQ(link.sent[0], netstring(R"({"command":"accept","token":"zam-modem-1"})"));
  // Once accepted, an incoming call counts as the modem's own and reports up and ended like a
  // dialled one.
  phone.received(event("CALL_ESTABLISHED", "x") + event("CALL_CLOSED", "bye"));
  EXPECT_EQ(heard, (std::vector<CallProgress>{CallProgress::Up, CallProgress::Ended}));
}

TEST_F(BaresipProgressTest, ItWaitsOnItsPortOnlyWhileConnected) {
  EXPECT_TRUE(phone.watches().empty());
  phone.connectNow();
  modem::Watches watches = phone.watches();
  ASSERT_EQ(watches.size(), 1u);
  EXPECT_EQ(watches[0].fd, link.descriptor());
  // `arriving` is what the phone finds on the link when the watch fires; the first call uses it
  // up, so the second reads nothing.
  link.arriving = event("CALL_RINGING", "x");
  watches[0].ready(0);
  EXPECT_EQ(kept.reports.size(), 1u);
  watches[0].ready(0); // nothing more: the far end has closed
  EXPECT_FALSE(link.connected);
  EXPECT_TRUE(phone.watches().empty());
}

} // namespace
