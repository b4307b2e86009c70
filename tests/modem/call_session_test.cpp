// One call at a time: dials and hang-ups from the command reader and the
// port closing reach the phones in order.
#include "tests/modem/scripted_phone.h"
#include "tools/modem_standin/call_session.h"

#include <gtest/gtest.h>

namespace {

using modem::CommandKind;

// The session holds plain pointers to the two phones, which are members here and declared before
// it, so they outlive it.
struct CallSessionTest : ::testing::Test {
  RecordingPhone first, second;
  KeptOutput kept;
  modem::CallSession session;

  void SetUp() override {
    session.phones = {&first, &second};
    session.output = kept.output();
  }
  // Only the dial string goes in. The session works out the number, so "T9,1-212-555-0147" reaches
  // the phones as 912125550147.
  void dial(const std::string &dialString) {
    modem::handleCommand(session, {CommandKind::Dial, dialString});
  }
  void hangUp() { modem::handleCommand(session, {CommandKind::HangUp, {}}); }
};

TEST_F(CallSessionTest, ADialPlacesTheCallOnEveryPhoneAndAHangUpEndsIt) {
  dial("T9,1-212-555-0147");
  EXPECT_TRUE(session.callUp);
  hangUp();
  EXPECT_FALSE(session.callUp);
  std::vector<std::string> expected = {"dial 912125550147 T9,1-212-555-0147", "end"};
  EXPECT_EQ(first.calls, expected);
  EXPECT_EQ(second.calls, expected);
}

// With no call up, each of the three ways to end one stops before the phones and before the
// report.
TEST_F(CallSessionTest, AHangUpWithNoCallUpReachesNoPhone) {
  hangUp(); // the dialer's ATZ at start-up and exit
  modem::portClosed(session);
  modem::endSession(session);
  EXPECT_TRUE(first.calls.empty());
  EXPECT_TRUE(kept.reports.empty());
}

// The phones see an "end" between the two dials, so they are never asked to hold two calls.
TEST_F(CallSessionTest, ADialWhileACallIsUpEndsThatOneFirst) {
  dial("T555");
  dial("T556");
  EXPECT_EQ(first.calls, (std::vector<std::string>{"dial 555 T555", "end", "dial 556 T556"}));
}

TEST_F(CallSessionTest, ThePortClosingOrTheStandInEndingHangsUpACallStillUp) {
  dial("T555");
  modem::portClosed(session);
  modem::portClosed(session); // once only
  dial("T556");
  modem::endSession(session);
  EXPECT_EQ(first.calls, (std::vector<std::string>{"dial 555 T555", "end", "dial 556 T556", "end"}));
  // Two dials and two hang-ups give one report each. The second portClosed() adds none, because
  // the first has already taken the call down.
  ASSERT_EQ(kept.reports.size(), 4u);
  EXPECT_EQ(kept.reports[0], "# dial 555\n");
  EXPECT_EQ(kept.reports[1], "# hang up (port closed)\n");
}

} // namespace
