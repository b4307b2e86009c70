#pragma once
// Runs zam-convert in the test process or as a program, and reads .DIR files back as UTF-8 lines.
#include "converter/command_line.h"
#include "converter/convert.h"
#include "converter/text_encoding.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>
#include <vector>

inline std::string fixturePath(const std::string &name) {
  return std::string(ZAM_FIXTURES_DIR) + "/" + name;
}

inline converter::ConvertResult runConvert(std::vector<std::string> args) {
  converter::prepareTransliteration();
  converter::Arguments parsed = converter::parseArguments(args);
  EXPECT_EQ(parsed.error, "");
  return converter::convert(parsed);
}

// The records of a .DIR as UTF-8, without their CR LF.
inline std::vector<std::string> directoryLines(const std::string &bytes) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find("\r\n", start);
    if (end == std::string::npos)
      end = bytes.size();
    lines.push_back(converter::fromCp437(bytes.substr(start, end - start)));
    start = end + 2;
  }
  return lines;
}

inline std::string joined(const std::vector<std::string> &lines) {
  std::string all;
  for (const std::string &l : lines)
    all += l + "\n";
  return all;
}

struct ProgramRun {
  int status = -1;
  std::string errors;
};

// The built program through the shell (for standard input and output), its
// standard error kept. It runs in dir, which is also its data directory
// unless zamHome names another.
inline ProgramRun runProgram(const test_support::TempDir &dir, const std::string &arguments,
                             const std::string &zamHome = "") {
  std::string errFile = dir.file("stderr.txt");
  std::string home = zamHome.empty() ? dir.path.string() : zamHome;
  std::string command = "cd '" + dir.path.string() + "' && ZAM_HOME='" + home + "' '" +
                        ZAM_CONVERT_PATH + "' " + arguments + " 2>'" + errFile + "'";
  int raw = std::system(command.c_str());
  ProgramRun run;
  run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  run.errors = dir.readFile("stderr.txt");
  return run;
}

// A record in the columns: initials 1-6, name 7-33, remark 34-60, the
// number right-aligned to 74 (CP437 bytes).
inline std::string record(const std::string &initials, const std::string &name,
                          const std::string &remark, const std::string &number) {
  auto pad = [](std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
  };
  return pad(initials, 6) + pad(name, 27) + pad(remark, 27) +
         std::string(14 - number.size(), ' ') + number;
}
