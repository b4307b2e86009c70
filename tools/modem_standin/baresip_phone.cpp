/*
 * Turns dials and hang-ups into netstring-framed JSON commands on one control connection, and
 * turns what comes back into report lines, complaints and callbacks. A command goes out under a
 * fresh token, which stays in `pending` until a response names it, so a refusal can say which
 * command it was about. The connection is opened on demand, at a dial or by connectNow. A failed
 * send or an unreadable reply closes it, and the command in hand is not queued for later.
 */
#include "tools/modem_standin/baresip_phone.h"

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

bool flag(const JsonFields &f, const std::string &name) {
  auto it = f.booleans.find(name);
  return it != f.booleans.end() && it->second;
}

void showEvent(BaresipPhone &p, const JsonFields &f) {
  // A missing type reads as an empty string, which matches no entry, so such an event is passed
  // over like one that is not in the table.
  auto it = CALL_EVENTS.find(field(f, "type"));
  if (it == CALL_EVENTS.end())
    return;
  std::string line = "# call " + it->second + " " + printableText(field(f, "peeruri"));
  if (it->first == "CALL_CLOSED")
    line += ": " + printableText(field(f, "param"));
  p.output.report(line + "\n");
  if (it->first == "CALL_INCOMING" && p.incoming)
    p.incoming(peerNumber(field(f, "peeruri")), printableText(field(f, "peerdisplayname")));
  else if (it->first == "CALL_CLOSED" && p.closed)
    p.closed();
}

void showResponse(BaresipPhone &p, const JsonFields &f) {
  std::string token = field(f, "token");
  // The token is dropped from `pending` whether the command was accepted or refused; only a
  // refusal gets a line. A token we don't hold still gets its complaint, under the name "a
  // command".
  auto it = p.pending.find(token);
  std::string command = it == p.pending.end() ? "a command" : it->second;
  if (it != p.pending.end())
    p.pending.erase(it);
  if (flag(f, "ok"))
    return;
  std::string why = field(f, "data");
  while (!why.empty() && (why.back() == '\n' || why.back() == '\r'))
    why.pop_back();
  p.output.complain("zam-modem: baresip " + p.address + " refused " + command + ": " +
                    printableText(why) + "\n");
}

bool ensureConnected(BaresipPhone &p) {
  if (p.link.isConnected())
    return true;
  std::string error;
  if (p.link.connect(error)) {
    // A half-read frame from the previous connection would garble the first reply on this one.
    p.reader = {};
    return true;
  }
  p.output.complain("zam-modem: baresip control port " + p.address + ": " + error + RETRY);
  return false;
}

void sendCommand(BaresipPhone &p, const std::string &command, const std::string &params) {
  // The counter runs on across reconnects, so a new connection does not start again at the token
  // zam-modem-1.
  std::string token = "zam-modem-" + std::to_string(++p.tokens);
  std::string error;
  if (!p.link.send(netstring(baresipCommand(command, params, token)), error)) {
    // Closing makes isConnected false, which is what lets the next dial connect afresh.
    p.link.close();
    p.output.complain("zam-modem: baresip control port " + p.address + ": " + error + RETRY);
    return;
  }
  p.pending[token] = command;
}

} // namespace

// With "sip:{number}@host" and "*67#" the result is "sip:*67%23@host". The search moves on through
// the template, not the output, so braces in the number are not expanded. A template without the
// placeholder comes back as it is.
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

std::string printableText(const std::string &text) {
  std::string out;
  for (char c : text) {
    // Where char is signed, a UTF-8 byte such as 0xC3 would be negative and count as below 0x20;
    // the cast keeps it as text.
    auto byte = static_cast<unsigned char>(c);
    out += byte < 0x20 || byte == 0x7F ? '?' : c;
  }
  return out;
}

std::string peerNumber(const std::string &peerUri) {
  std::string user = peerUri;
  if (auto colon = user.find(':'); colon != std::string::npos)
    user.erase(0, colon + 1); // sip:, sips:, tel:
  // Without any of these marks the search gives npos and the whole rest is kept: "tel:911" gives
  // 911.
  user = user.substr(0, user.find_first_of("@;>"));
  return printableText(user);
}

void BaresipPhone::placeCall(const Dial &dial) {
  if (ensureConnected(*this))
    sendCommand(*this, "dial", sipUri(uriTemplate, dial.number));
}

void BaresipPhone::endCall() {
  // A hang-up does not open a connection; without one there is nothing to send it on.
  if (link.isConnected())
    sendCommand(*this, "hangup", "");
}

void BaresipPhone::connectNow() { ensureConnected(*this); }

// One read may complete several frames or none. The complete ones are handled before a broken
// reader drops the connection.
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
  // Answers to these tokens could only have come over the connection that is now gone.
  pending.clear();
  reader = {};
  output.complain("zam-modem: baresip control port " + address + " dropped: " + why + RETRY);
}

} // namespace modem
