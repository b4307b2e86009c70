/*
 * Runs the user's dial and hang-up commands as child processes and turns their fate into call
 * progress. placeCall starts the dial command, endCall ends its group and may start the hang-up
 * command, and childEnded matches each finished pid against the running map. Progress is reported
 * only for the pid still held in dialing.
 */
#include "modem/dial_command_phone.h"

#include <sys/wait.h>

namespace modem {

namespace {

Environment callEnvironment(const Dial &dial) {
  Environment environment = {{"ZAM_NUMBER", dial.number}, {"ZAM_DIAL", dial.dialString}};
  if (!dial.e164.empty())
    environment.push_back({"ZAM_E164", dial.e164});
  return environment;
}

pid_t run(DialCommandPhone &p, const char *which, const std::string &command, const Dial &dial) {
  std::string error;
  pid_t pid = p.host.start(command, callEnvironment(dial), error);
  if (pid < 0)
    p.output.complain(std::string("zam-modem: cannot run the ") + which + " command: " + error +
                      "\n");
  else
    p.running[pid] = which;
  return pid;
}

} // namespace

void DialCommandPhone::placeCall(const Dial &dial) {
  call = dial;
  dialing = run(*this, "dial", dialCommand, dial);
  callGroup = dialing;
  report(dialing > 0 ? CallProgress::Up : CallProgress::Ended);
}

void DialCommandPhone::endCall() {
  if (dialing > 0)
    ended.insert(dialing);
  // callGroup outlives dialing: a dial command that has already exited may have left processes in
  // its group.
  if (callGroup > 0)
    host.terminateGroup(callGroup);
  dialing = -1;
  callGroup = -1;
  if (hangupCommand.empty())
    return;
  pid_t hangingUp = run(*this, "hang-up", hangupCommand, call);
  if (hangingUp > 0)
    host.endGroupAfter(hangingUp, HANGUP_COMMAND_GRACE);
}

void DialCommandPhone::childEnded(pid_t pid, int status) {
  auto it = running.find(pid);
  if (it == running.end())
    return;
  // Copied because erasing the entry destroys the string it holds.
  std::string which = it->second;
  running.erase(it);
  bool endedByUs = ended.erase(pid) > 0;
  bool failed = true;
  if (WIFEXITED(status) && WEXITSTATUS(status) != 0)
    output.complain("zam-modem: the " + which + " command ended with status " +
                    std::to_string(WEXITSTATUS(status)) + "\n");
  else if (WIFSIGNALED(status) && !endedByUs)
    output.complain("zam-modem: the " + which + " command ended by signal " +
                    std::to_string(WTERMSIG(status)) + "\n");
  else
    failed = false;
  // endCall has already cleared dialing, so a dial command that dies after the hang-up cannot end
  // a newer call.
  if (pid != dialing)
    return;
  dialing = -1;
  if (failed)
    report(CallProgress::Ended);
}

} // namespace modem
