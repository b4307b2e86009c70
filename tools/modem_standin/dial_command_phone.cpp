/*
 * Turns a dial and a hang-up into shell-side work done by child processes. placeCall keeps the
 * dial and the child's pid, endCall uses both, and childEnded clears the pid and complains about a
 * bad end.
 */
#include "tools/modem_standin/dial_command_phone.h"

#include <sys/wait.h>

namespace modem {

namespace {

Environment callEnvironment(const Dial &dial) {
  return {{"ZAM_NUMBER", dial.number}, {"ZAM_DIAL", dial.dialString}};
}

pid_t run(DialCommandPhone &p, const char *which, const std::string &command, const Dial &dial) {
  std::string error;
  pid_t pid = p.host.start(command, callEnvironment(dial), error);
  // A failed start still returns its negative pid, which endCall's test for a running dial then
  // passes over.
  if (pid < 0)
    p.output.complain(std::string("zam-modem: cannot run the ") + which + " command: " + error +
                      "\n");
  return pid;
}

} // namespace

void DialCommandPhone::placeCall(const Dial &dial) {
  call = dial;
  dialEnded = false;
  dialing = run(*this, "dial", dialCommand, dial);
}

void DialCommandPhone::endCall() {
  if (dialing > 0) {
    // Set before the signal goes out, so childEnded finds it when the status arrives.
    dialEnded = true;
    host.terminateGroup(dialing);
  }
  if (!hangupCommand.empty())
    run(*this, "hang-up", hangupCommand, call);
}

void DialCommandPhone::childEnded(pid_t pid, int status) {
  // Must be taken before dialing is reset, since both messages below depend on it.
  bool wasDial = pid == dialing;
  if (wasDial)
    dialing = -1;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    output.complain("zam-modem: the " + std::string(wasDial ? "dial" : "hang-up") +
                    " command ended with status " + std::to_string(WEXITSTATUS(status)) + "\n");
  else if (WIFSIGNALED(status) && !(wasDial && dialEnded))
    output.complain("zam-modem: the " + std::string(wasDial ? "dial" : "hang-up") +
                    " command ended by signal " + std::to_string(WTERMSIG(status)) + "\n");
}

} // namespace modem
