/*
 * Starts shell commands in process groups of their own, ends those groups in stages and collects
 * finished children. Each group waiting to be ended has an entry in endings with a due time:
 * SIGTERM comes first, then SIGKILL if the group outlives the grace. signalDueGroups moves the
 * entries along and tells when to call again, while finishGroups repeats that with reaping until
 * none is left.
 */
#include "modem/host_processes.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char **environ;

namespace modem {

namespace {

// Our environment with the call's variables put in (replacing any of the
// same name the user had).
std::vector<std::string> environmentWith(const Environment &added) {
  std::vector<std::string> result;
  for (char **entry = environ; *entry != nullptr; ++entry) {
    std::string text = *entry;
    bool replaced = false;
    // The "=" is part of the match, so ZAM_DIAL does not replace a variable named ZAM_DIALER.
    for (const auto &[name, value] : added)
      replaced = replaced || text.compare(0, name.size() + 1, name + "=") == 0;
    if (!replaced)
      result.push_back(text);
  }
  for (const auto &[name, value] : added)
    result.push_back(name + "=" + value);
  return result;
}

// The child starts with default signal actions (we ignore SIGPIPE and
// SIGTTIN) and none blocked.
bool prepareAttributes(posix_spawnattr_t &attributes) {
  sigset_t defaults, none;
  sigemptyset(&defaults);
  for (int s :
       {SIGPIPE, SIGTTIN, SIGINT, SIGTERM, SIGHUP, SIGCHLD, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM})
    sigaddset(&defaults, s);
  sigemptyset(&none);
  // Process group 0 makes the child leader of a new group numbered by its own pid, which is why
  // kill(-pid) reaches the command and what it started in that group.
  return posix_spawnattr_init(&attributes) == 0 &&
         posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF |
                                                   POSIX_SPAWN_SETSIGMASK) == 0 &&
         posix_spawnattr_setpgroup(&attributes, 0) == 0 &&
         posix_spawnattr_setsigdefault(&attributes, &defaults) == 0 &&
         posix_spawnattr_setsigmask(&attributes, &none) == 0;
}

} // namespace

pid_t HostProcesses::start(const std::string &command, const Environment &added,
                           std::string &error) {
  std::vector<std::string> environment = environmentWith(added);
  std::vector<char *> envp;
  // These pointers lead into the strings of environment, which must stay unchanged until the
  // spawn.
  for (std::string &entry : environment)
    envp.push_back(entry.data());
  envp.push_back(nullptr);
  // The command text goes to the shell as it was given; the call's data only
  // through the environment.
  std::string shell = "/bin/sh", dashC = "-c", text = command;
  char *argv[] = {shell.data(), dashC.data(), text.data(), nullptr};

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  if (!prepareAttributes(attributes)) {
    error = std::strerror(errno);
    return -1;
  }
  posix_spawn_file_actions_init(&actions);
  // Standard input is /dev/null, so a command cannot take the lines typed for zam-modem.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  pid_t pid = -1;
  // posix_spawn returns its error number instead of setting errno. A command the shell cannot find
  // is no failure here: the shell starts, then exits with status 127.
  int failed = posix_spawn(&pid, "/bin/sh", &actions, &attributes, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (failed != 0) {
    error = std::strerror(failed);
    return -1;
  }
  return pid;
}

namespace {

// The group still has a member (a zombie leader counts, so its number is
// not yet another's).
bool groupAlive(pid_t group) {
  // Signal 0 only tests for existence; EPERM means that the group exists but may not be signalled.
  return ::kill(-group, 0) == 0 || errno == EPERM;
}

void forget(HostProcesses &host, pid_t group) {
  std::erase_if(host.endings, [group](const GroupEnding &e) { return e.group == group; });
}

} // namespace

void HostProcesses::terminateGroup(pid_t leader) {
  if (leader <= 0)
    return;
  // Dropping the older entry keeps one deadline per group, so an earlier endGroupAfter cannot act
  // on it as well.
  forget(*this, leader);
  // Nothing is queued when the signal fails, as it does for a group already gone.
  if (::kill(-leader, SIGTERM) == 0)
    endings.push_back({leader, Clock::now() + GROUP_KILL_GRACE, true});
}

void HostProcesses::endGroupAfter(pid_t leader, std::chrono::milliseconds grace) {
  if (leader <= 0)
    return;
  forget(*this, leader);
  endings.push_back({leader, Clock::now() + grace, false});
}

// Returns the earliest time at which a remaining group needs attention, or nothing when none
// remains.
std::optional<Clock::time_point> signalDueGroups(HostProcesses &host, Clock::time_point now) {
  std::optional<Clock::time_point> next;
  std::vector<GroupEnding> left;
  for (GroupEnding e : host.endings) {
    if (!groupAlive(e.group))
      continue;
    if (e.due <= now) {
      if (e.terminated) {
        ::kill(-e.group, SIGKILL);
        // SIGKILL cannot be caught or ignored, so the entry is dropped without another check.
        continue;
      }
      ::kill(-e.group, SIGTERM);
      // The entry stays with a new deadline, and its next due time brings SIGKILL.
      e = {e.group, now + GROUP_KILL_GRACE, true};
    }
    next = next ? std::min(*next, e.due) : e.due;
    left.push_back(e);
  }
  host.endings = std::move(left);
  return next;
}

void reapChildren(const std::function<void(pid_t, int)> &ended) {
  for (;;) {
    int status = 0;
    pid_t pid = ::waitpid(-1, &status, WNOHANG);
    if (pid < 0 && errno == EINTR)
      continue;
    // Zero means that children remain but none has ended; a negative pid here usually means there
    // are no children.
    if (pid <= 0)
      return;
    ended(pid, status);
  }
}

void finishGroups(HostProcesses &host, const std::function<void(pid_t, int)> &ended) {
  for (;;) {
    // Reaping comes first because an unreaped leader still counts as a live group and would hold
    // the loop until its deadline.
    reapChildren(ended);
    if (!signalDueGroups(host, Clock::now()))
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  // Collects children that ended after the loop's last reaping.
  reapChildren(ended);
}

} // namespace modem
