// Reports, for a scripted session of the real zamc in a pseudo-terminal: the
// time to the first frame (the key line shown) and the bytes written per field
// move (Down), over a whole lap of the ring, and per move in the colour chooser.
#include "config_record/config_record.h"
#include "key_bytes.h"
#include "tests/pty_harness/configurator_install.h"
#include "tests/pty_harness/harness.h"

#include <algorithm>
#include <chrono>
#include <cstdio>

using namespace std::chrono;

int main() {
  ConfiguratorInstall install;
  auto config = config::newConfigRecord(true);
  auto bytes = config::encodeConfigRecord(config);
  install.writeFile("ZAM.CNF", std::string(bytes.begin(), bytes.end()));

  e2e::ProgramOptions options;
  options.path = install.exe();
  options.preload = e2e::shellScreen({"$ zamc"}, 1, 0);
  auto started = steady_clock::now();
  auto p = e2e::startProgram(options);
  if (!e2e::waitForText(p, 24, "Esc:Exit")) {
    std::fprintf(stderr, "no key line\n%s", e2e::screenDump(p).c_str());
    return 1;
  }
  double firstFrameMs = duration<double, std::milli>(steady_clock::now() - started).count();
  e2e::pumpFor(p, milliseconds(200));
  std::printf("start to first frame        %8.1f ms\n", firstFrameMs);
  std::printf("first frame                 %8zu bytes (with the terminal set-up)\n",
              e2e::output(p).size());

  // Sixteen Downs: once round the ring, every kind of field left and entered.
  constexpr int moves = 16;
  const std::string down = e2e::keys::xterm(e2e::keys::Key::Down);
  bench::KeyBytes ring = bench::keyBytes(p, down, moves);
  std::printf("bytes per field move (Down) %8.0f (mean of %d, most %zu)\n", ring.mean, moves,
              ring.most);

  // The colour chooser on General: each Right recolours the preview's body.
  e2e::sendKeys(p, e2e::keys::xterm(e2e::keys::Key::F1));
  e2e::waitForText(p, 24, "Enter:Accept");
  e2e::pumpFor(p, milliseconds(200));
  const std::string right = e2e::keys::xterm(e2e::keys::Key::Right);
  bench::KeyBytes chooser = bench::keyBytes(p, right, moves);
  std::printf("bytes per chooser move      %8.0f (mean of %d, most %zu)\n", chooser.mean, moves,
              chooser.most);
  e2e::sendKeys(p, "\x1b"); // the chooser keeps the old colour
  e2e::pumpFor(p, milliseconds(200));

  e2e::sendKeys(p, "\x1b");
  e2e::waitForExit(p);
  return 0;
}
