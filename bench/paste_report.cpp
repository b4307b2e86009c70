// Reports how long the real dialer takes over a bracketed paste: 100 kB and
// 1 MB pasted into the record editor's field (F7), and the same pasted in the
// browse window. Each time runs from the paste's first byte to the screen's
// answer to a key sent after it, so it is the whole paste handled.
#include "bench_support.h"

#include <cstdio>

using namespace std::chrono;

namespace {

constexpr int MODE_ROW = 14; // 0-based terminal line of the mode name

// `size` bytes of pasted text: words and line breaks, as a paste of prose has.
std::string pasteOf(std::size_t size) {
  static const std::string words = "Lorem ipsum dolor sit amet, consectetur adipiscing elit.\r\n";
  std::string text;
  while (text.size() < size)
    text += words;
  text.resize(size);
  return "\x1b[200~" + text + "\x1b[201~";
}

// Seconds from the paste to the mode name `after` on the screen, the paste
// followed at once by `then`.
double pasteSeconds(e2e::PtyProgram &p, std::size_t size, const std::string &then,
                    std::string_view after) {
  auto started = steady_clock::now();
  e2e::sendKeys(p, pasteOf(size) + then);
  if (!e2e::waitForText(p, MODE_ROW, after, seconds(300))) {
    std::fprintf(stderr, "no answer after the paste\n%s", e2e::screenDump(p).c_str());
    return -1;
  }
  return duration<double>(steady_clock::now() - started).count();
}

// The browse window drops keys typed ahead of its next look, so there the
// key that shows the paste is over is sent again every 10 ms until it acts.
double browsePasteSeconds(e2e::PtyProgram &p, std::size_t size) {
  auto started = steady_clock::now();
  e2e::sendKeys(p, pasteOf(size));
  const std::string f7 = e2e::keys::xterm(e2e::keys::Key::F7);
  while (steady_clock::now() - started < seconds(300)) {
    e2e::sendKeys(p, f7);
    if (e2e::waitForText(p, MODE_ROW, "Edit", milliseconds(10)))
      return duration<double>(steady_clock::now() - started).count();
  }
  std::fprintf(stderr, "no answer after the paste\n%s", e2e::screenDump(p).c_str());
  return -1;
}

void toView(e2e::PtyProgram &p) {
  e2e::sendKeys(p, "\x1b");
  e2e::waitForText(p, MODE_ROW, "View");
  e2e::pumpFor(p, milliseconds(200));
}

void toEditor(e2e::PtyProgram &p) {
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F7));
  e2e::waitForText(p, MODE_ROW, "Edit");
  e2e::pumpFor(p, milliseconds(200));
}

} // namespace

int main() {
  DialerInstall install;
  bench::writeDialerFiles(install, false, bench::sampleDirectory(400));
  auto p = bench::start(install);
  if (!e2e::waitForText(p, 24, "Press Any Key ...")) {
    std::fprintf(stderr, "no start-up panel\n%s", e2e::screenDump(p).c_str());
    return 1;
  }
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, MODE_ROW, "View");
  e2e::pumpFor(p, milliseconds(200));

  for (std::size_t size : {std::size_t{100'000}, std::size_t{1'000'000}}) {
    toEditor(p);
    double s = pasteSeconds(p, size, "\x1b", "View");
    std::printf("paste %7zu bytes into the F7 field   %8.3f s\n", size, s);
    e2e::pumpFor(p, milliseconds(200));
  }
  for (std::size_t size : {std::size_t{100'000}, std::size_t{1'000'000}}) {
    double s = browsePasteSeconds(p, size);
    std::printf("paste %7zu bytes in the browse window %7.3f s\n", size, s);
    toView(p);
  }

  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F10));
  e2e::waitForText(p, 19, "Save Directory");
  e2e::sendKeys(p, "n");
  e2e::waitForExit(p);
  return 0;
}
