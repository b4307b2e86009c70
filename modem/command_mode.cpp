/*
 * Carries each dialer byte through echo, line reading and execution to an answer. A finished
 * line's commands run in order, each reaching the answer settings and the ringer before the call
 * session. The session's dial results come back through the callback that sendAnswers installs.
 */
#include "modem/command_mode.h"

namespace modem {

namespace {

// The flow-control bytes of the dialer's driver are not typed text.
bool isEchoed(std::uint8_t byte) { return byte != 0x11 && byte != 0x13; }

void send(CommandMode &m, const std::string &bytes) {
  if (!bytes.empty() && m.toDialer)
    m.toDialer(bytes);
}

void answer(CommandMode &m, ResultCode code) { send(m, resultText(m.answers, code)); }

void obey(CommandMode &m, const ModemCommand &command) {
  applyAnswerSetting(m.answers, command);
  noteCommand(m.ringer, command);
  if (command.kind == CommandKind::OffHook) {
    if (isRinging(m.ringer)) {
      stopCall(m.ringer);
      answerIncoming(m.session);
    }
    return;
  }
  handleCommand(m.session, command);
}

} // namespace

void sendAnswers(CommandMode &mode) {
  // The callback keeps a reference, so mode must stay at its address while the session can answer.
  mode.session.answer = [&mode](ResultCode code) { answer(mode, code); };
}

void obeyLine(CommandMode &mode, const CommandLine &line) {
  if (line.kind == LineKind::NotCommands)
    return;
  if (line.kind == LineKind::Unreadable) {
    answer(mode, ResultCode::Error);
    return;
  }
  bool dialed = false;
  for (const ModemCommand &command : line.commands) {
    obey(mode, command);
    dialed = dialed || command.kind == CommandKind::Dial;
  }
  // A dial is answered by its call.
  if (!dialed)
    answer(mode, ResultCode::Ok);
}

void takeByte(CommandMode &mode, std::uint8_t byte) {
  // The echo comes before the line is obeyed, so the CR that ends ATE0 is still echoed.
  if (mode.answers.echo && isEchoed(byte))
    send(mode, std::string(1, static_cast<char>(byte)));
  if (std::optional<CommandLine> line = feedByte(mode.reader, byte))
    obeyLine(mode, *line);
}

} // namespace modem
