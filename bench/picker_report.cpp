// Reports, for the real dialer in a pseudo-terminal: the time from F2 and
// Enter until the pick list of 10,000 ".DIR" files shows, the bytes written
// for the F1 key summary, and the bytes for Right in a full list.
#include "bench_support.h"
#include "key_bytes.h"

#include <cstdio>

using namespace std::chrono;

namespace {

constexpr int FILE_COUNT = 10000;
// Screen row r is terminal line r - 1 on a 25-line terminal.
constexpr int LIST_LINE = 21;

std::string numberedName(int i) {
  std::string digits = std::to_string(i);
  return "d" + std::string(5 - digits.size(), '0') + digits + ".dir";
}

std::size_t bytesFor(e2e::PtyProgram &p, const std::string &keyBytes) {
  return bench::bytesFor(p, keyBytes, milliseconds(150));
}

} // namespace

int main() {
  DialerInstall install;
  bench::writeDialerFiles(install, false, bench::sampleDirectory(400));
  for (int i = 0; i < FILE_COUNT - 1; ++i)
    std::ofstream(install.file(numberedName(i)));

  auto p = bench::start(install);
  if (!e2e::waitForText(p, 24, "Press Any Key ...")) {
    std::fprintf(stderr, "no start-up panel\n%s", e2e::screenDump(p).c_str());
    return 1;
  }
  e2e::sendKeys(p, " ");
  e2e::waitForText(p, 14, "View");
  e2e::pumpFor(p, milliseconds(200));

  std::size_t helpBytes = bytesFor(p, e2e::keys::xterm(e2e::keys::Key::F1));
  e2e::sendKeys(p, " ");
  e2e::pumpFor(p, milliseconds(200));

  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F2));
  e2e::waitForText(p, 19, "Load Directory File");
  e2e::pumpFor(p, milliseconds(100));
  auto started = steady_clock::now();
  e2e::sendKeys(p, "\r");
  if (!e2e::waitForText(p, LIST_LINE, numberedName(0))) {
    std::fprintf(stderr, "no list\n%s", e2e::screenDump(p).c_str());
    return 1;
  }
  double listMs = duration<double, std::milli>(steady_clock::now() - started).count();
  e2e::pumpFor(p, milliseconds(200));

  const std::string right = e2e::keys::xterm(e2e::keys::Key::Right);
  std::size_t withinPage = 0;
  const int inPageMoves = 4;
  for (int i = 0; i < inPageMoves; ++i)
    withinPage += bytesFor(p, right);
  std::size_t paging = bytesFor(p, right);

  std::printf("list of %d files after Enter %7.1f ms (F2, Enter, until the list shows)\n",
              FILE_COUNT, listMs);
  std::printf("bytes for F1 (key summary)   %7zu\n", helpBytes);
  std::printf("bytes per Right in the page  %7.0f (mean of %d)\n",
              static_cast<double>(withinPage) / inPageMoves, inPageMoves);
  std::printf("bytes for Right that pages   %7zu (one column on)\n", paging);

  // Esc back to the name, Esc back to browsing, F10 to end.
  for (const std::string &keyBytes :
       {std::string(e2e::keys::escape), std::string(e2e::keys::escape),
        e2e::keys::xterm(e2e::keys::Key::F10)}) {
    e2e::sendKeys(p, keyBytes);
    e2e::pumpFor(p, milliseconds(100));
  }
  e2e::waitForExit(p);
  return 0;
}
