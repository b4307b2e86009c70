// Temporary directories for tests.
#include "tests/support/temp_dir.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <unistd.h>

namespace test_support {

TempDir::TempDir(const std::string &prefix) {
  std::string pattern = (std::filesystem::temp_directory_path() / (prefix + ".XXXXXX")).string();
  // mkdtemp replaces the six X's in place, so it needs a writable buffer, and `pattern` holds the
  // real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make " + pattern + ": " + std::strerror(errno));
  path = pattern;
}

TempDir::~TempDir() {
  // The error_code form keeps a failed removal from throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}

std::string TempDir::dir() const {
  return path.string() + "/";
}

std::string TempDir::file(const std::string &name) const {
  return (path / name).string();
}

void TempDir::writeFile(const std::string &name, const std::string &bytes) const {
  // Binary, so CR LF and control bytes are stored unchanged. An existing file is replaced.
  std::ofstream out(file(name), std::ios::binary);
  out << bytes;
}

std::string TempDir::readFile(const std::string &name) const {
  std::ifstream in(file(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

} // namespace test_support
