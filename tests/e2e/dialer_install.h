#pragma once
// A private copy of the built dialer in a directory of its own, since its
// files (ZAM.CNF, *.DIR, ZAM.LOG, COM1) live beside the executable.
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#ifndef ZAMN_PATH
#error "ZAMN_PATH must name the built dialer"
#endif

struct DialerInstall {
  std::filesystem::path dir;
  DialerInstall() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "zamrun.XXXXXX").string();
    dir = ::mkdtemp(tmpl.data());
    std::filesystem::copy_file(ZAMN_PATH, dir / "zamn");
  }
  DialerInstall(const DialerInstall &) = delete;
  DialerInstall &operator=(const DialerInstall &) = delete;
  ~DialerInstall() {
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  std::string exe() const { return (dir / "zamn").string(); }
  std::string file(const std::string &name) const { return (dir / name).string(); }
  void writeFile(const std::string &name, const std::string &bytes) const {
    std::ofstream out(file(name), std::ios::binary);
    out << bytes;
  }
  std::string readFile(const std::string &name) const {
    std::ifstream in(file(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

// A record: initials, name at column 7, number right-aligned to column 74.
inline std::string record(const std::string &initials, const std::string &name,
                          const std::string &number) {
  std::string e = initials;
  e.resize(6, ' ');
  e += name;
  e.resize(74 - number.size(), ' ');
  return e + number;
}
