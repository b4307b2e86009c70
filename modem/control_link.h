#pragma once
// What the softphone bridge needs of the host: a stream connection to the
// softphone's control port. It only ever connects; it never listens.
#include <string>

namespace modem {

struct ControlLink {
  virtual ~ControlLink() = default;
  // False with `error` set when the port cannot be reached.
  virtual bool connect(std::string &error) = 0;
  virtual bool isConnected() const = 0;
  // Sends all of `bytes`; false with `error` set when the connection failed.
  virtual bool send(const std::string &bytes, std::string &error) = 0;
  virtual void close() = 0;
  // The descriptor to wait on while connected, else -1.
  virtual int descriptor() const = 0;
  // What has arrived: >0 bytes, 0 when the far end closed, <0 on an error
  // (errno set; EAGAIN when nothing is there after all).
  virtual long receive(std::string &bytes) = 0;
};

} // namespace modem
