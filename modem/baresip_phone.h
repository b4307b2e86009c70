#pragma once
// Places the call through baresip's ctrl_tcp control port: netstring-framed
// JSON commands ("dial", "hangup", "accept") out, responses and call events
// in. Its call is up when baresip says established, and over when baresip
// closes it (busy when the reason says so), refuses the dial, or cannot be
// reached.
#include "modem/control_link.h"
#include "modem/json_text.h"
#include "modem/netstring.h"
#include "modem/phone.h"

#include <functional>
#include <map>
#include <optional>

namespace modem {

// The dial's URI: the template with each "{number}" replaced by the number,
// whose "#" is written %23 as a SIP URI needs.
std::string sipUri(const std::string &uriTemplate, const std::string &number);

// A dial or hang-up as the control port takes it.
std::string baresipCommand(const std::string &command, const std::string &params,
                           const std::string &token);

// True when a call's close reason says the far end is busy ("486 Busy Here").
bool closedAsBusy(const std::string &reason);

// Text from the network for the caller ID lines to the dialer: C0 controls
// and DEL become "?" (what is shown here goes through console::shownSafely).
std::string printableText(const std::string &text);

// The caller's number in a peer URI: its user part ("sip:2125550147@host"
// gives 2125550147), printable.
std::string peerNumber(const std::string &peerUri);

struct BaresipPhone : Phone {
  ControlLink &link;
  Output output;
  std::string address; // HOST:PORT, as given
  std::string uriTemplate;
  NetstringReader reader;
  unsigned tokens = 0;
  std::map<std::string, std::string> pending; // token -> the command it answers
  bool inCall = false;    // a call of the modem's: dialled, or answered
  bool ringingIn = false; // an incoming call rings, not yet answered or closed
  // An incoming call (its number, and the name when the event has one) and
  // the end of a call, for the stand-in to ring the dialer.
  std::function<void(const std::string &, const std::string &)> incoming;
  std::function<void()> closed;

  BaresipPhone(ControlLink &l, Output o, std::string addr, std::string uri)
      : link(l), output(std::move(o)), address(std::move(addr)), uriTemplate(std::move(uri)) {}

  void placeCall(const Dial &dial) override;
  void endCall() override;
  void answerCall() override;
  Watches watches() override;
  // Tries the port once, so its events show from the start.
  void connectNow();
  // Bytes that came from the port.
  void received(const std::string &bytes);
  // The port is readable: what it has, or its close.
  void takeFromLink();
  // The port closed or failed under us.
  void dropped(const std::string &why);
};

} // namespace modem
