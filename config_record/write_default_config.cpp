// Build step: puts a default configuration beside the programs unless one is
// already there, which is never overwritten.
#include "base/file_helpers.h"
#include "config_record/config_record.h"

#include <cstdio>

int main(int argc, char **argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY/\n", argv[0]);
    return 2;
  }
  std::string dir = argv[1];
  if (!dir.empty() && dir.back() != '/')
    dir += '/';
  std::string path = config::configPath(dir);
  if (console::regularFileExists(path))
    return 0;
  if (!config::writeConfigFile(path, config::newConfigRecord(true))) {
    std::fprintf(stderr, "cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}
