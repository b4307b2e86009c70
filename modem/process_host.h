#pragma once
// What the dial command needs of the host: start a shell command in a
// process group of its own with some variables added to the environment,
// and end such a group.
#include <string>
#include <sys/types.h>
#include <utility>
#include <vector>

namespace modem {

using Environment = std::vector<std::pair<std::string, std::string>>;

struct ProcessHost {
  virtual ~ProcessHost() = default;
  // Runs `/bin/sh -c command`; its pid (also its group), or -1 with `error` set.
  virtual pid_t start(const std::string &command, const Environment &added, std::string &error) = 0;
  // SIGTERM to the group that `leader` leads.
  virtual void terminateGroup(pid_t leader) = 0;
};

} // namespace modem
