#include "base/file_helpers.h"
#include "configurator/startup.h"

#include <cstdio>
#include <string>

namespace {

const char *const USAGE =
    "usage: zamc\n"
    "       zamc --help | -h | --version\n"
    "Edits ZAM.CNF in the data directory (colours, modem port, speed, dial mode,\n"
    "init string, access and long-distance codes, logging); Esc saves and ends.\n";

} // namespace

// zamc takes no arguments; like the DOS program it pays no heed to any but
// the two every Linux program answers.
int main(int argc, char **argv) {
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h" || arg == "--version") {
      std::fputs(arg == "--version" ? "zamc " ZAM_VERSION "\n" : USAGE, stdout);
      return std::fflush(stdout) == 0 ? 0 : 1;
    }
  }
  // Before the session: a bad data directory leaves the terminal untouched.
  const console::DataDirectory &home = console::dataDirectory();
  if (!home.ok) {
    std::fprintf(stderr, "zamc: %s\n", home.error.c_str());
    return 1;
  }
  return configurator::runConfigurator(home.path);
}
