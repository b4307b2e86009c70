// libFuzzer target: any bytes as ZAM.BLK and as lines of ZAM.LOG, both files
// a user may write by hand. Every blocklist line is an entry, skipped or
// blank, in order; a log line read back writes out as a line that reads back
// the same; no input makes either read go wrong.
#include "dialer/blocklist.h"
#include "dialer/call_log_line.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

void check(bool holds, const char *what) {
  if (!holds) {
    std::fprintf(stderr, "call files: %s\n", what);
    std::abort();
  }
}

bool sameCall(const dialer::CallLogLine &a, const dialer::CallLogLine &b) {
  return a.kind == b.kind && a.name == b.name && a.number == b.number &&
         a.directory == b.directory && a.when.year == b.when.year && a.when.month == b.when.month &&
         a.when.day == b.when.day && a.when.hour == b.when.hour && a.when.minute == b.when.minute &&
         a.when.second == b.when.second;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char *>(data), size);
  dialer::Blocklist list = dialer::readBlocklist(text);
  int lastLine = 0;
  for (const dialer::BlockEntry &entry : list.entries) {
    check(entry.line > lastLine, "entries out of order");
    lastLine = entry.line;
  }
  check(list.entries.size() + list.unreadLines.size() <= size, "more entries than bytes");
  check(dialer::unreadLinesNotice(list).size() <= 34, "a notice wider than the status row");

  for (std::size_t start = 0; start < text.size();) {
    std::size_t end = text.find('\n', start);
    std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
    start = end == std::string_view::npos ? text.size() : end + 1;
    if (auto call = dialer::readCallLogLine(line)) {
      auto again = dialer::readCallLogLine(dialer::composeCallLogLine(*call));
      check(again.has_value(), "a call written back does not read");
      check(sameCall(*call, *again), "a call written back reads otherwise");
    }
  }
  return 0;
}
