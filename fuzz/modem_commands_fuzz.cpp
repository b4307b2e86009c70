// libFuzzer target: any bytes on zam-modem's line, as the dialer (or anyone
// who opens the pseudo-terminal) may send them. The command buffer must stay
// within its bound, a dial come only from a D read as a command, and every
// answer be one the modem gives.
#include "modem/command_mode.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

void check(bool holds, const char *what) {
  if (!holds) {
    std::fprintf(stderr, "modem commands: %s\n", what);
    std::abort();
  }
}

struct CountingPhone : modem::Phone {
  int dials = 0;
  void placeCall(const modem::Dial &) override { ++dials; }
  void endCall() override {}
};

bool isAnswer(const std::string &text) {
  for (const char *known : {"\r\nOK\r\n", "\r\nERROR\r\n", "\r\nCONNECT\r\n", "0\r", "4\r", "1\r"})
    if (text == known)
      return true;
  return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  modem::CommandMode mode;
  CountingPhone phone;
  modem::addPhone(mode.session, phone);
  std::string sent;
  mode.toDialer = [&sent](const std::string &bytes) { sent = bytes; };
  modem::sendAnswers(mode);
  for (std::size_t k = 0; k < size; ++k) {
    std::string line = mode.reader.line;
    bool overflowed = mode.reader.overflowed; // an overlong line is dropped whole
    int dialsBefore = phone.dials;
    bool echo = mode.answers.echo;
    sent.clear();
    modem::takeByte(mode, data[k]);
    check(mode.reader.line.size() <= modem::COMMAND_LINE_MAX, "the command buffer past its bound");
    if (data[k] != '\r') {
      check(phone.dials == dialsBefore, "a dial before the line ended");
      check(sent.empty() || (echo && sent.size() == 1), "more than the echo before the line ended");
      continue;
    }
    modem::CommandLine read = modem::readCommandLine(line);
    bool dialRead = false;
    if (!overflowed)
      for (const modem::ModemCommand &c : read.commands)
        dialRead = dialRead || c.kind == modem::CommandKind::Dial;
    check(phone.dials - dialsBefore == (dialRead ? 1 : 0), "a dial not read as one");
    if (!sent.empty() && !(echo && sent == "\r"))
      check(isAnswer(sent), "an answer no modem gives");
  }
  return 0;
}
