#pragma once
// What the modem says back: the echo of the command line as it is typed,
// and a result code for each line and for the call, in words
// ("\r\nOK\r\n") or as a number ("0\r"), or not at all under Q1. ATZ and
// AT&F bring back echo and words.
#include "modem/command_reader.h"

#include <string>

namespace modem {

enum class ResultCode { Ok = 0, Connect = 1, Ring = 2, NoCarrier = 3, Error = 4, Busy = 7 };

struct AnswerSettings {
  bool echo = true;
  bool verbose = true;
  bool quiet = false;
};

// The bytes of `code` as the settings give it; empty under Q1.
std::string resultText(const AnswerSettings &settings, ResultCode code);

// E, V, Q and the resets change the settings; other commands leave them.
void applyAnswerSetting(AnswerSettings &settings, const ModemCommand &command);

} // namespace modem
