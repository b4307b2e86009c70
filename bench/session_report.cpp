// Reports, for a scripted session of the real dialer in a pseudo-terminal: the
// time to the first frame, the bytes of the full first frame, of each browse
// key, of a typed character and a Down in the record editor and of a search
// hit; the bytes of each browse move on a directory whose records all differ;
// and the wake-ups and CPU time while it idles 60 s with the clock on and off.
#include "bench_support.h"
#include "key_bytes.h"

#include <cstdio>
#include <string_view>

using namespace std::chrono;

namespace {

struct KeyCost {
  const char *name;
  std::string bytes;
};

// The mean bytes written for one key, sent `repeats` times.
double meanBytes(e2e::PtyProgram &p, const std::string &key, int repeats = 5) {
  return bench::keyBytes(p, key, repeats).mean;
}

void report(const char *name, double bytes, int repeats = 5) {
  std::printf("bytes per key %-16s %6.0f (mean of %d)\n", name, bytes, repeats);
}

// The browse window on records that share nothing: no cell of a moved row
// stays as it was, so this is the cost of moving the rows themselves. Each
// key's bytes against the glyph bytes of the cells it changed (what a slow
// serial line must carry at least), in the terminal's 16 colours and in the
// 256-colour palette.
void browseOnDistinctRecords(bool palette256) {
  DialerInstall install;
  bench::writeDialerFiles(install, false, bench::distinctDirectory(200));
  auto p = bench::start(install, 25, palette256 ? "ZAM_PALETTE" : "ZAM_PALETTE=terminal");
  if (!e2e::waitForText(p, 24, "Press Any Key ...")) {
    std::fprintf(stderr, "no start-up panel\n%s", e2e::screenDump(p).c_str());
    return;
  }
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  e2e::pumpFor(p, milliseconds(200));
  std::printf("200 distinct records, %s:\n",
              palette256 ? "256-colour palette" : "the terminal's 16 colours");
  const KeyCost keys[] = {
      {"Down", e2e::keys::xterm(e2e::keys::Key::Down)},
      {"PgDn", e2e::keys::xterm(e2e::keys::Key::PageDown)},
      {"Up", e2e::keys::xterm(e2e::keys::Key::Up)},
      {"PgUp", e2e::keys::xterm(e2e::keys::Key::PageUp)},
      {"End", e2e::keys::xterm(e2e::keys::Key::End)},
      {"Home", e2e::keys::xterm(e2e::keys::Key::Home)},
  };
  // Down and Up start in the middle of the file, where the window moves.
  for (int i = 0; i < 3; ++i)
    meanBytes(p, e2e::keys::xterm(e2e::keys::Key::PageDown), 1);
  for (const auto &k : keys) {
    // End and Home each from the other end, so every press moves.
    bool ends = std::string_view(k.name) == "End" || std::string_view(k.name) == "Home";
    bench::KeyCost cost;
    if (ends) {
      std::string other = e2e::keys::xterm(std::string_view(k.name) == "End" ? e2e::keys::Key::Home
                                                                             : e2e::keys::Key::End);
      for (int i = 0; i < 5; ++i) {
        bench::bytesFor(p, other);
        bench::KeyCost one = bench::keyCost(p, k.bytes, 1);
        cost.bytes += one.bytes / 5;
        cost.glyphBytes += one.glyphBytes / 5;
        cost.worstRatio = std::max(cost.worstRatio, one.worstRatio);
        cost.floorBytes += one.floorBytes / 5;
      }
    } else {
      cost = bench::keyCost(p, k.bytes, 5);
    }
    double ratio = cost.glyphBytes > 0 ? cost.bytes / cost.glyphBytes : 0;
    std::printf("bytes per key %-6s %4.0f (mean of 5), changed glyphs %4.0f, ratio %.2f"
                " (worst %.2f); fewest bytes %4.0f, ratio %.2f\n",
                k.name, cost.bytes, cost.glyphBytes, ratio, cost.worstRatio, cost.floorBytes,
                cost.floorBytes > 0 ? cost.bytes / cost.floorBytes : 0);
  }
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForExit(p);
}

// Wake-ups per second and CPU of the dialer idle in the browse window.
void idleFor60Seconds(bool clockOn) {
  DialerInstall install;
  bench::writeDialerFiles(install, clockOn, bench::sampleDirectory(50));
  auto p = bench::start(install);
  if (!e2e::waitForText(p, 24, "Press Any Key ..."))
    return;
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  e2e::pumpFor(p, milliseconds(500));
  pid_t pid = e2e::childPid(p);
  double cpuBefore = bench::cpuSeconds(pid);
  long long wakesBefore = bench::wakeUps(pid);
  std::size_t bytesBefore = e2e::output(p).size();
  constexpr double SECONDS = 60;
  e2e::pumpFor(p, seconds(60));
  double cpu = bench::cpuSeconds(pid) - cpuBefore;
  double wakes = static_cast<double>(bench::wakeUps(pid) - wakesBefore) / SECONDS;
  std::printf("idle 60 s, clock %-3s  %6.2f wake-ups/s, %6.3f s CPU, %zu bytes written\n",
              clockOn ? "on" : "off", wakes, cpu, e2e::output(p).size() - bytesBefore);
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForExit(p);
}

} // namespace

