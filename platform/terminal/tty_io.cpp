// Writing to the terminal: retried on interruption and short writes; a
// terminal that went away (EIO and friends) is a hangup.
#include "platform/terminal/tty_backend.h"

#include <cerrno>
#include <poll.h>
#include <unistd.h>

namespace platform::tty {
namespace {
constexpr int STALLED_WRITE_MS = 1000;
} // namespace

WriteResult writeAll(int fd, std::string_view bytes, unsigned stopGenerationAtStart) {
  while (!bytes.empty()) {
    // A held-back signal has put the terminal back already: nothing more of
    // ours may follow its restore string.
    if (stopGeneration() != stopGenerationAtStart || heldSignal() != 0)
      return WriteResult::ABANDONED;
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Someone made the terminal non-blocking: wait for room, not spin.
      pollfd p{fd, POLLOUT, 0};
      if (::poll(&p, 1, STALLED_WRITE_MS) < 0 && errno != EINTR)
        return WriteResult::HANGUP;
      continue;
    }
    return WriteResult::HANGUP;
  }
  return WriteResult::DONE;
}

} // namespace platform::tty
