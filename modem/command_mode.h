#pragma once
// The modem in command state: each byte the dialer sends is echoed as E
// sets it; each line's commands act on the call, the ringer and the answer
// settings; and each line is answered as a modem answers it: OK, ERROR for
// a line it cannot read, nothing for one that is not a command line, and a
// dial by how its call goes (CONNECT, BUSY, NO CARRIER). The stand-in stays
// in command state through a call (as a voice call does), so ATH0 hangs up.
#include "modem/call_session.h"
#include "modem/command_reader.h"
#include "modem/result_codes.h"
#include "modem/ringer.h"

#include <cstdint>
#include <functional>
#include <string>

namespace modem {

struct CommandMode {
  CommandReader reader;
  AnswerSettings answers;
  CallSession session;
  Ringer ringer;
  std::function<void(const std::string &)> toDialer; // what the modem sends back
};

// The session's answers to a dial go to the dialer from now on.
void sendAnswers(CommandMode &mode);

// One byte from the dialer.
void takeByte(CommandMode &mode, std::uint8_t byte);

// One command line, read: carried out and answered.
void obeyLine(CommandMode &mode, const CommandLine &line);

} // namespace modem
