// libFuzzer target: any bytes from the modem's line, cut into reads of any
// size by the input's first byte. The line reader must never hold more than
// a line's limit, every number and name it gives must be printable and
// within its limit, and a caller comes at most once per call: a second one
// only after a new DATE, TIME, NMBR or +CLIP line, or once the rings stopped.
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
  bool newBlock = true; // a new call or caller ID line since the last caller
  for (std::size_t k = 1; k < size; ++k) {
    if (k % callLength == 0) {
      dialer::endCall(call);
      newBlock = true;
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
    using dialer::ReportKind;
    if (report.kind == ReportKind::Date || report.kind == ReportKind::Time ||
        report.kind == ReportKind::Number || report.kind == ReportKind::Clip)
      newBlock = true;
    if (std::optional<dialer::Caller> caller = dialer::trackReport(call, report)) {
      check(newBlock, "a second caller without a caller ID line of its own");
      newBlock = false;
      check(printable(caller->number) && printable(caller->networkName), "a caller not printable");
      check(caller->status == dialer::CallerNumber::Given || caller->number.empty(),
            "a number for a withheld or unavailable caller");
    }
  }
  return 0;
}
