#pragma once
// The host's processes for the dial commands: /bin/sh in a group of its own,
// standard input from /dev/null, every ended child reaped, and the groups
// told to end signalled on time: SIGTERM, then SIGKILL to what is left.
#include "modem/process_host.h"

#include <functional>
#include <optional>

namespace modem {

using Clock = std::chrono::steady_clock;

// A group to signal at `due`: SIGTERM when not yet `terminated`, else SIGKILL.
struct GroupEnding {
  pid_t group = -1;
  Clock::time_point due;
  bool terminated = false;
};

struct HostProcesses : ProcessHost {
  std::vector<GroupEnding> endings; // groups still to be signalled

  pid_t start(const std::string &command, const Environment &added, std::string &error) override;
  void terminateGroup(pid_t leader) override;
  void endGroupAfter(pid_t leader, std::chrono::milliseconds grace) override;
};

// Signals the groups that are due and forgets those that are gone; the time
// of the next signal, if any is left.
std::optional<Clock::time_point> signalDueGroups(HostProcesses &host, Clock::time_point now);

// Reaps every child that has ended, telling `ended` of each; never blocks.
void reapChildren(const std::function<void(pid_t, int)> &ended);

// At the end: waits until every group told to end is gone, signalling them
// on time, reaping children as they end.
void finishGroups(HostProcesses &host, const std::function<void(pid_t, int)> &ended);

} // namespace modem
