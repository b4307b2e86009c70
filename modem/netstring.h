#pragma once
// Netstrings ("12:hello world!,"), the framing of baresip's control port.
#include <cstddef>
#include <string>
#include <vector>

namespace modem {

std::string netstring(const std::string &payload);

// A longer frame means the stream is not what we think it is.
inline constexpr std::size_t NETSTRING_MAX = 1 << 20;

struct NetstringReader {
  std::string pending;
  bool broken = false; // a malformed frame: the rest of the stream is unreadable
};

// Adds received bytes; the payloads of the frames they complete.
std::vector<std::string> feedNetstring(NetstringReader &reader, const std::string &bytes);

} // namespace modem