int main(int argc, char **argv) {
  // "browse": the distinct-records figures only.
  if (argc > 1 && std::string_view(argv[1]) == "browse") {
    browseOnDistinctRecords(false);
    browseOnDistinctRecords(true);
    return 0;
  }
  DialerInstall install;
  bench::writeDialerFiles(install, true, bench::sampleDirectory(400));

  auto started = steady_clock::now();
  auto p = bench::start(install);
  if (!e2e::waitForText(p, 24, "Press Any Key ...")) {
    std::fprintf(stderr, "no start-up panel\n%s", e2e::screenDump(p).c_str());
    return 1;
  }
  double firstFrameMs = duration<double, std::milli>(steady_clock::now() - started).count();
  e2e::pumpFor(p, milliseconds(200));
  std::size_t panelBytes = e2e::output(p).size();

  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  e2e::pumpFor(p, milliseconds(200));
  std::size_t browseBytes = e2e::output(p).size() - panelBytes;

  std::printf("start to first frame        %8.1f ms\n", firstFrameMs);
  std::printf("first frame (start-up panel) %7zu bytes (with the terminal set-up)\n", panelBytes);
  std::printf("browse screen after the key %8zu bytes\n", browseBytes);

  const KeyCost keys[] = {
      {"Down", e2e::keys::xterm(e2e::keys::Key::Down)},
      {"PgDn", e2e::keys::xterm(e2e::keys::Key::PageDown)},
      {"letter jump (M)", "m"},
      {"Up", e2e::keys::xterm(e2e::keys::Key::Up)},
      {"Home", e2e::keys::xterm(e2e::keys::Key::Home)},
  };
  for (const auto &k : keys)
    report(k.name, meanBytes(p, k.bytes));

  // The record editor: a typed character, then a move to the next record.
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F7));
  e2e::waitForText(p, 14, "Edit");
  e2e::pumpFor(p, milliseconds(200));
  report("edit: character", meanBytes(p, "x"));
  report("edit: Down", meanBytes(p, e2e::keys::xterm(e2e::keys::Key::Down)));
  e2e::sendKeys(p, "\x1b");
  e2e::waitForText(p, 14, "View");
  e2e::pumpFor(p, milliseconds(200));

  // A text search: every Down after the first hit finds the next person.
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F4));
  e2e::waitForText(p, 14, "Text");
  e2e::pumpFor(p, milliseconds(120));
  e2e::sendKeys(p, "person\r");
  e2e::pumpFor(p, milliseconds(200));
  report("search hit", meanBytes(p, e2e::keys::xterm(e2e::keys::Key::Down)));
  e2e::sendKeys(p, "\x1b");
  e2e::waitForText(p, 14, "View");
  e2e::pumpFor(p, milliseconds(200));

  // The editor changed records: decline the save question.
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForText(p, 19, "Save Directory");
  e2e::sendKeys(p, "n");
  e2e::waitForExit(p);

  browseOnDistinctRecords(false);
  browseOnDistinctRecords(true);
  idleFor60Seconds(true);
  idleFor60Seconds(false);
  return 0;
}
