// Reports the pacing of a dial command as the modem stand-in sees it (the gaps
// between bytes against the 20 ms the dialer aims for) and the CPU time the
// dialer uses while dialling and while it waits for Space; then the same gaps
// with the stand-in behind ser2net and socat on 127.0.0.1 (a modem on another
// machine), when both are installed; last the time from Enter to the
// softphone's dial request (zam-modem --baresip, a listener here standing in
// for baresip's control port) and to the start of a --dial-command.
#include "bench_support.h"
#include "tests/modem/zam_modem_process.h"
#include "tests/pty_harness/remote_link.h"

#include <algorithm>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>

using namespace std::chrono;

namespace {

const std::string COMMAND = "ATDT1-212-555-0147-0000\r";

struct DialFigures {
  std::vector<double> gaps; // ms between the dial command's bytes
  double cpuDial = 0;
  double cpuWait = 0;
};

void prepare(const DialerInstall &install) {
  auto config = config::newConfigRecord(true);
  config.showTime = 0;
  config.comPort = 1;
  config.baudRate = "9600";
  config::writeConfigFile(install.file("ZAM.CNF"), config);
  install.writeFile("ZAM.DIR",
                    directoryRecord("LD", "Long Distance", "1-212-555-0147-0000") + "\r\n");
}

// One session: start, let the set-up go out, dial, wait 5 s, hang up, exit.
DialFigures dialOnce(const DialerInstall &install, const ModemStandIn &modem) {
  DialFigures figures;
  auto p = bench::start(install);
  e2e::waitForText(p, 24, "Press Any Key ...");
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  e2e::pumpFor(p, milliseconds(1500)); // the modem set-up goes out first
  std::size_t setupBytes = modem.received().size();

  pid_t pid = e2e::childPid(p);
  double cpu0 = bench::cpuSeconds(pid);
  e2e::sendKeys(p, e2e::keys::enter);
  auto until = steady_clock::now() + seconds(5);
  while (modem.received().size() < setupBytes + COMMAND.size() && steady_clock::now() < until)
    e2e::pumpFor(p, milliseconds(20));
  figures.cpuDial = bench::cpuSeconds(pid) - cpu0;

  double cpu1 = bench::cpuSeconds(pid);
  e2e::pumpFor(p, seconds(5));
  figures.cpuWait = bench::cpuSeconds(pid) - cpu1;
  e2e::sendKeys(p, " ");
  e2e::pumpFor(p, milliseconds(500));

  auto bytes = modem.received();
  for (std::size_t i = setupBytes + 1; i < std::min(bytes.size(), setupBytes + COMMAND.size()); ++i)
    figures.gaps.push_back(bytes[i].ms - bytes[i - 1].ms);

  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForExit(p);
  return figures;
}

bool printGaps(const char *path, const std::vector<double> &gaps) {
  if (gaps.empty()) {
    std::fprintf(stderr, "%s: the stand-in saw no dial command\n", path);
    return false;
  }
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  double median = sorted[sorted.size() / 2];
  double worst = 0;
  for (double g : gaps)
    worst = std::max(worst, std::fabs(g - 20.0));
  std::printf("%s: dial command %zu bytes, %zu gaps\n", path, COMMAND.size(), gaps.size());
  std::printf("gap median                  %8.3f ms (deviation %+.3f ms from 20 ms)\n", median,
              median - 20.0);
  std::printf("gap worst deviation         %8.3f ms\n", worst);
  return true;
}

// A control port on 127.0.0.1 that takes zam-modem's connection and reads
// its commands.
struct ControlPortStandIn {
  int listener = -1;
  int client = -1;
  int port = 0;
  std::string received;

