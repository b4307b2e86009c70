#pragma once
// What the dial command needs of the host: start a shell command in a
// process group of its own with some variables added to the environment,
// and end such a group, whatever of it is left.
#include <chrono>
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace modem {

using Environment = std::vector<std::pair<std::string, std::string>>;

// A group told to end that has not gets SIGKILL this much later.
inline constexpr std::chrono::seconds GROUP_KILL_GRACE{2};
// How long a hang-up command may run before its group is ended.
inline constexpr std::chrono::seconds HANGUP_COMMAND_GRACE{2};

struct ProcessHost {
  virtual ~ProcessHost() = default;
  // Runs `/bin/sh -c command`; its pid (also its group), or -1 with `error` set.
  virtual pid_t start(const std::string &command, const Environment &added, std::string &error) = 0;
  // SIGTERM to the group that `leader` led, also when the leader itself has
  // ended and left children; SIGKILL after GROUP_KILL_GRACE to what is left.
  virtual void terminateGroup(pid_t leader) = 0;
  // The group is ended as terminateGroup does, once `grace` has passed.
  virtual void endGroupAfter(pid_t leader, std::chrono::milliseconds grace) = 0;
};

} // namespace modem
