#include "configurator/startup.h"
#include "console/file_helpers.h"

#include <cstdio>

// zamc takes no arguments; like the DOS program it pays no heed to any.
int main() {
  // Before the session: a bad data directory leaves the terminal untouched.
  const console::DataDirectory &home = console::dataDirectory();
  if (!home.ok) {
    std::fprintf(stderr, "zamc: %s\n", home.error.c_str());
    return 1;
  }
  return configurator::runConfigurator(home.path);
}
