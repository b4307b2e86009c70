#pragma once
// Shared by the session benchmarks: a private install of the dialer (its files
// live beside it), the modem stand-in, and CPU time read from /proc.
#include "config_record/config_record.h"
#include "tests/pty_harness/dialer_install.h"
#include "tests/pty_harness/harness.h"
#include "tests/support/directory_record.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using test_support::directoryRecord;

namespace bench {

// A directory of `count` records with names A.. Z spread over them.
inline std::string sampleDirectory(int count) {
  std::string file;
  for (int i = 0; i < count; ++i) {
    std::string name(1, static_cast<char>('A' + (i * 26) / count));
    name += "person " + std::to_string(i);
    file +=
        directoryRecord("P" + std::to_string(i), name, "555-" + std::to_string(1000 + i)) + "\r\n";
  }
  return file;
}

// User plus system CPU time of a process, in seconds.
inline double cpuSeconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), {});
  auto close = stat.rfind(')');
  if (close == std::string::npos)
    return -1;
  std::istringstream fields(stat.substr(close + 2));
  std::string field;
  unsigned long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && fields >> field; ++i) {
    if (i == 14)
      utime = std::stoull(field);
    if (i == 15)
      stime = std::stoull(field);
  }
  return static_cast<double>(utime + stime) / static_cast<double>(::sysconf(_SC_CLK_TCK));
}

inline e2e::PtyProgram start(const DialerInstall &install, int rows = 25) {
  e2e::ProgramOptions options;
  options.path = install.exe();
  options.rows = rows;
  options.preload = e2e::shellScreen({"$ zamn"}, 1, 0);
  return e2e::startProgram(options);
}

} // namespace bench
