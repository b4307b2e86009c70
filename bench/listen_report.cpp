// Reports the wake-ups and CPU time of the dialer idle in the browse window
// while it listens for calls (caller ID in the init string, the port open,
// the stand-in on it and silent), with the clock off and on, beside the same
// figure without listening; then the time from a ring to the caller on the
// bar.
#include "bench_support.h"
#include "tests/modem/zam_modem_process.h"

#include <cstdio>
#include <memory>

using namespace std::chrono;

namespace {

constexpr double SECONDS = 60;

struct Run {
  DialerInstall install;
  std::unique_ptr<ModemStandIn> modem;
  std::optional<e2e::PtyProgram> program;
};

bool startBrowsing(Run &run, bool listening, bool clockOn) {
  auto config = config::newConfigRecord(true);
  config.showTime = clockOn ? -1 : 0;
  config.comPort = 1;
  config.initString = listening ? "AT+VCID=1" : "ATM1";
  config::writeConfigFile(run.install.file("ZAM.CNF"), config);
  run.install.writeFile(
      "ZAM.DIR", bench::sampleDirectory(50) +
                     test_support::directoryRecord("JD", "John Doe", "1-212-555-0147") + "\r\n");
  run.modem = std::make_unique<ModemStandIn>(run.install.path.string());
  run.program.emplace(bench::start(run.install));
  e2e::PtyProgram &p = *run.program;
  if (!e2e::waitForText(p, 24, "Press Any Key ..."))
    return false;
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  // Past the init string: the dialer is in its idle wait.
  e2e::waitUntil(p, [&run, listening](const e2e::PtyProgram &) {
    return run.modem->waitForTail(listening ? "AT+VCID=1\r" : "ATM1\r", milliseconds(0));
  });
  e2e::pumpFor(p, milliseconds(500));
  return true;
}

void idle(bool listening, bool clockOn) {
  Run run;
  if (!startBrowsing(run, listening, clockOn)) {
    std::fprintf(stderr, "no start-up panel\n");
    return;
  }
  e2e::PtyProgram &p = *run.program;
  pid_t pid = e2e::childPid(p);
  double cpuBefore = bench::cpuSeconds(pid);
  long long mainBefore = bench::wakeUps(pid);
  long long allBefore = bench::wakeUpsAllThreads(pid);
  e2e::pumpFor(p, seconds(static_cast<int>(SECONDS)));
  double cpu = bench::cpuSeconds(pid) - cpuBefore;
  double mainWakes = static_cast<double>(bench::wakeUps(pid) - mainBefore) / SECONDS;
  double allWakes = static_cast<double>(bench::wakeUpsAllThreads(pid) - allBefore) / SECONDS;
  std::printf("idle 60 s, %-13s clock %-3s  %6.2f wake-ups/s (all threads %6.2f), %6.3f s CPU\n",
              listening ? "listening," : "not listening,", clockOn ? "on" : "off", mainWakes,
              allWakes, cpu);
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForExit(p);
}

void ringToBar() {
  Run run;
  if (!startBrowsing(run, true, false))
    return;
  e2e::PtyProgram &p = *run.program;
  auto rang = steady_clock::now();
  run.modem->command("ring 2125550147");
  bool shown = e2e::waitForText(p, 19, "Call from  John Doe");
  double ms = duration<double, std::milli>(steady_clock::now() - rang).count();
  if (shown)
    std::printf("ring to the caller on the bar %6.1f ms (the stand-in paces 16 bytes / 2 ms)\n",
                ms);
  run.modem->command("stop");
  e2e::sendKeys(p, "x");
  e2e::pumpFor(p, milliseconds(200));
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForExit(p);
}

} // namespace

int main() {
  ringToBar();
  idle(true, false);
  idle(true, true);
  idle(false, false);
  return 0;
}
