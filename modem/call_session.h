#pragma once
// The one call the modem holds: dials and hang-ups from the command reader,
// the dialer closing the port, and the phones' word of how the call goes,
// turned into calls placed and ended and into the modem's answers to a dial:
// CONNECT once a phone has the call up, BUSY or NO CARRIER when it is over.
#include "modem/command_reader.h"
#include "modem/phone.h"
#include "modem/result_codes.h"
#include "directory/phone_number.h"

#include <functional>
#include <vector>

namespace modem {

struct CallSession {
  std::vector<Phone *> phones;
  Output output;
  std::function<void(ResultCode)> answer; // a dial's answer, for the dialer
  bool callUp = false;                    // from the dial until it is over
  bool connected = false;                 // CONNECT given for it
  std::size_t phonesCalled = 0;           // the first phones, that have the call
  directory::HomeCountry home;            // what a dial's number is read in for ZAM_E164
};

// Adds a phone whose word on its call reaches the session.
void addPhone(CallSession &session, Phone &phone);

// A dial while a call is up ends that call first. Only dials and hang-ups
// concern the call.
void handleCommand(CallSession &session, const ModemCommand &command);

// Off hook while a call rings in: the phones take it, and it is the call.
void answerIncoming(CallSession &session);

// A phone says how its call goes.
void callProgress(CallSession &session, Phone &from, CallProgress progress);

// The dialer closed the port: a call still up is hung up.
void portClosed(CallSession &session);

// zam-modem ends: a call still up is hung up.
void endSession(CallSession &session);

} // namespace modem
