// One call at a time: dials and hang-ups from the command reader and the
// port closing reach the phones in order.
#include "tests/modem/scripted_phone.h"
#include "modem/call_session.h"

#include <gtest/gtest.h>

namespace {

using modem::CommandKind;

struct CallSessionTest : ::testing::Test {
  RecordingPhone first, second;
  KeptOutput kept;
  modem::CallSession session;

  void SetUp() override {
    session.phones = {&first, &second};
    session.output = kept.output();
  }
  void dial(const std::string &dialString) {
    modem::handleCommand(session, command(CommandKind::Dial, dialString));
  }
  void hangUp() { modem::handleCommand(session, command(CommandKind::HangUp)); }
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

namespace {

using modem::CallProgress;
using modem::ResultCode;

// The phones' word on the call reaches the dialer as the modem's answers.
struct CallProgressTest : ::testing::Test {
  RecordingPhone first, second;
  KeptOutput kept;
  modem::CallSession session;
  std::vector<ResultCode> answers;

  void SetUp() override {
    modem::addPhone(session, first);
    modem::addPhone(session, second);
    session.output = kept.output();
    session.answer = [this](ResultCode code) { answers.push_back(code); };
  }
  void dial() { modem::handleCommand(session, command(CommandKind::Dial, "T555")); }
};

TEST_F(CallProgressTest, TheFirstPhoneUpConnectsOnceAndTheFirstOverEndsTheRest) {
  dial();
  first.report(CallProgress::Up);
  second.report(CallProgress::Up);
  EXPECT_EQ(answers, std::vector<ResultCode>{ResultCode::Connect});
  second.report(CallProgress::Busy);
  EXPECT_EQ(answers, (std::vector<ResultCode>{ResultCode::Connect, ResultCode::Busy}));
  EXPECT_FALSE(session.callUp);
  // The phone whose call is over is not told to end it; the other is.
  EXPECT_EQ(first.calls, (std::vector<std::string>{"dial 555 T555", "end"}));
  EXPECT_EQ(second.calls, std::vector<std::string>{"dial 555 T555"});
  EXPECT_EQ(kept.reports.back(), "# call over (busy)\n");
}

TEST_F(CallProgressTest, WordOfACallThatIsNoLongerUpIsNotAnswered) {
  first.report(CallProgress::Up); // no call at all
  dial();
  modem::handleCommand(session, command(CommandKind::HangUp));
  first.report(CallProgress::Ended); // the hung-up call's late close
  EXPECT_TRUE(answers.empty());
}

// A phone that fails at once spares the phones after it.
struct FailingPhone : RecordingPhone {
  void placeCall(const modem::Dial &d) override {
    RecordingPhone::placeCall(d);
    report(CallProgress::Ended);
  }
};

TEST(CallSessionFailures, APhoneThatFailsAtOnceEndsTheDialBeforeTheNext) {
  FailingPhone failing;
  RecordingPhone later;
  modem::CallSession session;
  std::vector<ResultCode> answers;
  session.answer = [&](ResultCode code) { answers.push_back(code); };
  modem::addPhone(session, failing);
  modem::addPhone(session, later);
  modem::handleCommand(session, command(CommandKind::Dial, "T5"));
  EXPECT_EQ(answers, std::vector<ResultCode>{ResultCode::NoCarrier});
  EXPECT_TRUE(later.calls.empty());
}

} // namespace
