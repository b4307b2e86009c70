#pragma once
// The host's processes for the dial commands: /bin/sh in a group of its own,
// standard input from /dev/null, and every ended child reaped.
#include "modem/process_host.h"

#include <functional>

namespace modem {

struct HostProcesses : ProcessHost {
  pid_t start(const std::string &command, const Environment &added, std::string &error) override;
  void terminateGroup(pid_t leader) override;
};

// Reaps every child that has ended, telling `ended` of each; never blocks.
void reapChildren(const std::function<void(pid_t, int)> &ended);

// Waits, bounded, for the children still running, then leaves them.
void awaitChildren(int milliseconds, const std::function<void(pid_t, int)> &ended);

} // namespace modem
