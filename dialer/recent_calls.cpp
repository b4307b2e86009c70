/*
 * Reads the log in chunks, cuts it into lines and keeps the newest calls in a ring that overwrites
 * its oldest entry once full. The ring is then unrolled backwards.
 */
#include "dialer/recent_calls.h"

#include "base/file_helpers.h"

#include <array>

namespace dialer {
namespace {

// The last `limit` calls, as a ring.
struct CallRing {
  std::vector<CallLogLine> calls;
  std::size_t next = 0; // where the next call goes once the ring is full
  std::size_t limit;

  void add(CallLogLine &&call) {
    if (calls.size() < limit) {
      calls.push_back(std::move(call));
      return;
    }
    calls[next] = std::move(call);
    next = (next + 1) % limit;
  }

  std::vector<CallLogLine> newestFirst() {
    std::vector<CallLogLine> out;
    out.reserve(calls.size());
    // Before the ring is full, next is 0 and this walks back from the last entry. With limit 3 and
    // calls A to D the ring holds D B C and next is 1, so the indexes 0, 2, 1 give D, C, B.
    for (std::size_t k = 0; k < calls.size(); ++k)
      out.push_back(std::move(calls[(next + calls.size() - 1 - k) % calls.size()]));
    return out;
  }
};

void endLine(CallRing &ring, std::string &line) {
  if (!line.empty() && line.back() == '\r')
    line.pop_back();
  if (auto call = readCallLogLine(line))
    ring.add(std::move(*call));
  line.clear();
}

} // namespace

std::vector<CallLogLine> readRecentCalls(const std::string &logPath, std::size_t limit) {
  CallRing ring{{}, 0, limit};
  // A ring of no size could not take a call, since add would index an empty vector.
  if (limit == 0)
    return {};
  console::InputFile file(logPath);
  std::array<std::uint8_t, 65536> chunk{};
  std::string line;
  line.reserve(LOG_LINE_LIMIT);
  while (file.isOpen()) {
    long n = file.read(chunk);
    if (n <= 0)
      break;
    for (long i = 0; i < n; ++i) {
      char c = static_cast<char>(chunk[static_cast<std::size_t>(i)]);
      if (c == '\n')
        endLine(ring, line);
      else if (line.size() < LOG_LINE_LIMIT)
        line += c;
    }
  }
  endLine(ring, line); // a last line without its ending
  return ring.newestFirst();
}

} // namespace dialer
