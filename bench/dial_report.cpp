// Reports the pacing of a dial command as the modem stand-in sees it (the gaps
// between bytes against the 20 ms the dialer aims for) and the CPU time the
// dialer uses while dialling and while it waits for Space.
#include "bench_support.h"
#include "tests/pty_harness/modem_standin.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using namespace std::chrono;

int main() {
  DialerInstall install;
  auto config = config::newConfigRecord(true);
  config.showTime = 0;
  config.comPort = 1;
  config.baudRate = "9600";
  config::writeConfigFile(install.file("ZAM.CNF"), config);
  install.writeFile("ZAM.DIR",
                    directoryRecord("LD", "Long Distance", "1-212-555-0147-0000") + "\r\n");
  ModemStandIn modem(install.path.string());

  auto p = bench::start(install);
  e2e::waitForText(p, 24, "Press Any Key ...");
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  e2e::pumpFor(p, milliseconds(1500)); // the modem set-up goes out first
  std::size_t setupBytes = modem.received().size();

  pid_t pid = e2e::childPid(p);
  double cpu0 = bench::cpuSeconds(pid);
  e2e::sendKeys(p, e2e::keys::enter);
  std::string command = "ATDT1-212-555-0147-0000\r";
  auto until = steady_clock::now() + seconds(5);
  while (modem.received().size() < setupBytes + command.size() && steady_clock::now() < until)
    e2e::pumpFor(p, milliseconds(20));
  double cpuDial = bench::cpuSeconds(pid) - cpu0;

  double cpu1 = bench::cpuSeconds(pid);
  e2e::pumpFor(p, seconds(5));
  double cpuWait = bench::cpuSeconds(pid) - cpu1;
  e2e::sendKeys(p, " ");
  e2e::pumpFor(p, milliseconds(500));

  auto bytes = modem.received();
  std::vector<double> gaps;
  for (std::size_t i = setupBytes + 1; i < std::min(bytes.size(), setupBytes + command.size()); ++i)
    gaps.push_back(bytes[i].ms - bytes[i - 1].ms);
  if (gaps.empty()) {
    std::fprintf(stderr, "the stand-in saw no dial command\n");
    return 1;
  }
  std::vector<double> sorted = gaps;
  std::sort(sorted.begin(), sorted.end());
  double median = sorted[sorted.size() / 2];
  double worst = 0;
  for (double g : gaps)
    worst = std::max(worst, std::fabs(g - 20.0));
  std::printf("dial command %zu bytes, %zu gaps\n", command.size(), gaps.size());
  std::printf("gap median                  %8.3f ms (deviation %+.3f ms from 20 ms)\n", median,
              median - 20.0);
  std::printf("gap worst deviation         %8.3f ms\n", worst);
  std::printf("CPU while dialling          %8.3f s\n", cpuDial);
  std::printf("CPU while waiting 5 s       %8.3f s\n", cpuWait);

  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForExit(p);
  return 0;
}
