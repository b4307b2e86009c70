// The dial command: the number reaches it only through its environment, a
// hang-up ends a dial command still running before the hang-up command.
#include "tests/modem/scripted_phone.h"
#include "modem/dial_command_phone.h"
#include "modem/number_rule.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sys/wait.h>

namespace {

// "$ZAM_NUMBER" stays literal text here. It is for the shell to expand from the environment, and
// the phone must not fill it in.
const std::string DIAL = "linphonecsh dial \"sip:$ZAM_NUMBER@provider.example\"";
const std::string HANGUP = "linphonecsh generic terminate";

// Builds the status as waitpid() reports it on Linux: the exit code sits in the second byte, so
// 127 becomes 32512, and a signal number sits in the low bits.
int exited(int code) { return code << 8; }
int killedBy(int signal) { return signal; }

struct DialCommandTest : ::testing::Test {
  ScriptedProcesses host;
  KeptOutput kept;
  modem::DialCommandPhone phone{host, kept.output(), DIAL, HANGUP};
};

TEST_F(DialCommandTest, TheCommandTextStaysAsGivenAndTheNumberIsInTheEnvironment) {
  for (std::string dial : {"T9,1-212-555-0147", "T$(touch${IFS}x)", "`touch${IFS}x`"}) {
    SCOPED_TRACE(dial);
    // The endCall() of the round before has started the hang-up command, so the list must be
    // emptied for index 0 to be this round's dial.
    host.started.clear();
    phone.placeCall({dial, modem::numberOf(dial)});
    ASSERT_EQ(host.started.size(), 1u);
    EXPECT_EQ(host.started[0].command, DIAL);
    // The comparison includes the order: ZAM_NUMBER comes first, and another test reads it by
    // index 0. For the two strings of shell syntax the number is empty, while ZAM_DIAL carries
    // them unchanged.
    modem::Environment expected = {{"ZAM_NUMBER", modem::numberOf(dial)}, {"ZAM_DIAL", dial}};
    EXPECT_EQ(host.started[0].environment, expected);
    phone.endCall();
  }
}

TEST_F(DialCommandTest, TheE164FormIsInTheEnvironmentWhenTheNumberParses) {
  phone.placeCall({"T030-1234567", "0301234567", "+49301234567"});
  ASSERT_EQ(host.started.size(), 1u);
  modem::Environment expected = {
      {"ZAM_NUMBER", "0301234567"}, {"ZAM_DIAL", "T030-1234567"}, {"ZAM_E164", "+49301234567"}};
  EXPECT_EQ(host.started[0].environment, expected);
  phone.endCall();
  // The hang-up command gets the same.
  ASSERT_EQ(host.started.size(), 2u);
  EXPECT_EQ(host.started[1].environment, expected);
}

TEST_F(DialCommandTest, AHangUpEndsADialCommandStillRunningThenRunsTheHangUpCommand) {
  phone.placeCall({"T555", "555"});
  pid_t dialPid = host.started[0].pid;
  phone.endCall();
  EXPECT_EQ(host.terminated, std::vector<pid_t>{dialPid});
  ASSERT_EQ(host.started.size(), 2u);
  EXPECT_EQ(host.started[1].command, HANGUP);
  // The hang-up command is given the number of the call it ends.
  EXPECT_EQ(host.started[1].environment[0].second, "555");
  // Ended by our SIGTERM: no complaint.
  phone.childEnded(dialPid, killedBy(SIGTERM));
  phone.childEnded(host.started[1].pid, exited(0));
  EXPECT_TRUE(kept.complaints.empty());
}

// A leader that ended well may have left a child behind (`sleep 300 &`):
// the group is still ended at the hang-up; the host leaves a group that is
// gone alone.
TEST_F(DialCommandTest, ADialCommandWhoseLeaderHasEndedStillHasItsGroupEnded) {
  phone.placeCall({"T555", "555"});
  pid_t dialPid = host.started[0].pid;
  phone.childEnded(dialPid, exited(0)); // e.g. kdeconnect-cli hands it on
  phone.endCall();
  EXPECT_EQ(host.terminated, std::vector<pid_t>{dialPid});
  EXPECT_EQ(host.started.size(), 2u);
  phone.endCall(); // no call: nothing more to end
  EXPECT_EQ(host.terminated.size(), 1u);
}

TEST_F(DialCommandTest, AHangUpCommandGetsItsGraceThenItsGroupIsEnded) {
  phone.placeCall({"T555", "555"});
  phone.endCall();
  ASSERT_EQ(host.started.size(), 2u);
  ASSERT_EQ(host.endedAfter.size(), 1u);
  EXPECT_EQ(host.endedAfter[0].first, host.started[1].pid);
  EXPECT_EQ(host.endedAfter[0].second, modem::HANGUP_COMMAND_GRACE);
}

TEST_F(DialCommandTest, FailuresAreOneLineEach) {
  phone.placeCall({"T555", "555"});
  phone.childEnded(host.started[0].pid, exited(127));
  ASSERT_EQ(kept.complaints.size(), 1u);
  EXPECT_EQ(kept.complaints[0], "zam-modem: the dial command ended with status 127\n");
  // The dial has already ended, so this endCall() only tries to start the hang-up command. The
  // host's error text ends up in the complaint.
  host.canStart = false;
  phone.endCall();
  ASSERT_EQ(kept.complaints.size(), 2u);
  EXPECT_EQ(kept.complaints[1],
            "zam-modem: cannot run the hang-up command: No such file or directory\n");
}

TEST_F(DialCommandTest, WithoutAHangUpCommandOnlyTheDialIsEnded) {
  // This second phone shares the fixture's host, so the counts below are its own only because the
  // fixture's phone is not used here.
  modem::DialCommandPhone alone{host, kept.output(), DIAL, ""};
  alone.placeCall({"T555", "555"});
  alone.endCall();
  EXPECT_EQ(host.started.size(), 1u);
  EXPECT_EQ(host.terminated.size(), 1u);
}

} // namespace

