/*
 * Carries control commands over a non-blocking TCP socket, using poll to bound the waits for
 * connecting and sending. fd is the only connection state: connect must have set it before send or
 * receive is used, and close puts it back to -1.
 */
#include "modem/tcp_control_link.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace modem {

namespace {

const int CONNECT_TIMEOUT_MS = 2000;
const int SEND_TIMEOUT_MS = 2000;

// True also when poll reports an error or hang-up; the caller's next socket call finds out which.
// A signal starts the full timeout again.
bool waitFor(int fd, short events, int timeoutMs) {
  pollfd p{fd, events, 0};
  for (;;) {
    int n = ::poll(&p, 1, timeoutMs);
    if (n < 0 && errno == EINTR)
      continue;
    return n > 0;
  }
}

// One address, non-blocking; the socket, or -1 with errno set.
int connectTo(const addrinfo &a) {
  int fd = ::socket(a.ai_family, a.ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a.ai_protocol);
  if (fd < 0)
    return -1;
  if (::connect(fd, a.ai_addr, a.ai_addrlen) != 0 && errno != EINPROGRESS) {
    // close may change errno, which the caller turns into its error text.
    int saved = errno;
    ::close(fd);
    errno = saved;
    return -1;
  }
  // Writability only says that the connection attempt has ended; SO_ERROR says whether it
  // succeeded.
  int failure = 0;
  socklen_t size = sizeof failure;
  if (!waitFor(fd, POLLOUT, CONNECT_TIMEOUT_MS))
    failure = ETIMEDOUT;
  else if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &failure, &size) != 0)
    failure = errno;
  if (failure != 0) {
    ::close(fd);
    errno = failure;
    return -1;
  }
  int on = 1; // a command is one small write: send it at once
  ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  return fd;
}

} // namespace

bool TcpControlLink::connect(std::string &error) {
  close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo *found = nullptr;
  int failed = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &found);
  if (failed != 0) {
    error = ::gai_strerror(failed);
    return false;
  }
  // Stays only if the list is empty; otherwise the last address that failed gives the text. Each
  // address has its own 2000 ms, so three silent ones take about 6 seconds.
  error = "no address";
  for (addrinfo *a = found; a != nullptr && fd < 0; a = a->ai_next) {
    fd = connectTo(*a);
    if (fd < 0)
      error = std::strerror(errno);
  }
  ::freeaddrinfo(found);
  return fd >= 0;
}

bool TcpControlLink::send(const std::string &bytes, std::string &error) {
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // With MSG_NOSIGNAL a closed peer gives an EPIPE error instead of a SIGPIPE that could end the
    // process.
    ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
    if (n > 0) {
      sent += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && errno == EAGAIN) {
      // The timeout covers one wait, not the whole send. On failure part of the bytes may already
      // be out, and the socket stays open.
      if (!waitFor(fd, POLLOUT, SEND_TIMEOUT_MS)) {
        error = "not taking commands";
        return false;
      }
    } else {
      error = n == 0 ? "closed" : std::strerror(errno);
      return false;
    }
  }
  return true;
}

void TcpControlLink::close() {
  if (fd >= 0)
    ::close(fd);
  fd = -1;
}

long TcpControlLink::receive(std::string &bytes) {
  char buffer[4096];
  for (;;) {
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && errno == EINTR)
      continue;
    if (n > 0)
      bytes.assign(buffer, static_cast<std::size_t>(n));
    // 0 means the peer has closed; -1 leaves the reason in errno, EAGAIN when nothing is waiting.
    // In both cases bytes is left untouched.
    return static_cast<long>(n);
  }
}

} // namespace modem
