/*
 * Keeps `callUp` in step with dials and hang-ups and passes each change to all the phones in turn.
 * Every way for a call to end goes through hangUp, which does nothing when no call is up.
 */
#include "tools/modem_standin/call_session.h"

#include "tools/modem_standin/number_rule.h"

namespace modem {

namespace {

void hangUp(CallSession &s, const char *why) {
  if (!s.callUp)
    return;
  // Cleared before the phones are told, so a later ATH or port close does not end the same call
  // twice.
  s.callUp = false;
  s.output.report(std::string("# hang up (") + why + ")\n");
  for (Phone *phone : s.phones)
    phone->endCall();
}

void dial(CallSession &s, const std::string &dialString) {
  hangUp(s, "a new dial");
  Dial d{dialString, numberOf(dialString)};
  s.output.report("# dial " + d.number + "\n");
  s.callUp = true;
  for (Phone *phone : s.phones)
    phone->placeCall(d);
}

} // namespace

void handleCommand(CallSession &session, const ModemCommand &command) {
  if (command.kind == CommandKind::Dial)
    dial(session, command.dialString);
  else
    hangUp(session, "ATH/ATZ");
}

void portClosed(CallSession &session) { hangUp(session, "port closed"); }

void endSession(CallSession &session) { hangUp(session, "zam-modem ends"); }

} // namespace modem
