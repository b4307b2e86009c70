// libFuzzer target: any bytes from the modem's line, cut into reads of any
// size by the input's first byte. The line reader must never hold more than
// a line's limit, every number and name it gives must be printable and
// within its limit, and a call's caller comes at most once.
#include "dialer/caller_id.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool holds, const char *what) {
  if (!holds) {
    std::fprintf(stderr, "modem line reader: %s\n", what);
    std::abort();
  }
}

bool printable(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F)
      return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  // Every so many bytes the rings stop, as after 8 quiet seconds.
  const std::size_t callLength = static_cast<std::size_t>(data[0]) * 4 + 1;
  dialer::ModemLineReader reader;
  dialer::CallTracker call;
  int callers = 0;
  for (std::size_t k = 1; k < size; ++k) {
    if (k % callLength == 0) {
      dialer::endCall(call);
      callers = 0;
    }
    std::optional<dialer::ModemLine> line = dialer::feedModemByte(reader, data[k]);
    check(reader.line.size() <= dialer::MODEM_LINE_LIMIT, "a line past its limit is kept");
    if (!line)
      continue;
    check(line->text.size() <= dialer::MODEM_LINE_LIMIT, "a line past its limit");
    check(line->text.find('\0') == std::string::npos, "a NUL in a line");
    dialer::ModemReport report = dialer::readModemLine(*line);
    check(printable(report.number) && report.number.size() <= dialer::CALLER_NUMBER_LIMIT,
          "a number not printable or too long");
    check(printable(report.name) && report.name.size() <= dialer::CALLER_NAME_LIMIT,
          "a name not printable or too long");
    if (std::optional<dialer::Caller> caller = dialer::trackReport(call, report)) {
      check(++callers == 1, "a second caller for one call");
      check(printable(caller->number) && printable(caller->networkName), "a caller not printable");
      check(caller->status == dialer::CallerNumber::Given || caller->number.empty(),
            "a number for a withheld or unavailable caller");
    }
  }
  return 0;
}
