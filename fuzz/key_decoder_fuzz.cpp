// libFuzzer target: any bytes, split into reads of any size, through the key
// decoder. It must not crash, and what it holds between reads stays within
// LONGEST_PENDING.
//
// The first byte chooses how: bit 0 UTF-8 (else Latin-1), bit 1 a cursor
// report awaited, bit 2 a discard and a cut of the open paste after the first
// read, bit 3 the escape timeout and a paste's pause after every read; the
// high four bits, n, the read size: n + 1 bytes, or for 15 the whole input in
// one read.
#include "platform/terminal/key_decoder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace {

void check(bool holds, const char *what) {
  if (!holds) {
    std::fprintf(stderr, "key decoder: %s\n", what);
    std::abort();
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  if (size == 0)
    return 0;
  std::uint8_t how = data[0];
  std::string_view bytes(reinterpret_cast<const char *>(data + 1), size - 1);
  std::size_t sizeBits = how >> 4;
  std::size_t readSize = sizeBits == 15 ? std::max<std::size_t>(bytes.size(), 1) : 1 + sizeBits;

  // A terminfo entry that shares its start with the built-in forms.
  platform::KeyDecoder d =
      platform::makeKeyDecoder((how & 1) != 0, {{"\x1bO2;5P", platform::key::CTRL_F1}});
  d.cursorReportExpected = (how & 2) != 0;
  std::vector<platform::InputEvent> events;
  for (std::size_t at = 0; at < bytes.size(); at += readSize) {
    platform::feedBytes(d, bytes.substr(at, readSize), events);
    check(d.pending.size() <= platform::LONGEST_PENDING, "more held than LONGEST_PENDING");
    if (at == 0 && (how & 4) != 0) {
      platform::discardPending(d);
      platform::cutPaste(d);
    }
    if ((how & 8) != 0) {
      platform::endPaste(d);
      check(!platform::pasteOpen(d), "a paste open after its pause");
      platform::flushPending(d, events);
      check(!platform::hasPendingBytes(d), "bytes left waiting after the timeout");
    }
    events.clear();
  }
  platform::flushPending(d, events);
  check(!platform::hasPendingBytes(d), "bytes left waiting after the timeout");
  check(d.pending.size() <= platform::LONGEST_PENDING, "more held than LONGEST_PENDING");
  return 0;
}
