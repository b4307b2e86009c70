#include "modem/call_session.h"

#include "modem/number_rule.h"

namespace modem {

namespace {

void say(CallSession &s, const std::string &text) {
  if (s.output.report)
    s.output.report(text);
}

void give(CallSession &s, ResultCode code) {
  if (s.answer)
    s.answer(code);
}

// Every phone that has the call but `except` ends it.
void endCalls(CallSession &s, const Phone *except) {
  std::size_t called = s.phonesCalled;
  s.phonesCalled = 0;
  for (std::size_t i = 0; i < called && i < s.phones.size(); ++i)
    if (s.phones[i] != except)
      s.phones[i]->endCall();
}

void hangUp(CallSession &s, const char *why) {
  if (!s.callUp)
    return;
  s.callUp = false;
  s.connected = false;
  say(s, std::string("# hang up (") + why + ")\n");
  endCalls(s, nullptr);
}

void connect(CallSession &s) {
  if (!s.callUp || s.connected)
    return;
  s.connected = true;
  give(s, ResultCode::Connect);
}

void dial(CallSession &s, const std::string &dialString) {
  hangUp(s, "a new dial");
  Dial d{dialString, numberOf(dialString), e164Of(dialString, s.home)};
  say(s, "# dial " + d.number + "\n");
  s.callUp = true;
  // With nothing to place it, the call stands as the report shows it.
  if (s.phones.empty())
    connect(s);
  // A phone may say at once that the call failed: then the rest are spared.
  for (std::size_t i = 0; i < s.phones.size() && s.callUp; ++i) {
    s.phonesCalled = i + 1;
    s.phones[i]->placeCall(d);
  }
}

} // namespace

void addPhone(CallSession &session, Phone &phone) {
  session.phones.push_back(&phone);
  phone.progress = [&session](Phone &from, CallProgress p) { callProgress(session, from, p); };
}

void handleCommand(CallSession &session, const ModemCommand &command) {
  if (command.kind == CommandKind::Dial)
    dial(session, command.dialString);
  else if (command.kind == CommandKind::HangUp || command.kind == CommandKind::Reset)
    hangUp(session, "ATH/ATZ");
}

void answerIncoming(CallSession &session) {
  hangUp(session, "a call answered");
  say(session, "# answer the incoming call\n");
  session.callUp = true;
  session.connected = true;
  session.phonesCalled = session.phones.size();
  for (Phone *phone : session.phones)
    phone->answerCall();
}

void callProgress(CallSession &session, Phone &from, CallProgress progress) {
  if (!session.callUp)
    return;
  if (progress == CallProgress::Up) {
    connect(session);
    return;
  }
  session.callUp = false;
  session.connected = false;
  bool busy = progress == CallProgress::Busy;
  say(session, std::string("# call over (") + (busy ? "busy" : "no carrier") + ")\n");
  // The phone whose call is over has nothing left to end.
  endCalls(session, &from);
  give(session, busy ? ResultCode::Busy : ResultCode::NoCarrier);
}

void portClosed(CallSession &session) { hangUp(session, "port closed"); }

void endSession(CallSession &session) { hangUp(session, "zam-modem ends"); }

} // namespace modem
