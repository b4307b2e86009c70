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
};

} // namespace modem
