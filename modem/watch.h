#pragma once
// One descriptor the stand-in waits on: the events it waits for and what
// to do when they come. The main loop gathers every part's watches afresh
// before each wait, so a part that opens or closes a descriptor needs no
// slot of its own.
#include <functional>
#include <vector>

namespace modem {

struct Watch {
  int fd = -1;
  short events = 0;
  std::function<void(short revents)> ready;
};

using Watches = std::vector<Watch>;

} // namespace modem
