#pragma once
// The control port over TCP: connects (bounded in time) to HOST:PORT, sends
// whole commands, and hands the caller its descriptor to wait on.
#include "modem/control_link.h"

namespace modem {

struct TcpControlLink : ControlLink {
  std::string host;
  std::string port;
  int fd = -1;

  TcpControlLink(std::string h, std::string p) : host(std::move(h)), port(std::move(p)) {}
  ~TcpControlLink() override { close(); }

  bool connect(std::string &error) override;
  bool isConnected() const override { return fd >= 0; }
  bool send(const std::string &bytes, std::string &error) override;
  void close() override;
  int descriptor() const override { return fd; }
  long receive(std::string &bytes) override;
};

} // namespace modem
