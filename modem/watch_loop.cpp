/*
 * Polls the given watches once and runs their callbacks in list order.
 */
#include "modem/watch_loop.h"

#include <cerrno>
#include <poll.h>

namespace modem {

bool waitOnWatches(const Watches &watches, int timeoutMs) {
  std::vector<pollfd> fds;
  fds.reserve(watches.size());
  for (const Watch &w : watches)
    fds.push_back({w.fd, w.events, 0}); // poll passes over a negative descriptor
  // A timeout gives 0, so no callback runs and the result is still true.
  if (::poll(fds.data(), fds.size(), timeoutMs) < 0)
    return errno == EINTR;
  for (std::size_t i = 0; i < fds.size(); ++i)
    if (fds[i].revents != 0 && watches[i].ready)
      watches[i].ready(fds[i].revents);
  return true;
}

} // namespace modem
