#pragma once
// What a program writes to the terminal for a key: sent, given time to answer,
// counted.
#include "tests/pty_harness/harness.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <string>

namespace bench {

// The bytes written in answer to one key.
inline std::size_t bytesFor(e2e::PtyProgram &p, const std::string &key,
                            std::chrono::milliseconds answerTime = std::chrono::milliseconds(120)) {
  std::size_t before = e2e::output(p).size();
  e2e::sendKeys(p, key);
  e2e::pumpFor(p, answerTime);
  return e2e::output(p).size() - before;
}

struct KeyBytes {
  double mean = 0;
  std::size_t most = 0;
};

// The same key `repeats` times: the mean and the most bytes one answer took.
inline KeyBytes keyBytes(e2e::PtyProgram &p, const std::string &key, int repeats) {
  KeyBytes result;
  std::size_t total = 0;
  for (int i = 0; i < repeats; ++i) {
    std::size_t spent = bytesFor(p, key);
    total += spent;
    result.most = std::max(result.most, spent);
  }
  result.mean = static_cast<double>(total) / repeats;
  return result;
}

} // namespace bench
