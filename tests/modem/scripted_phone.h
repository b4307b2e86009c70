/*
 * Lets tests drive the modem code with no real phone, child process or connection. Each fake keeps
 * what it was asked in public members, in order, for the test to compare. Flags set beforehand
 * make a start, a connect or a send fail with a fixed error text. Nothing moves on by itself: a
 * test reports the call's progress or a child's end on its own.
 */
#pragma once
// A phone, a process host and a control link that record what was asked of
// them, and an output that keeps its lines.
#include "modem/command_reader.h"
#include "modem/control_link.h"
#include "modem/phone.h"
#include "modem/process_host.h"

#include <chrono>
#include <string>
#include <utility>
#include <vector>

// A command as the reader gives it.
inline modem::ModemCommand command(modem::CommandKind kind, std::string dialString = {}) {
  modem::ModemCommand c;
  c.kind = kind;
  c.dialString = std::move(dialString);
  return c;
}

// placeCall reports no progress, so a dial stays unanswered until the test reports some.
struct RecordingPhone : modem::Phone {
  std::vector<std::string> calls; // "dial <number> <dial string>", "end", "answer"
  void placeCall(const modem::Dial &d) override {
    calls.push_back("dial " + d.number + " " + d.dialString);
  }
  void endCall() override { calls.push_back("end"); }
  void answerCall() override { calls.push_back("answer"); }
};

struct KeptOutput {
  std::vector<std::string> reports;
  std::vector<std::string> complaints;
  // Both callbacks hold `this`, so the KeptOutput must outlive whatever uses the output and must
  // not be moved meanwhile.
  modem::Output output() {
    return {[this](const std::string &t) { reports.push_back(t); },
            [this](const std::string &t) { complaints.push_back(t); }};
  }
};

struct ScriptedProcesses : modem::ProcessHost {
  struct Started {
    std::string command;
    modem::Environment environment;
    pid_t pid;
  };
  std::vector<Started> started;
  std::vector<pid_t> terminated;
  std::vector<std::pair<pid_t, std::chrono::milliseconds>> endedAfter;
  bool canStart = true;
  pid_t nextPid = 100;

  pid_t start(const std::string &command, const modem::Environment &added,
              std::string &error) override {
    // A refused start leaves no entry in `started` and uses up no pid.
    if (!canStart) {
      error = "No such file or directory";
      return -1;
    }
    // The entry gets the same pid that is returned, 100 for the first start, so a test can match
    // `terminated` and `endedAfter` against it.
    started.push_back({command, added, nextPid});
    return nextPid++;
  }
  // Only noted, with no signal sent: the pids are made up and could belong to real processes.
  void terminateGroup(pid_t leader) override { terminated.push_back(leader); }
  void endGroupAfter(pid_t leader, std::chrono::milliseconds grace) override {
    endedAfter.emplace_back(leader, grace);
  }
};

struct ScriptedLink : modem::ControlLink {
  bool reachable = true;
  bool connected = false;
  bool sendFails = false;
  // Counts attempts, refused ones included.
  int connects = 0;
  std::vector<std::string> sent;

  bool connect(std::string &error) override {
    ++connects;
    if (!reachable) {
      error = "Connection refused";
      return false;
    }
    connected = true;
    return true;
  }
  bool isConnected() const override { return connected; }
  // Looks at sendFails only, not at `connected`; bytes that failed to go out are not kept in
  // `sent`.
  bool send(const std::string &bytes, std::string &error) override {
    if (sendFails) {
      error = "Broken pipe";
      return false;
    }
    sent.push_back(bytes);
    return true;
  }
  void close() override { connected = false; }
  int descriptor() const override { return connected ? 99 : -1; }
  // Hands over `arriving` once, then says the far end closed.
  std::string arriving;
  // Replaces what `bytes` held. With "abc" arriving, the first call returns 3 and the next 0, the
  // end of the stream; `connected` stays true until close().
  long receive(std::string &bytes) override {
    bytes = arriving;
    arriving.clear();
    return static_cast<long>(bytes.size());
  }
};
