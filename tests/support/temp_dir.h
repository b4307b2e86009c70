#pragma once
// A fresh directory of a test's own, removed with all it holds at the end.
#include <filesystem>
#include <string>

namespace test_support {

struct TempDir {
  std::filesystem::path path;

  // Made under the system's temporary directory, named `prefix` plus a
  // unique tail; throws std::runtime_error when it cannot be made.
  explicit TempDir(const std::string &prefix = "zamtest");
  TempDir(const TempDir &) = delete;
  TempDir &operator=(const TempDir &) = delete;
  ~TempDir();

  // The path with a trailing '/', as the programs' own directory strings are.
  std::string dir() const;
  std::string file(const std::string &name) const;
  void writeFile(const std::string &name, const std::string &bytes) const;
  // All of the file; empty when it is missing.
  std::string readFile(const std::string &name) const;
};

} // namespace test_support
