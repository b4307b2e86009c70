/*
 * Drives calls through baresip's control port, with JSON commands out and JSON events and
 * responses back, both wrapped in netstrings. placeCall, answerCall and endCall send through
 * sendCommand, which files each command in `pending` under its token. Input arrives by the watch
 * on the link and passes from takeFromLink to received, which hands it to showEvent or
 * showResponse. inCall marks the modem's own call and ringingIn an incoming one not yet answered;
 * together they decide what is reported. A lost link resets this state, and the next dial connects
 * again.
 */
#include "modem/baresip_phone.h"

#include "base/shown_safely.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <poll.h>

namespace modem {

namespace {

const char *const RETRY = "; trying again at the next dial\n";

// The call events worth a line, by the words they are shown with.
const std::map<std::string, std::string> CALL_EVENTS = {
    {"CALL_INCOMING", "incoming"},       {"CALL_RINGING", "ringing"},
    {"CALL_PROGRESS", "progress"},       {"CALL_ESTABLISHED", "established"},
    {"CALL_CLOSED", "closed"},
};

std::string field(const JsonFields &f, const std::string &name) {
  auto it = f.strings.find(name);
  return it == f.strings.end() ? std::string() : it->second;
}

// A missing name counts as false, so a message marked neither event nor response is passed over in
// received.
bool flag(const JsonFields &f, const std::string &name) {
  auto it = f.booleans.find(name);
  return it != f.booleans.end() && it->second;
}

void showEvent(BaresipPhone &p, const JsonFields &f) {
  auto it = CALL_EVENTS.find(field(f, "type"));
  if (it == CALL_EVENTS.end())
    return;
  // What the network says is shown, never obeyed.
  std::string line = "# call " + it->second + " " + console::shownSafely(field(f, "peeruri"));
  if (it->first == "CALL_CLOSED")
    line += ": " + console::shownSafely(field(f, "param"));
  p.output.report(line + "\n");
  if (it->first == "CALL_INCOMING") {
    p.ringingIn = true;
    if (p.incoming)
      p.incoming(peerNumber(field(f, "peeruri")), printableText(field(f, "peerdisplayname")));
  } else if (it->first == "CALL_ESTABLISHED") {
    p.ringingIn = false;
    if (p.inCall)
      p.report(CallProgress::Up);
  } else if (it->first == "CALL_CLOSED") {
    p.ringingIn = false;
    if (p.closed)
      p.closed();
    // After endCall inCall is already false, so the closing event that follows a hangup reports no
    // progress. It is cleared before the report so that a handler which dials again at once keeps
    // its new call.
    if (p.inCall) {
      p.inCall = false;
      p.report(closedAsBusy(field(f, "param")) ? CallProgress::Busy : CallProgress::Ended);
    }
  }
}

// The modem's call is over without baresip saying so.
void callLost(BaresipPhone &p) {
  if (!p.inCall)
    return;
  p.inCall = false;
  p.report(CallProgress::Ended);
}

void showResponse(BaresipPhone &p, const JsonFields &f) {
  std::string token = field(f, "token");
  auto it = p.pending.find(token);
  // A token that is not pending still gets its refusal shown, only without the command's name.
  std::string command = it == p.pending.end() ? "a command" : it->second;
  if (it != p.pending.end())
    p.pending.erase(it);
  if (flag(f, "ok"))
    return;
  std::string why = field(f, "data");
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
    why.pop_back();
  p.output.complain("zam-modem: baresip " + p.address + " refused " + command + ": " +
                    console::shownSafely(why) + "\n");
  // placeCall has already set inCall, so a refused dial has to end that call here.
  if (command == "dial")
    callLost(p);
}

bool ensureConnected(BaresipPhone &p) {
  if (p.link.isConnected())
    return true;
  std::string error;
  if (p.link.connect(error)) {
    // sendCommand closes the link without touching the reader; half a netstring left from the old
    // connection must not run into the new one's bytes.
    p.reader = {};
    return true;
  }
  p.output.complain("zam-modem: baresip control port " + p.address + ": " + error + RETRY);
  return false;
}

bool sendCommand(BaresipPhone &p, const std::string &command, const std::string &params) {
  std::string token = "zam-modem-" + std::to_string(++p.tokens);
  std::string error;
  if (!p.link.send(netstring(baresipCommand(command, params, token)), error)) {
    p.link.close();
    p.output.complain("zam-modem: baresip control port " + p.address + ": " + error + RETRY);
    return false;
  }
  // Filed only once sent, so a failed send leaves no entry behind.
  p.pending[token] = command;
  return true;
}

} // namespace

// Puts the number in place of each {number}: "sip:{number}@pbx" with "*21#" gives
// "sip:*21%23@pbx". A bare # would start a URI's fragment. The search goes on after the
// placeholder, so inserted text is not searched, and a template without one comes back unchanged.
std::string sipUri(const std::string &uriTemplate, const std::string &number) {
  std::string escaped;
  for (char c : number)
    escaped += c == '#' ? std::string("%23") : std::string(1, c);
  const std::string placeholder = "{number}";
  std::string uri;
  std::size_t at = 0;
  for (std::size_t hit; (hit = uriTemplate.find(placeholder, at)) != std::string::npos;
       at = hit + placeholder.size())
    uri += uriTemplate.substr(at, hit - at) + escaped;
  return uri + uriTemplate.substr(at);
}

std::string baresipCommand(const std::string &command, const std::string &params,
                           const std::string &token) {
  if (params.empty())
    return jsonObject({{"command", command}, {"token", token}});
  return jsonObject({{"command", command}, {"params", params}, {"token", token}});
}

// 486 and 600 are SIP's busy answers and count only at the start of the reason; the word "busy"
// counts anywhere, in either case.
bool closedAsBusy(const std::string &reason) {
  std::string lower;
  for (char c : reason)
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower.rfind("486", 0) == 0 || lower.rfind("600", 0) == 0 ||
         lower.find("busy") != std::string::npos;
}

std::string printableText(const std::string &text) {
  std::string out;
  for (char c : text) {
    auto byte = static_cast<unsigned char>(c);
    // Bytes from 0x80 up pass, so UTF-8 names stay whole.
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return out;
}

// "sip:0301234@pbx;transport=udp" loses everything up to the colon, then everything from the @,
// which leaves "0301234". Without an end mark the rest is taken whole.
std::string peerNumber(const std::string &peerUri) {
  std::string user = peerUri;
  if (auto colon = user.find(':'); colon != std::string::npos)
    user.erase(0, colon + 1); // sip:, sips:, tel:
  user = user.substr(0, user.find_first_of("@;>"));
  return printableText(user);
}

void BaresipPhone::placeCall(const Dial &dial) {
  // Set before anything is sent, since callLost reports Ended only while inCall holds; a dial that
  // fails at once would otherwise go unreported.
  inCall = true;
  if (!ensureConnected(*this) || !sendCommand(*this, "dial", sipUri(uriTemplate, dial.number)))
    callLost(*this);
}

void BaresipPhone::endCall() {
  inCall = false;
  if (link.isConnected())
    sendCommand(*this, "hangup", "");
}

void BaresipPhone::answerCall() {
  // Without a ringing call there is nothing to accept, and a link that is down is not reopened for
  // it.
  if (!ringingIn || !link.isConnected())
    return;
  ringingIn = false;
  inCall = true;
  if (!sendCommand(*this, "accept", ""))
    callLost(*this);
}

Watches BaresipPhone::watches() {
  if (!link.isConnected())
    return {};
  // The callback holds `this`, so the phone must outlive the watch.
  return {{link.descriptor(), POLLIN, [this](short) { takeFromLink(); }}};
}

void BaresipPhone::takeFromLink() {
  std::string bytes;
  long n = link.receive(bytes);
  if (n > 0)
    received(bytes);
  else if (n == 0)
    dropped("closed by baresip");
  else if (errno != EAGAIN && errno != EINTR)
    dropped(std::strerror(errno));
}

void BaresipPhone::connectNow() { ensureConnected(*this); }

void BaresipPhone::received(const std::string &bytes) {
  for (const std::string &payload : feedNetstring(reader, bytes)) {
    auto fields = readJsonObject(payload);
    if (!fields)
      continue;
    if (flag(*fields, "event"))
      showEvent(*this, *fields);
    else if (flag(*fields, "response"))
      showResponse(*this, *fields);
  }
  if (reader.broken)
    dropped("not a control port (unreadable reply)");
}

void BaresipPhone::dropped(const std::string &why) {
  link.close();
  pending.clear();
  reader = {};
  ringingIn = false;
  output.complain("zam-modem: baresip control port " + address + " dropped: " + why + RETRY);
  callLost(*this);
}

} // namespace modem
