// Reports, for blocked callers: the time from the stand-in's ring of a caller
// of ZAM.BLK to ATH1 arriving at it, median and worst over 200 scripted calls,
// for each caller ID format (the DATE/TIME/NMBR block and +CLIP); then the
// time and memory for F8's calls view to open on a ZAM.LOG of 100,000 calls.
#include "bench_support.h"
#include "dialer/call_log_line.h"
#include "tests/modem/zam_modem_process.h"

#include <algorithm>
#include <memory>

using namespace std::chrono;

namespace {

// Also the number of blocklist entries that are rung, so it must not exceed the 1,000 entries of
// the list.
constexpr int CALLS = 200;
constexpr int LOG_CALLS = 100000;

// The stand-in's log read as it grows: the text of the bytes it received.
struct LogTail {
  std::ifstream in;
  std::string partial;
  std::string text;

  explicit LogTail(const std::string &path) : in(path) {}

  // Takes in what the log has gained since the last call. Only whole lines are turned into text;
  // an unfinished last line waits in partial until its newline arrives.
  void take() {
    // The previous call stopped at the end of the file, which leaves the stream in a failed state.
    // Without the reset no later growth would be read.
    in.clear();
    std::string chunk(4096, '\0');
    for (;;) {
      in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
      std::streamsize n = in.gcount();
      if (n <= 0)
        break;
      partial.append(chunk.data(), static_cast<std::size_t>(n));
    }
    in.clear();
    for (std::size_t end; (end = partial.find('\n')) != std::string::npos;) {
      std::string line = partial.substr(0, end);
      partial.erase(0, end + 1);
      // "<ms> ms <speed> <frame> 'A'" or "... CR"
      if (line.empty() || line[0] == '#')
        continue;
      // A line ending in 'A' has its opening quote third from the end and the character itself
      // second from the end. A carriage return is written as the word CR instead.
      if (line.ends_with(" CR"))
        text += '\r';
      else if (line.size() >= 3 && line[line.size() - 3] == '\'')
        text += line[line.size() - 2];
    }
  }
  // Counts over everything received since the start, so a caller waits for a running total, not
  // for one new event.
  std::size_t count(const std::string &part) const {
    std::size_t n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
      ++n;
    return n;
  }
};

// Looks at the log, pumps the program's pty and sleeps 200 microseconds, until part has been seen
// the given number of times in total or the timeout passes. The sleep limits how finely the times
// measured with it can be resolved.
bool waitFor(e2e::PtyProgram &p, LogTail &log, const std::string &part, std::size_t times,
             seconds timeout = seconds(5)) {
  auto until = steady_clock::now() + timeout;
  while (steady_clock::now() < until) {
    log.take();
    if (log.count(part) >= times)
      return true;
    e2e::pump(p, e2e::Milliseconds(0));
    std::this_thread::sleep_for(microseconds(200));
  }
  return false;
}

void blockedCalls(const char *format, const char *init) {
  DialerInstall install;
  auto config = config::newConfigRecord(true);
  config.comPort = 1;
  config.initString = init;
  config.logCalls = -1;
  config.logType = "Both";
  config::writeConfigFile(install.file("ZAM.CNF"), config);
  install.writeFile("ZAM.DIR", bench::sampleDirectory(800));
  // A list of 1,000 entries, the callers' own last.
  std::string blocklist = "# generated\n";
  // These 800 entries are not rung; they only give the list its length.
  for (int i = 0; i < 1000 - CALLS; ++i)
    blocklist += "+1 312 555 " + std::to_string(1000 + i) + "\n";
  // The same numbers are rung below as bare digits: "+1 (212) 555-1000" here is 2125551000 there,
  // so blocking relies on the dialer matching the two forms.
  for (int i = 0; i < CALLS; ++i)
    blocklist += "+1 (212) 555-" + std::to_string(1000 + i) + "\n";
  install.writeFile("ZAM.BLK", blocklist);
  ModemStandIn modem(install.path.string());
  e2e::PtyProgram p = bench::start(install);
  e2e::waitForText(p, 24, "Press Any Key ...");
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  LogTail log(modem.logPath);
  // Ringing starts only after the whole init string and its carriage return have reached the
  // modem, so setup time does not count in the first call.
  std::string initTail = std::string(init) + "\r";
  if (!waitFor(p, log, initTail, 1)) {
    std::fprintf(stderr, "the dialer did not prepare the modem\n");
    return;
  }
  std::vector<double> ms;
  for (int i = 0; i < CALLS; ++i) {
    auto rang = steady_clock::now();
    modem.command("ring 212555" + std::to_string(1000 + i));
    // The log text is not cleared between calls, so the call with i = 2 waits for the third ATH1
    // in total.
    if (!waitFor(p, log, "ATH1\r", static_cast<std::size_t>(i + 1))) {
      std::fprintf(stderr, "call %d: no ATH1\n", i);
      return;
    }
    ms.push_back(duration<double, std::milli>(steady_clock::now() - rang).count());
    // Waiting for the hang-up outside the timed span keeps the next ring from overlapping this
    // call.
    if (!waitFor(p, log, "ATH0\r", static_cast<std::size_t>(i + 1))) {
      std::fprintf(stderr, "call %d: no ATH0\n", i);
      return;
    }
  }
  // Sorting puts the worst time last. With 200 samples the median printed is the one at index 100,
  // the upper of the two middle values.
  std::sort(ms.begin(), ms.end());
  std::printf("blocked call, %-22s ring to ATH1 at the modem: median %5.1f ms, worst %5.1f ms "
              "(%d calls)\n",
              format, ms[ms.size() / 2], ms.back(), CALLS);
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForExit(p);
}

// Reads one kB figure from the process status; std::stol skips the padding before the number and
// stops at the unit. Gives -1 when the field is not there.
long statusKb(pid_t pid, const std::string &field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind(field + ":", 0) == 0)
      return std::stol(line.substr(field.size() + 1));
  return -1;
}

