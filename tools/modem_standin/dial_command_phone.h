#pragma once
// Places the call with the user's own commands: --dial-command at a dial,
// --hangup-command at the hang-up, the number only in their environment.
#include "tools/modem_standin/phone.h"
#include "tools/modem_standin/process_host.h"

namespace modem {

struct DialCommandPhone : Phone {
  ProcessHost &host;
  Output output;
  std::string dialCommand;
  std::string hangupCommand; // empty: none
  Dial call;                 // the hang-up command gets the same variables
  pid_t dialing = -1;        // the dial command while it runs
  bool dialEnded = false;    // we ended it: its SIGTERM is no failure

  DialCommandPhone(ProcessHost &h, Output o, std::string dial, std::string hangup)
      : host(h), output(std::move(o)), dialCommand(std::move(dial)),
        hangupCommand(std::move(hangup)) {}

  void placeCall(const Dial &dial) override;
  void endCall() override;
  // A child has ended, with its wait status.
  void childEnded(pid_t pid, int status);
};

} // namespace modem
