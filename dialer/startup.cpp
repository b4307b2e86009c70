#include "dialer/startup.h"

#include "console/clock.h"
#include "console/file_helpers.h"
#include "console/keyboard.h"
#include "console/screen_output.h"
#include "console/screen_save.h"
#include "console/session.h"
#include "console/text.h"
#include "dialer/browse_loop.h"
#include "dialer/call_log.h"
#include "dialer/command_line.h"
#include "dialer/dialer_state.h"
#include "dialer/directory_file.h"
#include "dialer/modem.h"
#include "dialer/save_prompt.h"
#include "dialer/screen.h"

#include <cstdio>
#include <string>

namespace dialer {
namespace {

constexpr const char *TITLE = "   ZAMn   \xB3 vr.1.14 \xB3 ";
constexpr const char *STATUS_ROW =
    "Dir :                                    \xB3             \xB3  \xB3         ";

void settleConfiguration(Dialer &d, config::ConfigRecord config, const CommandLine &line) {
  if (line.monoColors)
    config::applyColorSet(config, config::MONO_SET);
  if (line.clockToggle)
    config.showTime = config.showTime != 0 ? 0 : -1;
  d.config = std::move(config);
  d.monoColors = line.monoColors;
  d.clockToggle = line.clockToggle;
  d.baud = console::parseInteger(d.config.baudRate);
  d.directoryName = settleDirectoryName(line, d.config.directoryFile);
  d.directoryPath = d.programDir + d.directoryName;
  d.logPath = d.programDir + "ZAM.LOG";
}

std::string centred(const std::string &text, std::size_t width) {
  std::string line((width - std::min(width, text.size())) / 2, ' ');
  line += text;
  line.resize(width, ' ');
  return line;
}

void drawStartupScreen(Dialer &d) {
  std::string title = TITLE;
  title.resize(80, ' ');
  console::printAt(title, PANEL_TOP, 1, d.config.headerColor);
  console::paintAttr(PANEL_TOP, 3, PANEL_TOP, 8, 15);

  const int frame = d.config.generalColor;
  console::printAt("\xDA" + std::string(78, '\xC4') + "\xBF", 16, 1, frame);
  for (int row = 17; row <= 23; ++row)
    console::printAt("\xB3" + std::string(78, ' ') + "\xB3", row, 1, frame);
  console::printAt("\xC0" + std::string(78, '\xC4') + "\xD9", 24, 1, frame);

  console::printAt(centred("ZAMn  vr.1.14", 76), 18, 3, d.config.highlightColor);
  console::printAt(centred("Telephone directory dialer for Hayes-compatible modems", 76), 20, 3,
                   frame);
  console::printAt(centred("Browse, search, edit and dial your phone books", 76), 22, 3, frame);

  console::printAt(std::string(59, ' ') + "Press Any Key ..." + std::string(4, ' '), PANEL_BOTTOM,
                   1, frame);
  console::paintAttr(PANEL_BOTTOM, 60, PANEL_BOTTOM, 76, d.config.highlightColor);
}

void loadStartDirectory(Dialer &d) {
  if (console::regularFileExists(d.directoryPath))
    loadDirectory(d.dir, d.directoryPath);
  else
    useSampleEntry(d.dir);
  d.dir.currentSlot = FIRST_RECORD_SLOT;
  d.dir.modified = false;
}

void finishFrame(Dialer &d) {
  console::printAt(std::string(11, '\xC4'), 16, 47, d.config.generalColor);
  console::printAt("\xAF", CURRENT_ROW, 2, d.config.highlightColor);
  console::printAt("\xAE", CURRENT_ROW, 79, d.config.highlightColor);
  d.dir.windowNext = drawWindow(d, 1);
}

void orderlyStop(Dialer &d, console::CursorWord cursorAtStart) {
  askSaveDirectory(d);
  resetModem(d);
  if (console::clockRunning())
    console::setClock(PANEL_TOP, 56, d.config.headerColor, console::CLOCK_OFF);
  console::restoreCursor(cursorAtStart);
  console::restoreRect(PANEL_TOP, 1, PANEL_BOTTOM, 80, d.screenAtStart);
}

} // namespace

int runDialer(const std::vector<std::string> &args) {
  CommandLine line = parseCommandLine(joinCommandTail(args));
  if (line.showSyntax) {
    for (const auto &text : syntaxText())
      std::printf("%s\n", text.c_str());
    return 0;
  }

  Dialer d;
  d.programDir = console::programDir();
  auto stored = config::readConfigFile(config::configPath(d.programDir));
  if (!stored) {
    std::printf("Configuration File ZAM.CNF Not Found\n");
    return 0;
  }
  settleConfiguration(d, std::move(*stored), line);

  auto session = console::startSession(PANEL_TOP);
  if (!session.ok) {
    std::fprintf(stderr, "zamn: %s\n", session.error.c_str());
    return 1;
  }

  console::CursorWord cursorAtStart = console::saveCursor();
  console::saveRect(PANEL_TOP, 1, PANEL_BOTTOM, 80, d.screenAtStart);
  console::hideCursor();
  drawStartupScreen(d);
  console::waitKeyOrTimeout(0);

  console::printAt(STATUS_ROW, PANEL_TOP, 13, d.config.headerColor);
  console::printAt(d.modeWord, PANEL_TOP, 74, (d.config.headerColor + 128) & 0xFF);
  showFileName(d);
  showFlags(d);
  showKeyLine(d);
  if (d.config.showTime != 0)
    console::setClock(PANEL_TOP, 56, d.config.headerColor, console::CLOCK_ON);

  loadStartDirectory(d);
  finishFrame(d);
  initialiseModem(d);
  setMode(d, "View");
  if (d.config.logCalls != 0)
    writeLogHeader(d);

  browseLoop(d);
  orderlyStop(d, cursorAtStart);
  console::endSession();
  return 0;
}

} // namespace dialer
