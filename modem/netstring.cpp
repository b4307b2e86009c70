#include "modem/netstring.h"

namespace modem {

std::string netstring(const std::string &payload) {
  return std::to_string(payload.size()) + ":" + payload + ",";
}

namespace {

// The frame at the front of `pending`: its payload's length and where it
// starts, or false while it is incomplete; sets broken when it cannot be one.
bool frameAtFront(NetstringReader &r, std::size_t &length, std::size_t &start) {
  length = 0;
  std::size_t at = 0;
  while (at < r.pending.size() && r.pending[at] >= '0' && r.pending[at] <= '9') {
    length = length * 10 + static_cast<std::size_t>(r.pending[at] - '0');
    if (++at > 8 || length > NETSTRING_MAX) {
      r.broken = true;
      return false;
    }
  }
  if (at == r.pending.size())
    return false;
  if (at == 0 || r.pending[at] != ':') {
    r.broken = true;
    return false;
  }
  start = at + 1;
  if (r.pending.size() < start + length + 1)
    return false;
  if (r.pending[start + length] != ',') {
    r.broken = true;
    return false;
  }
  return true;
}

} // namespace

std::vector<std::string> feedNetstring(NetstringReader &reader, const std::string &bytes) {
  std::vector<std::string> payloads;
  if (reader.broken)
    return payloads;
  reader.pending += bytes;
  std::size_t length = 0, start = 0;
  while (frameAtFront(reader, length, start)) {
    payloads.push_back(reader.pending.substr(start, length));
    reader.pending.erase(0, start + length + 1);
  }
  if (reader.broken)
    reader.pending.clear();
  return payloads;
}

} // namespace modem
