#pragma once
// A baresip of a test's own on 127.0.0.1: its own configuration directory,
// SIP and control ports picked at run time, audio through aubridge so no
// sound card is needed, and a client on its control port that keeps every
// event it sends.
#include "tests/pty_harness/remote_link.h"

#include <poll.h>

inline const char *const BARESIP_MODULES = "/usr/lib/baresip/modules";

// Why baresip cannot run here, or "" when it can.
inline std::string baresipMissing() {
  if (installedProgram("baresip").empty())
    return "baresip is not installed (scripts/install-deps --tests installs baresip-core)";
  for (const char *module : {"ctrl_tcp.so", "menu.so", "account.so", "aubridge.so", "g711.so"})
    if (!std::filesystem::exists(std::string(BARESIP_MODULES) + "/" + module))
      return std::string("baresip's module ") + module + " is missing from " + BARESIP_MODULES;
  return "";
}

struct BaresipPeer {
  test_support::TempDir work{"zambaresip"};
  pid_t pid = -1;
  int sipPort = 0;
  int controlPort = 0;
  int events = -1; // our client on its control port
  std::string received;
  std::string failure;

  // `user` is the account's user part; a callee answers at once, and the
  // test watches its events (ctrl_tcp serves one client at a time, so a
  // caller's port is left to zam-modem). `wantedControlPort` 0 picks one.
  enum Role { Caller, Callee };
  BaresipPeer(const std::string &user, Role role, int wantedControlPort = 0) {
    for (int attempt = 0; attempt < 3; ++attempt) {
      failure.clear();
      if (start(user, role == Callee, wantedControlPort))
        return;
      endChild(pid);
    }
  }
  BaresipPeer(const BaresipPeer &) = delete;
  BaresipPeer &operator=(const BaresipPeer &) = delete;
  ~BaresipPeer() { stop(); }

  void stop() {
    if (events >= 0)
      ::close(events);
    events = -1;
    endChild(pid);
  }
  bool ready() const { return failure.empty(); }
  std::string control() const { return "127.0.0.1:" + std::to_string(controlPort); }
  std::string uri(const std::string &user) const {
    return "sip:" + user + "@127.0.0.1:" + std::to_string(sipPort);
  }
  // Its log without the running call's status line.
  std::string log() const {
    std::string text = work.readFile("baresip.log");
    std::size_t status = text.find("[0:00");
    if (status != std::string::npos)
      text = text.substr(0, status) + "[...]\n";
    return failure + "\n--- baresip:\n" + text;
  }

  // Waits until an event of `type` ("CALL_ESTABLISHED") has come.
  bool waitForEvent(const std::string &type,
                    std::chrono::milliseconds timeout = std::chrono::milliseconds(10000)) {
    std::string wanted = "\"type\":\"" + type + "\"";
    auto until = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      take(0);
      if (received.find(wanted) != std::string::npos)
        return true;
      if (std::chrono::steady_clock::now() >= until)
        return false;
      take(10);
    }
  }

  // Reads what has come on the control port, waiting up to `ms` for it.
  void take(int ms) {
    pollfd p{events, POLLIN, 0};
    if (events < 0 || ::poll(&p, 1, ms) <= 0)
      return;
    char buffer[4096];
    ssize_t n = ::read(events, buffer, sizeof buffer);
    if (n > 0)
      received.append(buffer, static_cast<std::size_t>(n));
  }

private:
  bool start(const std::string &user, bool answers, int wantedControlPort) {
    sipPort = freeLoopbackPort();
    controlPort = wantedControlPort != 0 ? wantedControlPort : freeLoopbackPort();
    // SIP over TLS takes the port after sipPort.
    if (sipPort == 0 || controlPort == 0 || listeningOnLoopback(sipPort + 1) ||
        controlPort == sipPort + 1) {
      failure = "no free ports";
      return false;
    }
    std::string audio = "aubridge," + user;
    work.writeFile("config", "poll_method epoll\n"
                             "sip_listen 127.0.0.1:" + std::to_string(sipPort) + "\n"
                             "net_interface 127.0.0.1\n"
                             "audio_player " + audio + "\n"
                             "audio_source " + audio + "\n"
                             "audio_alert " + audio + "\n"
                             "module_path " + BARESIP_MODULES + "\n"
                             "module g711.so\n"
                             "module aubridge.so\n"
                             "module_app account.so\n"
                             "module_app menu.so\n"
                             "module_app ctrl_tcp.so\n"
                             "ctrl_tcp_listen " + control() + "\n");
    work.writeFile("accounts", "<sip:" + user + "@127.0.0.1:" + std::to_string(sipPort) +
                                   ">;regint=0" + (answers ? ";answermode=auto" : "") + "\n");
    pid = spawnLogged({installedProgram("baresip"), "-f", work.path.string()},
                      work.file("baresip.log"));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until) {
      if (childEnded(pid)) {
        failure = "baresip ended at start";
        return false;
      }
      if (listeningOnLoopback(controlPort) && listeningOnLoopback(sipPort))
        return !answers || connectEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    failure = "baresip did not listen on " + control();
    return false;
  }

  bool connectEvents() {
    events = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(controlPort));
    if (events < 0 || ::connect(events, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
      failure = "cannot connect to baresip's control port " + control();
      return false;
    }
    return true;
  }
};
