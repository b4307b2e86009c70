/*
 * Makes the pseudo-terminal that the dialer opens as its port, puts a link to it in place and
 * reads what arrives. openLine must come first, since makeLink points the link at the slave path
 * it stores; removeLink uses what makeLink noted to put an earlier link back or take its own away.
 * ModemLine holds both ends open: bytes are read from the master, line settings from the slave. An
 * inotify watch on the slave feeds the count of openers by which lastOpenerClosed tells that the
 * port was closed.
 */
#include "modem/modem_line.h"

#include "platform/serial_device/serial_termios.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace modem {

namespace {

// The space counts as printable and shows as ' ' in quotes; 0x7F and bytes from 0x80 up are shown
// in hex, as 0x7F.
std::string printable(std::uint8_t byte) {
  char text[8];
  if (byte == '\r')
    return "CR";
  if (byte == '\n')
    return "LF";
  if (byte >= 0x20 && byte < 0x7F)
    std::snprintf(text, sizeof text, "'%c'", byte);
  else
    std::snprintf(text, sizeof text, "0x%02X", byte);
  return text;
}

// Settings belong to the terminal, not to a descriptor, so our own slave descriptor shows what the
// dialer set through its own. They are read at the time of the report, not when the byte was sent.
std::string lineSettings(const ModemLine &line) {
  termios t{};
  if (::tcgetattr(line.slave, &t) != 0)
    return "? ???";
  platform::LineFrame f = platform::frameOf(t);
  char text[48];
  std::snprintf(text, sizeof text, "%u %d%c%d", platform::rateOfSpeedCode(cfgetospeed(&t)),
                f.dataBits, static_cast<char>(f.parity), f.stopBits);
  return text;
}

void watchOpeners(ModemLine &line) {
  // Watched after our own open, so only the dialer's are counted.
  line.openWatch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (line.openWatch >= 0 &&
      ::inotify_add_watch(line.openWatch, line.slavePath.c_str(), IN_OPEN | IN_CLOSE) >= 0)
    return;
  // Without it only ATH and ATZ hang up; the rest works as before.
  std::fprintf(stderr, "zam-modem: cannot watch %s (%s): a port closed mid-call is not a hang-up\n",
               line.slavePath.c_str(), std::strerror(errno));
  // The inotify descriptor can be open even though adding the watch failed.
  if (line.openWatch >= 0)
    ::close(line.openWatch);
  line.openWatch = -1;
}

} // namespace

bool openLine(ModemLine &line) {
  // O_NOCTTY, here and on the slave, keeps the pair from becoming this process's controlling
  // terminal. The slave can be opened only after unlockpt.
  line.master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (line.master < 0 || ::grantpt(line.master) != 0 || ::unlockpt(line.master) != 0)
    return false;
  // The line is never waited on: a write it has no room for fails at once.
  int flags = ::fcntl(line.master, F_GETFL);
  if (flags < 0 || ::fcntl(line.master, F_SETFL, flags | O_NONBLOCK) != 0)
    return false;
  char name[128];
  if (::ptsname_r(line.master, name, sizeof name) != 0)
    return false;
  line.slavePath = name;
  line.slave = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (line.slave < 0)
    return false;
  // Until the dialer sets its own, no echo and no translation.
  termios t{};
  if (::tcgetattr(line.slave, &t) == 0) {
    ::cfmakeraw(&t);
    ::tcsetattr(line.slave, TCSANOW, &t);
  }
  watchOpeners(line);
  return true;
}

namespace {

// The link's text as it stands, perhaps relative; empty when the path is no link or cannot be
// read. readlink adds no terminating zero, so the length comes from its result.
std::string linkTarget(const std::string &path) {
  char target[4096];
  ssize_t n = ::readlink(path.c_str(), target, sizeof target - 1);
  return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool isPseudoTerminalPath(const std::string &path) { return path.rfind("/dev/pts/", 0) == 0; }

// A device of the user's (/dev/ttyUSB0, /dev/serial/by-id/...), plugged in or not.
bool isDevicePath(const std::string &path) {
  return path.rfind("/dev/", 0) == 0 && !isPseudoTerminalPath(path);
}

// The pty a path names now; nothing when it names no character device.
std::optional<PtyIdentity> ptyAt(const std::string &path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISCHR(st.st_mode))
    return std::nullopt;
  return PtyIdentity{path, static_cast<std::uint64_t>(st.st_rdev),
                     static_cast<std::uint64_t>(st.st_ino), st.st_ctim.tv_sec, st.st_ctim.tv_nsec};
}

// The link is made beside it and renamed over, so the port never lacks one.
bool pointLink(const std::string &linkPath, const std::string &temporary,
               const std::string &target) {
  ::unlink(temporary.c_str());
  if (::symlink(target.c_str(), temporary.c_str()) == 0 &&
      ::rename(temporary.c_str(), linkPath.c_str()) == 0)
    return true;
  // The unlink may change errno, and makeLink prints the reason from it.
  int error = errno;
  ::unlink(temporary.c_str());
  errno = error;
  return false;
}

// Keeps the temporary link in the same folder, so the rename stays within one file system. For
// /home/u/com1 and process 1234 it is /home/u/.com1.zam-modem.1234; the process number keeps two
// running modems apart.
std::string temporaryLinkPath(const std::string &linkPath) {
  std::size_t slash = linkPath.rfind('/');
  std::string dir = slash == std::string::npos ? std::string() : linkPath.substr(0, slash + 1);
  std::string name = linkPath.substr(dir.size());
  return dir + "." + name + ".zam-modem." + std::to_string(::getpid());
}

} // namespace

