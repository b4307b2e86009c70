#pragma once
// A pseudo-terminal standing in for the far end of a serial line, for the
// tests that open a port through a COM link to its slave.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

inline Bytes bytesOf(const std::string &text) { return Bytes(text.begin(), text.end()); }

// A pseudo-terminal whose slave the driver opens through a COM link. The test
// keeps a slave descriptor of its own, as a modem line stays up between
// opens, and to look at the settings the driver made.
struct Pty {
  int master = -1;
  int slave = -1;
  std::string slavePath;

  Pty() {
    master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (master < 0 || ::grantpt(master) != 0 || ::unlockpt(master) != 0)
      return;
    slavePath = ::ptsname(master);
    slave = ::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  }
  Pty(const Pty &) = delete;
  Pty &operator=(const Pty &) = delete;
  ~Pty() { hangUp(); }

  bool ok() const { return master >= 0 && slave >= 0; }

  // The far end goes away, as an unplugged adapter does.
  void hangUp() {
    if (master >= 0)
      ::close(master);
    if (slave >= 0)
      ::close(slave);
    master = slave = -1;
  }

  void send(const Bytes &bytes) const {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  // What arrives at the master until `want` bytes are in or `quiet` passes
  // without any.
  Bytes receive(std::size_t want,
                std::chrono::milliseconds quiet = std::chrono::milliseconds(2000)) const {
    Bytes got;
    while (got.size() < want) {
      pollfd p{master, POLLIN, 0};
      int n = ::poll(&p, 1, static_cast<int>(quiet.count()));
      if (n < 0 && errno == EINTR)
        continue;
      if (n <= 0)
        break;
      std::uint8_t buffer[512];
      ssize_t r = ::read(master, buffer, sizeof buffer);
      if (r <= 0) {
        if (r < 0 && (errno == EAGAIN || errno == EINTR))
          continue;
        break;
      }
      got.insert(got.end(), buffer, buffer + r);
    }
    return got;
  }

  termios settings() const {
    termios t{};
    ::tcgetattr(slave, &t);
    return t;
  }
};

} // namespace test_support
