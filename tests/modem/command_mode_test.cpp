// The modem in command state: what it sends back for each line (echo,
// result codes in words or numbers, or none), and what the lines do to the
// call.
#include "tests/modem/scripted_phone.h"
#include "modem/command_mode.h"

#include <gtest/gtest.h>

namespace {

using modem::CallProgress;

struct CommandModeTest : ::testing::Test {
  RecordingPhone phone;
  KeptOutput kept;
  modem::CommandMode mode;
  std::string answered;

  void SetUp() override {
    mode.session.output = kept.output();
    mode.toDialer = [this](const std::string &bytes) { answered += bytes; };
    modem::sendAnswers(mode);
  }
  void withPhone() { modem::addPhone(mode.session, phone); }
  // What the modem sends back for `bytes`.
  std::string send(const std::string &bytes) {
    answered.clear();
    for (unsigned char b : bytes)
      modem::takeByte(mode, b);
    return answered;
  }
};

TEST_F(CommandModeTest, EachLineIsAnsweredAsEAndVAndQSetIt) {
  struct Step {
    const char *sent;
    const char *answer;
  } steps[] = {
      {"ATZ\r", "ATZ\r\r\nOK\r\n"}, // echo and words at power-on
      {"ATE0\r", "ATE0\r\r\nOK\r\n"}, // echoed as it was typed
      {"AT\r", "\r\nOK\r\n"},
      {"AT!\r", "\r\nERROR\r\n"},
      {"DT555\r", ""}, // no command line: nothing at all
      {"\r", ""},
      {"ATV0\r", "0\r"},
      {"ATS7=60&C1\r", "0\r"},
      {"AT+\r", "4\r"},
      {"ATQ1\r", ""}, // quiet from its own line on
      {"AT\r", ""},
      {"ATQ0V1\r", "\r\nOK\r\n"},
      {"ATE1\r", "\r\nOK\r\n"},
      {"AT&F\r", "AT&F\r\r\nOK\r\n"},
      {"ATE0V0\r", "ATE0V0\r0\r"},
      {"ATZ\r", "\r\nOK\r\n"},
  };
  for (const auto &s : steps)
    EXPECT_EQ(send(s.sent), s.answer) << s.sent;
}

TEST_F(CommandModeTest, TheDialersOwnStartIsAnsweredOnlyUntilItsQ1) {
  EXPECT_EQ(send("ATZ\rATE0S0=0S11=65Q1\rAT+VCID=1\r"), "ATZ\r\r\nOK\r\nATE0S0=0S11=65Q1\r");
  EXPECT_EQ(mode.ringer.asked, modem::CallerIdFormat::Blocks);
  EXPECT_FALSE(mode.session.callUp);
  EXPECT_TRUE(kept.reports.empty());
}

// The init strings people use: with a call up, none of them dials, hangs up
// or resets, and each gets its OK.
TEST_F(CommandModeTest, InitStringsNeitherDialNorHangUp) {
  const char *initStrings[] = {
      "AT+VCID=1",  "AT#CID=1",   "AT%CCID=1",  "AT+CLIP=1",    "AT&F&C1&D2",
      "ATS0=0S7=60", "AT\\N3%C1", "ATE0V1Q0X4", "AT+FCLASS=8",  "AT+VSD=128,0",
      "AT#BDR=0",   "AT+VDR=1,0", "AT+VTD=10",  "AT+VCID=1;+FCLASS=8", "AT&FE0V1+VCID=1;S0=0",
      "AT+FCLASS=8;+VCID=1;+VSD=128,0",
  };
  withPhone();
  for (const char *init : initStrings) {
    SCOPED_TRACE(init);
    phone.calls.clear();
    send("ATE0\rATDT555\r");
    EXPECT_EQ(send(std::string(init) + "\r"), "\r\nOK\r\n");
    EXPECT_EQ(phone.calls, std::vector<std::string>{"dial 555 T555"});
    EXPECT_TRUE(mode.session.callUp);
    send("ATH0\r");
  }
}

TEST_F(CommandModeTest, ADialIsAnsweredByItsCall) {
  struct Case {
    std::vector<CallProgress> progress;
    const char *verbose;
    const char *numeric;
  } cases[] = {
      {{}, "", ""}, // still dialling
      {{CallProgress::Up}, "\r\nCONNECT\r\n", "1\r"},
      {{CallProgress::Up, CallProgress::Up}, "\r\nCONNECT\r\n", "1\r"},
      {{CallProgress::Ended}, "\r\nNO CARRIER\r\n", "3\r"},
      {{CallProgress::Busy}, "\r\nBUSY\r\n", "7\r"},
      {{CallProgress::Up, CallProgress::Ended}, "\r\nCONNECT\r\n\r\nNO CARRIER\r\n",
       "1\r3\r"},
  };
  withPhone();
  for (const auto &c : cases) {
    for (bool verbose : {true, false}) {
      send(verbose ? "ATE0V1\r" : "ATE0V0\r");
      std::string got = send("ATDT555\r");
      answered.clear();
      for (CallProgress p : c.progress)
        phone.report(p);
      got += answered;
      EXPECT_EQ(got, verbose ? c.verbose : c.numeric) << c.progress.size() << verbose;
      send("ATH0\r");
    }
  }
}

TEST_F(CommandModeTest, WithNoPhoneTheCallIsUpAtOnceAndAHangUpIsOk) {
  send("ATE0\r");
  EXPECT_EQ(send("ATDT555\r"), "\r\nCONNECT\r\n");
  EXPECT_EQ(send("ATH0\r"), "\r\nOK\r\n");
  EXPECT_FALSE(mode.session.callUp);
  // The call over, nothing more is said of it.
  EXPECT_EQ(send("AT\r"), "\r\nOK\r\n");
}

TEST_F(CommandModeTest, OffHookAnswersTheCallThatRingsAndOnlyThen) {
  withPhone();
  send("ATE0\r");
  EXPECT_EQ(send("ATH1\r"), "\r\nOK\r\n");
  EXPECT_TRUE(phone.calls.empty()) << "nothing rings";
  modem::startCall(mode.ringer, modem::Caller{false, "5550147", ""}, {}, 1, 1, 0, 0);
  EXPECT_EQ(send("ATH1\r"), "\r\nOK\r\n");
  EXPECT_EQ(phone.calls, std::vector<std::string>{"answer"});
  EXPECT_FALSE(modem::isRinging(mode.ringer));
  EXPECT_TRUE(mode.session.callUp);
  send("ATH0\r");
  EXPECT_EQ(phone.calls, (std::vector<std::string>{"answer", "end"}));
}

} // namespace
