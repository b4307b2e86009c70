#pragma once
// The one call the modem holds: dials and hang-ups from the command reader,
// and the dialer closing the port, turned into calls placed and ended.
#include "tools/modem_standin/command_reader.h"
#include "tools/modem_standin/phone.h"

#include <vector>

namespace modem {

struct CallSession {
  std::vector<Phone *> phones;
  Output output;
  bool callUp = false;
};

// A dial while a call is up ends that call first.
void handleCommand(CallSession &session, const ModemCommand &command);

// The dialer closed the port: a call still up is hung up.
void portClosed(CallSession &session);

// zam-modem ends: a call still up is hung up.
void endSession(CallSession &session);

} // namespace modem
