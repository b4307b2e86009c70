#pragma once
// Places the call with the user's own commands: --dial-command at a dial,
// --hangup-command at the hang-up, the number only in their environment.
// The call is up once the dial command has started, and over when it fails
// (it cannot start, or ends with a status other than 0 or by a signal not
// ours); a dial command that ends well has handed the call on. At the
// hang-up the dial command's whole group ends, also what its leader left
// running, and a hang-up command has HANGUP_COMMAND_GRACE to finish.
#include "modem/phone.h"
#include "modem/process_host.h"

#include <map>
#include <set>

namespace modem {

struct DialCommandPhone : Phone {
  ProcessHost &host;
  Output output;
  std::string dialCommand;
  std::string hangupCommand; // empty: none
  Dial call;                 // the hang-up command gets the same variables
  pid_t dialing = -1;        // the dial command while it runs
  pid_t callGroup = -1;      // its group, until the hang-up ends it
  // Every command still running, by what it is; those we ended by signal
  // are no failure when they end by it.
  std::map<pid_t, std::string> running;
  std::set<pid_t> ended;

  DialCommandPhone(ProcessHost &h, Output o, std::string dial, std::string hangup)
      : host(h), output(std::move(o)), dialCommand(std::move(dial)),
        hangupCommand(std::move(hangup)) {}

  void placeCall(const Dial &dial) override;
  void endCall() override;
  void childEnded(pid_t pid, int status) override;
};

} // namespace modem