// Works for a link whose target is missing too, since weakly_canonical accepts parts that do not
// exist. A path that is no link comes back merely normalized.
std::string whereLinkLeads(const std::string &path) {
  namespace fs = std::filesystem;
  fs::path at = path;
  // As the kernel follows a chain: at most 40 links.
  for (int hop = 0; hop < 40; ++hop) {
    std::error_code error;
    if (!fs::is_symlink(fs::symlink_status(at, error)))
      break;
    fs::path target = fs::read_symlink(at, error);
    if (error)
      break;
    // A relative target counts from the folder of the link that holds it: /home/u/com1 with the
    // target tty leads to /home/u/tty.
    at = target.is_absolute() ? target : at.parent_path() / target;
    // The folders on the way resolved ("/dev/pts/..", a linked folder); the
    // last part is looked at by the next hop.
    fs::path folder = fs::weakly_canonical(at.parent_path(), error);
    if (!error)
      at = folder / at.filename();
    at = at.lexically_normal();
  }
  std::string leads = at.lexically_normal().string();
  while (leads.size() > 1 && leads.back() == '/')
    leads.pop_back();
  return leads;
}

// `dir` must end in a slash, as nothing is put between it and `port`. An ordinary file or a link
// to a device is refused; a link that leads nowhere is replaced and not remembered.
bool makeLink(ModemLine &line, const std::string &dir, const std::string &port) {
  line.linkPath = dir + port;
  struct stat st {};
  if (::lstat(line.linkPath.c_str(), &st) == 0) {
    if (!S_ISLNK(st.st_mode)) {
      std::fprintf(stderr, "zam-modem: %s exists and is not a link; left alone\n",
                   line.linkPath.c_str());
      return false;
    }
    std::string old = linkTarget(line.linkPath);
    std::string leads = whereLinkLeads(line.linkPath);
    if (isDevicePath(leads)) {
      // The user's own way to a modem: taking it over would lose it.
      std::string through = leads == old ? std::string() : " (through " + old + ")";
      std::fprintf(stderr,
                   "zam-modem: %s leads to the device %s%s; left alone "
                   "(remove the link or use another --port)\n",
                   line.linkPath.c_str(), leads.c_str(), through.c_str());
      return false;
    }
    if (std::optional<PtyIdentity> pty = ptyAt(leads); pty && isPseudoTerminalPath(leads)) {
      // The old text is kept unresolved so that the link can be restored exactly as it was, while
      // the identity is that of the pty at the end of the chain.
      line.linkTakenOver = old;
      line.takenOverPty = *pty;
    }
  }
  if (!pointLink(line.linkPath, temporaryLinkPath(line.linkPath), line.slavePath)) {
    std::fprintf(stderr, "zam-modem: cannot link %s: %s\n", line.linkPath.c_str(),
                 std::strerror(errno));
    return false;
  }
  return true;
}

void removeLink(const ModemLine &line) {
  // If the link no longer names our slave, something else has changed it since, and it is left as
  // it is.
  if (linkTarget(line.linkPath) != line.slavePath)
    return;
  // A terminal that has gone gives no identity and so never matches. Then, or when restoring
  // fails, the link is deleted.
  if (!line.linkTakenOver.empty() && ptyAt(line.takenOverPty.path) == line.takenOverPty &&
      pointLink(line.linkPath, temporaryLinkPath(line.linkPath), line.linkTakenOver))
    return;
  ::unlink(line.linkPath.c_str());
}

std::string byteReport(const ModemLine &line, std::uint8_t byte) {
  auto elapsed = std::chrono::duration_cast<std::chrono::microseconds>(
      std::chrono::steady_clock::now() - line.start);
  char text[96];
  // The remainder is padded to three digits: 12005 microseconds print as 12.005 ms.
  std::snprintf(text, sizeof text, "%lld.%03lld ms %s %s\n",
                static_cast<long long>(elapsed.count() / 1000),
                static_cast<long long>(elapsed.count() % 1000), lineSettings(line).c_str(),
                printable(byte).c_str());
  return text;
}

// Gives 0 when no bytes are waiting and a negative number on other failures, with errno left for
// the caller.
long readLine(ModemLine &line, std::uint8_t *buffer, std::size_t size) {
  for (;;) {
    ssize_t n = ::read(line.master, buffer, size);
    if (n < 0 && errno == EINTR)
      continue;
    if (n < 0 && errno == EAGAIN)
      return 0;
    return static_cast<long>(n);
  }
}

// Drains the queued events and reports whether the port ended up closed. Open, close, open in one
// go leaves one opener and gives false, because the later open cancels the close.
bool lastOpenerClosed(ModemLine &line) {
  alignas(inotify_event) char buffer[4096];
  bool closed = false;
  for (;;) {
    ssize_t n = ::read(line.openWatch, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR)
      continue;
    if (n <= 0)
      return closed;
    for (char *at = buffer; at < buffer + n;) {
      auto *event = reinterpret_cast<inotify_event *>(at);
      if (event->mask & IN_OPEN) {
        ++line.openers;
        closed = false;
      } else if ((event->mask & IN_CLOSE) && line.openers > 0 && --line.openers == 0) {
        closed = true;
      }
      // Events vary in size: `len` bytes of name may follow the fixed part.
      at += sizeof(inotify_event) + event->len;
    }
  }
}

} // namespace modem
