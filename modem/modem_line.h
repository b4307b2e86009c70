#pragma once
// The stand-in's side of the line: a pseudo-terminal whose other end the
// COMn link in the data directory points at, the report of every byte that
// arrives, and word of the dialer closing the port.
#include <chrono>
#include <cstdint>
#include <string>

namespace modem {

// One pty among those that have had its name: its node and the moment the
// node was made (a reused number gets a new one).
struct PtyIdentity {
  std::string path;
  std::uint64_t device = 0, inode = 0;
  std::int64_t madeSeconds = 0, madeNanoseconds = 0;
  bool operator==(const PtyIdentity &) const = default;
};

struct ModemLine {
  int master = -1;
  int slave = -1; // held, so the master never sees the line hang up
  int openWatch = -1; // inotify on the slave: the dialer's opens and closes
  int openers = 0;    // the dialer's descriptors on the slave, as counted
  std::string slavePath;
  std::string linkPath;
  // An older link to another pty (another stand-in's), given back at the end
  // only to that same pty: the pty numbers are reused at once.
  std::string linkTakenOver; // the older link's text, as it was
  PtyIdentity takenOverPty;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

bool openLine(ModemLine &line);
// Points dir+port at the pty, replacing an older link, but never a file or
// a link that leads to a device other than a pseudo-terminal (a USB modem,
// plugged in or not), judged by where it leads at the end of its chain
// ("../../dev/ttyUSB7", "//dev/ttyUSB7", "/dev/pts/../ttyUSB7", a link to
// the user's own link).
bool makeLink(ModemLine &line, const std::string &dir, const std::string &port);
// While the link is still ours: leads it back as it was when the pty it led
// to is still the same one, else removes it.
void removeLink(const ModemLine &line);

// Where a link leads at the end of its chain, with ".", ".." and repeated
// slashes resolved as far as the path exists; the path itself when it is
// no link.
std::string whereLinkLeads(const std::string &path);

// "<ms> ms <speed> <frame> <byte>", one line per byte.
std::string byteReport(const ModemLine &line, std::uint8_t byte);

// Reads what the master has: >0 bytes, 0 none, <0 on a read error.
long readLine(ModemLine &line, std::uint8_t *buffer, std::size_t size);

// Takes the open and close events; true when the last opener has closed.
bool lastOpenerClosed(ModemLine &line);

} // namespace modem
