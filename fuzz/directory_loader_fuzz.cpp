// libFuzzer target: any bytes as a directory file. Loading must not crash,
// must keep within the 800 records, and what a save would write must load
// back to the same records (so a load and a save never change a file twice).
#include "directory/directory_file.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

void check(bool holds, const char *what) {
  if (!holds) {
    std::fprintf(stderr, "directory loader: %s\n", what);
    std::abort();
  }
}

struct Scratch {
  std::string folder;
  std::string file;
};

// One scratch file for the whole run, in a folder of its own that goes at
// exit (libFuzzer ends its runs by exit()).
const Scratch &scratch() {
  // Never destroyed: the exit handler still needs it.
  static const Scratch *made = [] {
    char folder[] = "/tmp/zam-fuzz-XXXXXX";
    check(::mkdtemp(folder) != nullptr, "no scratch folder");
    auto *s = new Scratch{folder, std::string(folder) + "/FUZZ.DIR"};
    std::atexit([] {
      ::unlink(scratch().file.c_str());
      ::rmdir(scratch().folder.c_str());
    });
    return s;
  }();
  return *made;
}

const std::string &scratchFile() {
  return scratch().file;
}

void writeScratch(const void *bytes, std::size_t size) {
  int fd = ::open(scratchFile().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  check(fd >= 0, "cannot write the scratch file");
  const char *at = static_cast<const char *>(bytes);
  while (size > 0) {
    ssize_t n = ::write(fd, at, size);
    check(n > 0, "cannot write the scratch file");
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  ::close(fd);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  writeScratch(data, size);
  directory::Directory first;
  directory::loadDirectory(first, scratchFile());
  check(first.count >= 0 && first.count <= directory::MAX_RECORDS, "record count out of range");
  std::string saved = directory::directoryFileText(first);
  check(saved.size() <=
            static_cast<std::size_t>(directory::MAX_RECORDS) * (directory::ENTRY_LENGTH + 2),
        "a save longer than 800 records");

  writeScratch(saved.data(), saved.size());
  directory::Directory second;
  directory::DirectoryLoad again = directory::loadDirectory(second, scratchFile());
  check(!again.cut, "a saved file loads cut");
  check(directory::directoryFileText(second) == saved, "a saved file loads differently");
  return 0;
}
