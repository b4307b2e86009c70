/*
 * Turns a result code into the bytes the dialer gets. resultText only reads the settings that
 * applyAnswerSetting writes, so a change shows from the next result on.
 */
#include "modem/result_codes.h"

namespace modem {

namespace {

const char *words(ResultCode code) {
  switch (code) {
  case ResultCode::Ok:
    return "OK";
  case ResultCode::Connect:
    return "CONNECT";
  case ResultCode::Ring:
    return "RING";
  case ResultCode::NoCarrier:
    return "NO CARRIER";
  case ResultCode::Error:
    return "ERROR";
  case ResultCode::Busy:
    return "BUSY";
  }
  // Reached only by a value outside the enum, as each enumerator returns above.
  return "ERROR";
}

} // namespace

std::string resultText(const AnswerSettings &settings, ResultCode code) {
  if (settings.quiet)
    return {};
  // The enumerator's own value is the number sent: Busy gives "7\r".
  if (!settings.verbose)
    return std::to_string(static_cast<int>(code)) + "\r";
  return std::string("\r\n") + words(code) + "\r\n";
}

void applyAnswerSetting(AnswerSettings &settings, const ModemCommand &command) {
  switch (command.kind) {
  case CommandKind::Echo:
    settings.echo = command.value != 0;
    break;
  case CommandKind::Verbose:
    settings.verbose = command.value != 0;
    break;
  case CommandKind::Quiet:
    settings.quiet = command.value != 0;
    break;
  case CommandKind::Reset:
  case CommandKind::Defaults:
    // A fresh object also clears quiet, so results are sent again.
    settings = AnswerSettings{};
    break;
  default:
    break;
  }
}

} // namespace modem