namespace {

TEST_F(DialCommandTest, ADialCommandThatOutlivesItsHangUpIsStillNamedWhenItEnds) {
  phone.placeCall({"T5", "5"});
  pid_t first = host.started[0].pid;
  phone.endCall();
  phone.placeCall({"T6", "6"});
  phone.childEnded(first, exited(3)); // it ignored the SIGTERM and failed later
  ASSERT_EQ(kept.complaints.size(), 1u);
  EXPECT_EQ(kept.complaints[0], "zam-modem: the dial command ended with status 3\n");
  // The list of started commands now holds the first dial, its hang-up and the second dial, so
  // index 2 is the call being ended.
  phone.endCall();
  ASSERT_EQ(host.terminated.size(), 2u);
  EXPECT_EQ(host.terminated[1], host.started[2].pid) << "the second dial is the one ended";
  // The host hands out pids from 100 upwards, so 4242 was never started here and its end is
  // ignored.
  phone.childEnded(4242, killedBy(SIGKILL)); // not ours
  EXPECT_EQ(kept.complaints.size(), 1u);
}

} // namespace

namespace {

using modem::CallProgress;

// How the call goes, as the modem answers the dial: up once the command
// runs, over when it fails; a command that ends well has handed it on.
TEST_F(DialCommandTest, TheCallIsUpOnceTheCommandRunsAndOverWhenItFails) {
  std::vector<CallProgress> heard;
  phone.progress = [&](modem::Phone &, CallProgress p) { heard.push_back(p); };
  struct Case {
    bool starts;
    int status; // how the dial command ends; -1: it does not
    std::vector<CallProgress> expected;
  } cases[] = {
      {true, -1, {CallProgress::Up}},
      {true, exited(0), {CallProgress::Up}},
      {true, exited(3), {CallProgress::Up, CallProgress::Ended}},
      {true, killedBy(SIGKILL), {CallProgress::Up, CallProgress::Ended}},
      {false, -1, {CallProgress::Ended}},
  };
  for (const auto &c : cases) {
    heard.clear();
    host.canStart = c.starts;
    phone.placeCall({"T5", "5"});
    if (c.status >= 0)
      phone.childEnded(host.started.back().pid, c.status);
    EXPECT_EQ(heard, c.expected) << c.starts << " " << c.status;
    phone.endCall();
  }
  // One we ended ourselves at the hang-up is no failure; nor is another's child.
  host.canStart = true;
  phone.placeCall({"T5", "5"});
  pid_t dialPid = host.started.back().pid;
  heard.clear();
  phone.endCall();
  phone.childEnded(dialPid, killedBy(SIGTERM));
  phone.childEnded(4242, exited(1));
  EXPECT_TRUE(heard.empty());
}

} // namespace