  ControlPortStandIn() {
    listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof a;
    if (::bind(listener, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0 &&
        ::listen(listener, 1) == 0 &&
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&a), &length) == 0)
      port = ntohs(a.sin_port);
  }
  ~ControlPortStandIn() {
    if (client >= 0)
      ::close(client);
    ::close(listener);
  }
  // Takes the connection and what came on it, waiting up to `ms`.
  void take(int ms) {
    pollfd p{client >= 0 ? client : listener, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
      return;
    if (client < 0) {
      client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
      return;
    }
    char buffer[1024];
    ssize_t n = ::read(client, buffer, sizeof buffer);
    if (n > 0)
      received.append(buffer, static_cast<std::size_t>(n));
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

void printSpread(const char *what, const std::vector<double> &ms) {
  if (ms.empty()) {
    std::printf("%-36s no figure\n", what);
    return;
  }
  std::printf("%-36s median %7.1f ms, min %7.1f, max %7.1f (%zu dials)\n", what, median(ms),
              *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
              ms.size());
}

// Dials `count` times; for each, the time from Enter until `arrived` says the
// request is there.
std::vector<double> timeToRequest(const DialerInstall &install, int count,
                                  const std::function<bool()> &arrived,
                                  const std::function<void()> &reset) {
  std::vector<double> figures;
  auto p = bench::start(install);
  e2e::waitForText(p, 24, "Press Any Key ...");
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  e2e::pumpFor(p, milliseconds(1500)); // the modem set-up goes out first
  for (int i = 0; i < count; ++i) {
    reset();
    auto start = steady_clock::now();
    e2e::sendKeys(p, e2e::keys::enter);
    auto until = start + seconds(5);
    while (!arrived() && steady_clock::now() < until)
      e2e::pump(p, milliseconds(0));
    if (arrived())
      figures.push_back(duration<double, std::milli>(steady_clock::now() - start).count());
    e2e::pumpFor(p, milliseconds(200));
    e2e::sendKeys(p, " ");
    e2e::pumpFor(p, milliseconds(400));
  }
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForExit(p);
  return figures;
}

void reportTimeToSoftphone() {
  const int dials = 5;
  std::printf("Enter to the call request (the dial command \"%s\" paced at 20 ms a byte: "
              "%.0f ms of it)\n",
              "ATDT1-212-555-0147-0000", 20.0 * static_cast<double>(COMMAND.size() - 1));
  {
    DialerInstall install;
    prepare(install);
    ControlPortStandIn control;
    ModemStandIn modem(install.path.string(), "COM1",
                       {"--baresip", "127.0.0.1:" + std::to_string(control.port)});
    auto figures = timeToRequest(
        install, dials,
        [&] {
          control.take(0);
          return control.received.find("\"command\":\"dial\"") != std::string::npos;
        },
        [&] {
          control.take(0);
          control.received.clear();
        });
    printSpread("to baresip's dial request", figures);
  }
  {
    DialerInstall install;
    prepare(install);
    std::string mark = install.file("dialled");
    ModemStandIn modem(install.path.string(), "COM1", {"--dial-command", ": > '" + mark + "'"});
    auto figures = timeToRequest(
        install, dials, [&] { return std::filesystem::exists(mark); },
        [&] { std::filesystem::remove(mark); });
    printSpread("to the dial command's start", figures);
  }
}

} // namespace

int main() {
  bool ok = true;
  {
    DialerInstall install;
    prepare(install);
    ModemStandIn modem(install.path.string());
    auto figures = dialOnce(install, modem);
    ok = printGaps("local pty", figures.gaps) && ok;
    std::printf("CPU while dialling          %8.3f s\n", figures.cpuDial);
    std::printf("CPU while waiting 5 s       %8.3f s\n", figures.cpuWait);
  }
  {
    DialerInstall install;
    prepare(install);
    test_support::TempDir farHost("zamfar");
    ModemStandIn modem(farHost.path.string());
    std::error_code error;
    auto device = std::filesystem::read_symlink(farHost.file("COM1"), error);
    if (error) {
      std::fprintf(stderr, "the stand-in made no pty\n");
      return 1;
    }
    RemoteSerialLink link(device.string(), install.file("COM1"), "9600n81");
    if (!link.ready()) {
      std::printf("ser2net + socat: skipped (%s)\n", link.failure.c_str());
    } else {
      auto figures = dialOnce(install, modem);
      ok = printGaps("ser2net + socat on 127.0.0.1", figures.gaps) && ok;
    }
  }
  reportTimeToSoftphone();
  return ok ? 0 : 1;
}