// Writes a long log before the dialer starts, then times F8 from the key press until the number of
// the last logged call is on the screen.
void callsView() {
  DialerInstall install;
  auto config = config::newConfigRecord(true);
  config.logCalls = -1;
  config.logType = "Both";
  config::writeConfigFile(install.file("ZAM.CNF"), config);
  install.writeFile("ZAM.DIR", bench::sampleDirectory(800));
  std::string log;
  for (int i = 0; i < LOG_CALLS; ++i) {
    // The kinds take turns and the numbers rise by one, so each line has a number of its own. Days
    // stop at 28 to be valid in every month.
    auto kind = i % 3 == 0 ? dialer::CallKind::Dialled
                           : (i % 3 == 1 ? dialer::CallKind::Incoming : dialer::CallKind::Blocked);
    log += dialer::composeCallLogLine(
               dialer::CallLogLine{kind,
                                   "Caller " + std::to_string(i),
                                   std::to_string(2125550000 + i),
                                   {2026, 1 + i % 12, 1 + i % 28, i % 24, i % 60, i % 60},
                                   "zam"}) +
           "\r\n";
  }
  install.writeFile("ZAM.LOG", log);
  e2e::PtyProgram p = bench::start(install);
  e2e::waitForText(p, 24, "Press Any Key ...");
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  // Lets the output of the start settle, so that it counts in the readings before F8.
  e2e::pumpFor(p, milliseconds(300));
  pid_t pid = e2e::childPid(p);
  // VmHWM is a high-water mark, so its growth after F8 shows how far the view raised the peak, not
  // how much memory it still holds.
  long rssBefore = statusKb(pid, "VmRSS"), peakBefore = statusKb(pid, "VmHWM");
  auto pressed = steady_clock::now();
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F8));
  // The last number is 2125550000 + 99999 = 2125649999, which still fits a 32-bit int.
  bool shown = e2e::waitForText(p, 19, std::to_string(2125550000 + LOG_CALLS - 1));
  double ms = duration<double, std::milli>(steady_clock::now() - pressed).count();
  long peakAfter = statusKb(pid, "VmHWM");
  if (shown)
    std::printf("calls view on %d calls (%.1f MB log): F8 to the newest on the bar %6.1f ms; "
                "peak memory %.1f MB before, %.1f MB after (+%.1f MB), %.1f MB resident before\n",
                LOG_CALLS, static_cast<double>(log.size()) / 1e6, ms, peakBefore / 1024.0,
                peakAfter / 1024.0, (peakAfter - peakBefore) / 1024.0, rssBefore / 1024.0);
  else
    std::fprintf(stderr, "the calls view did not show\n");
  e2e::sendKeys(p, e2e::keys::escape);
  e2e::pumpFor(p, milliseconds(200));
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForExit(p);
}

} // namespace

// Runs both reports without an argument, or just one when given "view" or "block"; another word
// runs neither.
int main(int argc, char **argv) {
  std::string only = argc > 1 ? argv[1] : "";
  if (only.empty() || only == "view")
    callsView();
  if (only.empty() || only == "block") {
    blockedCalls("DATE/TIME/NMBR block,", "AT+VCID=1");
    blockedCalls("+CLIP,", "AT+CLIP=1");
  }
  return 0;
}
