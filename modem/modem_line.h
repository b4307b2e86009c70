#pragma once
// The stand-in's side of the line: a pseudo-terminal whose other end the
// COMn link in the data directory points at, the report of every byte that
// arrives, and word of the dialer closing the port.
#include <chrono>
#include <cstdint>
#include <string>

namespace modem {

struct ModemLine {
  int master = -1;
  int slave = -1; // held, so the master never sees the line hang up
  int openWatch = -1; // inotify on the slave: the dialer's opens and closes
  int openers = 0;    // the dialer's descriptors on the slave, as counted
  std::string slavePath;
  std::string linkPath;
  std::string linkTakenOver; // the pty an older link led to, given back at the end
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

bool openLine(ModemLine &line);
// Points dir+port at the pty, replacing an older link, but never a file or
// a link to a device other than a pseudo-terminal (a USB modem, plugged in
// or not).
bool makeLink(ModemLine &line, const std::string &dir, const std::string &port);
// While the link is still ours: leads it back to the pty it was taken from
// when that is still there, else removes it.
void removeLink(const ModemLine &line);

// "<ms> ms <speed> <frame> <byte>", one line per byte.
std::string byteReport(const ModemLine &line, std::uint8_t byte);

// Reads what the master has: >0 bytes, 0 none, <0 on a read error.
long readLine(ModemLine &line, std::uint8_t *buffer, std::size_t size);

// Takes the open and close events; true when the last opener has closed.
bool lastOpenerClosed(ModemLine &line);

} // namespace modem
