#pragma once
// Runs the zam-modem stand-in on COM1 (or COM2) of a directory and reads back
// what it received.
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#ifndef ZAM_MODEM_PATH
#error "ZAM_MODEM_PATH must name the built stand-in"
#endif

struct ReceivedByte {
  double ms = 0;        // arrival, since the stand-in started
  std::string settings; // speed and frame, e.g. "1200 8N1"
  unsigned char byte = 0;
};

struct ModemStandIn {
  pid_t pid = -1;
  std::string logPath;

  std::string errorPath; // its standard error
  int commandFd = -1;    // its standard input: the ring commands

  // `options` go on its command line after the port, directory and log;
  // `environment` ("NAME=value") is set in its environment, which has no home
  // country otherwise (ZAM_COUNTRY, LC_TELEPHONE and LC_ALL removed).
  ModemStandIn(const std::string &dir, const std::string &port = "COM1",
               const std::vector<std::string> &options = {},
               const std::vector<std::string> &environment = {}) {
    logPath = dir + "/modem.log";
    errorPath = dir + "/modem.err";
    std::vector<std::string> args = {"zam-modem", "--port", port, "--dir", dir, "--log", logPath};
    args.insert(args.end(), options.begin(), options.end());
    std::vector<char *> argv;
    for (auto &a : args)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    std::vector<std::string> env;
    for (char **e = environ; *e != nullptr; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      if (name != "ZAM_COUNTRY" && name != "LC_TELEPHONE" && name != "LC_ALL")
        env.push_back(entry);
    }
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char *> envp;
    for (auto &e : env)
      envp.push_back(e.data());
    envp.push_back(nullptr);
    int commands[2] = {-1, -1};
    if (::pipe2(commands, O_CLOEXEC) != 0)
      return;
    pid = ::fork();
    if (pid == 0) {
      int null = ::open("/dev/null", O_RDWR);
      int errors = ::open(errorPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
      ::dup2(commands[0], 0);
      ::dup2(null, 1);
      if (errors >= 0)
        ::dup2(errors, 2);
      ::execve(ZAM_MODEM_PATH, argv.data(), envp.data());
      ::_exit(127);
    }
    ::close(commands[0]);
    commandFd = commands[1];
    // Ready once the link stands.
    auto link = std::filesystem::path(dir) / port;
    for (int i = 0; i < 500 && !std::filesystem::is_symlink(link); ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  ~ModemStandIn() {
    if (commandFd >= 0)
      ::close(commandFd);
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      int status;
      ::waitpid(pid, &status, 0);
    }
  }

  // A line on the stand-in's standard input ("ring 2125550147 NAME", "stop").
  void command(const std::string &line) const {
    std::string text = line + "\n";
    [[maybe_unused]] ssize_t n = ::write(commandFd, text.data(), text.size());
  }

  std::vector<ReceivedByte> received() const {
    std::vector<ReceivedByte> bytes;
    std::ifstream in(logPath);
    std::string line;
    while (std::getline(in, line)) {
      if (line.empty() || line[0] == '#')
        continue;
      // "<ms> ms <speed> <frame> <byte>"
      std::istringstream fields(line);
      ReceivedByte r;
      std::string unit, speed, frame;
      fields >> r.ms >> unit >> speed >> frame;
      r.settings = speed + " " + frame;
      std::string text;
      std::getline(fields, text);
      text.erase(0, 1);
      if (text == "CR")
        r.byte = '\r';
      else if (text == "LF")
        r.byte = '\n';
      else if (text.size() == 3 && text[0] == '\'')
        r.byte = static_cast<unsigned char>(text[1]);
      else if (text.rfind("0x", 0) == 0)
        r.byte = static_cast<unsigned char>(std::stoi(text.substr(2), nullptr, 16));
      else
        continue;
      bytes.push_back(r);
    }
    return bytes;
  }

  // The stand-in's own lines ("# dial 555", "# call established ..."), "# " left off.
  std::vector<std::string> notes() const { return notesIn(logPath); }

  // The notes in a stand-in's log, also once it has ended.
  static std::vector<std::string> notesIn(const std::string &log) {
    std::vector<std::string> lines;
    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line))
      if (line.rfind("# ", 0) == 0)
        lines.push_back(line.substr(2));
    return lines;
  }

  std::string errors() const {
    std::ifstream in(errorPath);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  // Waits until a note starting with `start` has been written.
  bool waitForNote(const std::string &start,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(8000)) const {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      for (const auto &n : notes())
        if (n.rfind(start, 0) == 0)
          return true;
      if (std::chrono::steady_clock::now() >= until)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  std::string text() const {
    std::string s;
    for (const auto &r : received())
      s += static_cast<char>(r.byte);
    return s;
  }

  // Waits until the received text ends with `tail` (or the timeout).
  bool waitForTail(const std::string &tail,
                   std::chrono::milliseconds timeout = std::chrono::milliseconds(8000)) const {
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      std::string t = text();
      if (t.size() >= tail.size() && t.compare(t.size() - tail.size(), tail.size(), tail) == 0)
        return true;
      if (std::chrono::steady_clock::now() >= until)
        return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
};
