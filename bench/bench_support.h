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

// The dialer's files for a session benchmark: the default configuration,
// the clock on or off, and the directory file.
inline void writeDialerFiles(DialerInstall &install, bool clockOn, const std::string &directory) {
  auto config = config::newConfigRecord(true);
  config.showTime = clockOn ? -1 : 0;
  config::writeConfigFile(install.file("ZAM.CNF"), config);
  install.writeFile("ZAM.DIR", directory);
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

// Times the process has gone to sleep and been woken (voluntary context
// switches): each is one wake-up of an idle program.
inline long long wakeUps(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const std::string field = "voluntary_ctxt_switches:";
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0)
      return std::stoll(line.substr(field.size()));
  return -1;
}

// Voluntary context switches of every thread of the process (the serial
// port's handler thread included), summed.
inline long long wakeUpsAllThreads(pid_t pid) {
  long long total = 0;
  std::error_code error;
  for (const auto &task :
       std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
    std::ifstream in(task.path() / "status");
    std::string line;
    const std::string field = "voluntary_ctxt_switches:";
    while (std::getline(in, line))
      if (line.rfind(field, 0) == 0)
        total += std::stoll(line.substr(field.size()));
  }
  return total;
}

// A directory of `count` records whose names, remarks and numbers all differ
// from one record to the next, in name order.
inline std::string distinctDirectory(int count) {
  static const char *const first[] = {"Ada",  "Ben", "Cleo", "Dov",  "Eva",  "Finn", "Gus",
                                      "Hana", "Ivo", "Jade", "Kurt", "Lena", "Milo", "Nina"};
  static const char *const remarks[] = {"office", "home", "mobile", "fax", "club", "school",
                                        "shop",   "lab",  "desk",   "car", "farm"};
  std::string file;
  for (int i = 0; i < count; ++i) {
    std::string surname;
    surname += static_cast<char>('A' + (i * 26) / count);
    surname += static_cast<char>('a' + (i * 7) % 26);
    surname += static_cast<char>('a' + (i * 11 + 3) % 26);
    surname += "son";
    std::string name = surname + ", " + first[i % 14] + " " + std::to_string(i) + "  " +
                       remarks[i % 11] + " " + std::to_string(i * 37 % 1000);
    std::string number = "(" + std::to_string(200 + i % 700) + ") " +
                         std::to_string(555 + i % 300) + "-" + std::to_string(1000 + i * 13);
    file += directoryRecord(std::to_string(i % 10) + std::string(1, 'A' + i % 26), name, number) +
            "\r\n";
  }
  return file;
}

inline e2e::PtyProgram start(const DialerInstall &install, int rows = 25,
                             const std::string &environment = {}) {
  e2e::ProgramOptions options;
  if (!environment.empty())
    options.environment.push_back(environment);
  options.path = install.exe();
  options.rows = rows;
  options.preload = e2e::shellScreen({"$ zamn"}, 1, 0);
  return e2e::startProgram(options);
}

} // namespace bench
