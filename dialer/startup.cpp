#include "dialer/startup.h"

#include "base/file_helpers.h"
#include "base/shown_safely.h"
#include "base/text.h"
#include "console/clock.h"
#include "console/keyboard.h"
#include "console/screen_output.h"
#include "console/screen_save.h"
#include "console/session.h"
#include "console/timing.h"
#include "dialer/browse_loop.h"
#include "dialer/call_log.h"
#include "dialer/command_line.h"
#include "dialer/dialing.h"
#include "dialer/dialer_state.h"
#include "dialer/window.h"
#include "dialer/modem.h"
#include "dialer/save_prompt.h"
#include "dialer/screen.h"
#include "directory/home_country.h"

#include <csignal>
#include <cstdio>
#include <string>
#include <string_view>

namespace dialer {
namespace {

constexpr const char *TITLE = "   ZAMn   \xB3 vr.1.14 \xB3 ";
constexpr const char *STATUS_TEXT =
    "Dir :                                    \xB3             \xB3  \xB3         ";
constexpr std::string_view PRESS_ANY_KEY = "Press Any Key ...";

// Bright white on black, also under /B.
constexpr int TITLE_NAME_ATTR = 15;
constexpr int BLINK = 128;

void settleConfiguration(Dialer &d, config::ConfigRecord config, const CommandLine &line) {
  // NO_COLOR asks for what /B gives: the bar in reverse, highlights bold.
  if (line.monoColors || console::coloursRefused())
    config::applyColorSet(config, config::MONO_SET);
  if (line.clockToggle)
    config.showTime = config.showTime != 0 ? 0 : -1;
  d.config = std::move(config);
  // Input fields refuse a character with the same beep as the dialer's own.
  console::setErrorBeepFrequency(d.config.toneFrequency);
  d.monoColors = line.monoColors;
  d.clockToggle = line.clockToggle;
  d.baud = console::parseInteger(d.config.baudRate);
  d.directoryName = settleDirectoryName(line, d.config.directoryFile);
  d.directoryPath = directoryFolder(line, d.programDir) + d.directoryName;
  d.logPath = d.programDir + "ZAM.LOG";
}

std::string centred(const std::string &text, std::size_t width) {
  // 13 characters in a width of 20 get (20 - 13) / 2 = 3 blanks before them and 4 after. The min
  // keeps the unsigned subtraction from wrapping when the text is wider than the line; such a text
  // starts at the left and is cut by the resize.
  std::string line((width - std::min(width, text.size())) / 2, ' ');
  line += text;
  line.resize(width, ' ');
  return line;
}

void drawStartupScreen(Dialer &d) {
  std::string title = TITLE;
  title.resize(SCREEN_WIDTH, ' ');
  console::printAt(title, STATUS_ROW, FIRST_COL, d.config.headerColor);
  // Recolours the name within the title just printed, so it has to come after it.
  console::paintAttr(STATUS_ROW, TITLE_NAME_FIRST_COL, STATUS_ROW, TITLE_NAME_LAST_COL,
                     TITLE_NAME_ATTR);

  const int frame = d.config.generalColor;
  const std::string rule(FRAME_INNER_WIDTH, '\xC4');
  console::printAt("\xDA" + rule + "\xBF", FRAME_TOP_ROW, FIRST_COL, frame);
  for (int row = WINDOW_TOP; row <= WINDOW_BOTTOM; ++row)
    console::printAt("\xB3" + std::string(FRAME_INNER_WIDTH, ' ') + "\xB3", row, FIRST_COL, frame);
  console::printAt("\xC0" + rule + "\xD9", FRAME_BOTTOM_ROW, FIRST_COL, frame);

  console::printAt(centred("ZAMn  vr.1.14", WINDOW_WIDTH), STARTUP_NAME_ROW, WINDOW_COL,
                   d.config.highlightColor);
  console::printAt(centred("Telephone directory dialer for Hayes-compatible modems", WINDOW_WIDTH),
                   STARTUP_PURPOSE_ROW, WINDOW_COL, frame);
  console::printAt(centred("Browse, search, edit and dial your phone books", WINDOW_WIDTH),
                   STARTUP_SUMMARY_ROW, WINDOW_COL, frame);

  std::string keyLine(PRESS_KEY_COL - FIRST_COL, ' ');
  keyLine += PRESS_ANY_KEY;
  keyLine.resize(SCREEN_WIDTH, ' ');
  console::printAt(keyLine, KEY_LINE_ROW, FIRST_COL, frame);
  // The last column is inclusive, hence the -1: 17 characters starting at column c end at c + 16.
  const int pressKeyEnd = PRESS_KEY_COL + static_cast<int>(PRESS_ANY_KEY.size()) - 1;
  console::paintAttr(KEY_LINE_ROW, PRESS_KEY_COL, KEY_LINE_ROW, pressKeyEnd,
                     d.config.highlightColor);
}

void loadStartDirectory(Dialer &d) {
  // Set when loading had to cut something off the file, so that the first save keeps the original
  // beside it.
  d.backupBeforeSave = false;
  if (console::regularFileExists(d.directoryPath))
    d.backupBeforeSave = loadDirectory(d.dir, d.directoryPath).cut;
  else
    useSampleEntry(d.dir);
  // The highlight starts on the first record, and neither a fresh load nor the sample entry counts
  // as a change to be saved.
  d.dir.currentSlot = firstRecordSlot();
  d.dir.modified = false;
}

void finishFrame(Dialer &d) {
  console::printAt(std::string(FRAME_PLAIN_WIDTH, '\xC4'), FRAME_TOP_ROW, FRAME_PLAIN_COL,
                   d.config.generalColor);
  console::printAt("\xAF", CURRENT_ROW, BAR_MARK_LEFT_COL, d.config.highlightColor);
  console::printAt("\xAE", CURRENT_ROW, BAR_MARK_RIGHT_COL, d.config.highlightColor);
  // Draws over the title text inside the frame, so the records must be loaded by now.
  d.dir.windowNext = drawWindow(d, topWindowFirst());
}

// Changes are settled first, while the screen can still show the save question. The clock is
// switched off before the saved screen comes back, and the screen is restored last because the
// earlier steps may still draw.
void orderlyStop(Dialer &d, console::CursorWord cursorAtStart) {
  settleChangesAtStop(d);
  resetModem(d);
  if (console::clockRunning())
    console::setClock(STATUS_ROW, CLOCK_COL, d.config.headerColor, console::CLOCK_OFF);
  console::restoreCursor(cursorAtStart);
  console::restorePanel(d.screenAtStart);
}

// The terminal has gone (or a signal came while changes were unsaved): the
// stop without the save question, then the end by that signal, or else the
// status a hang-up signal gives.
int endAfterHangUp() {
  console::endSession();
  // While the check reports unsaved work, a signal comes as a hang-up instead of ending the
  // program, so it is removed before the held signal is let through. If no signal was held, the
  // call returns and the status is 128 + 1 = 129.
  console::setUnsavedWorkCheck(nullptr);
  console::endByHeldSignal();
  return 128 + SIGHUP;
}

int stopAfterHangUp(Dialer &d, console::CursorWord cursorAtStart) {
  orderlyStop(d, cursorAtStart);
  return endAfterHangUp();
}

// Unregistered again on every way out, since the check reads the dialer.
struct UnsavedWorkCheck {
  explicit UnsavedWorkCheck(const Dialer &d) {
    // Holds a reference to the dialer, so this object must not outlive it.
    console::setUnsavedWorkCheck([&d] { return hasUnsavedWork(d); });
  }
  // The destructor of a copy would remove the check while the original still needs it.
  UnsavedWorkCheck(const UnsavedWorkCheck &) = delete;
  UnsavedWorkCheck &operator=(const UnsavedWorkCheck &) = delete;
  ~UnsavedWorkCheck() { console::setUnsavedWorkCheck(nullptr); }
};

// A tel: link first: taken off the arguments, the rest read as usual.
TelLink takeTelLink(std::vector<std::string> &args) {
  TelLink tel;
  if (!args.empty())
    tel = parseTelLink(args.front());
  if (tel.given)
    args.erase(args.begin());
  return tel;
}

// The dial command a tel: link makes as Enter sends it (without its CR).
std::size_t dialCommandLength(const Dialer &d, const std::string &number) {
  std::size_t access =
      console::isBlank(d.config.accessCode) ? 0 : console::trimBoth(d.config.accessCode).size();
  return d.config.dialCommand.size() + access +
         stripLongDistance(number, d.config.longDistanceCode).size();
}

// A link is outside input: it is named with its controls shown, not obeyed.
void refuseLink(const std::string &link, const std::string &why) {
  std::fprintf(stderr, "zamn: %s: %s\n", why.c_str(), console::shownSafely(link).c_str());
}

} // namespace

int runDialer(const std::vector<std::string> &arguments) {
  std::vector<std::string> args = arguments;
  TelLink tel = takeTelLink(args);
  if (tel.given && !tel.valid) {
    refuseLink(arguments.front(), "not a number to dial");
    for (const auto &text : syntaxText())
      std::fprintf(stderr, "%s\n", text.c_str());
    return 2;
  }
  CommandLine line = parseCommandLine(args);
  if (line.showUsage || line.showVersion) {
    std::fputs((line.showUsage ? usageText() : versionText(directory::homeCountry())).c_str(),
               stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  if (line.showSyntax) {
    for (const auto &text : syntaxText())
      std::printf("%s\n", text.c_str());
    return 0;
  }

  // Before the session: a bad data directory leaves the terminal untouched.
  const console::DataDirectory &home = console::dataDirectory();
  if (!home.ok) {
    std::fprintf(stderr, "zamn: %s\n", home.error.c_str());
    return 1;
  }
  Dialer d;
  d.programDir = home.path;
  std::string configPath = config::configPath(d.programDir);
  config::ConfigFileRead stored = config::readConfigFileChecked(configPath);
  if (!stored.record && stored.missing) {
    std::printf("Configuration File ZAM.CNF Not Found\n");
    return 0;
  }
  if (!stored.record) {
    std::fprintf(stderr, "zamn: cannot read %s: %s\n", configPath.c_str(), stored.reason.c_str());
    return 1;
  }
  settleConfiguration(d, std::move(*stored.record), line);
  if (tel.given && dialCommandLength(d, tel.number) > COMMAND_LINE_LIMIT) {
    refuseLink(arguments.front(), "too long to dial (the dial command would be " +
                                      std::to_string(dialCommandLength(d, tel.number)) +
                                      " characters, a modem takes " +
                                      std::to_string(COMMAND_LINE_LIMIT) + ")");
    return 2;
  }
  d.homeCountry = directory::homeCountry();

  UnsavedWorkCheck unsavedWorkCheck(d);
  auto session = console::startSession(PANEL_TOP);
  if (!session.ok) {
    std::fprintf(stderr, "zamn: %s\n", session.error.c_str());
    return 1;
  }

  console::CursorWord cursorAtStart = console::saveCursor();
  console::savePanel(d.screenAtStart);
  console::hideCursor();
  drawStartupScreen(d);
  // A link to dial goes on at once; otherwise the title waits for a key,
  // which does nothing else. Keys typed after it act in the browse window.
  if (!tel.given) {
    console::waitKeyOrTimeout(0);
    console::dropWaitingKey();
  }
  if (console::terminalHungUp())
    return stopAfterHangUp(d, cursorAtStart);

  console::printAt(STATUS_TEXT, STATUS_ROW, STATUS_TEXT_COL, d.config.headerColor);
  console::printAt(d.modeWord, STATUS_ROW, MODE_COL, (d.config.headerColor + BLINK) & 0xFF);
  showFileName(d);
  showFlags(d);
  showKeyLine(d);
  if (d.config.showTime != 0)
    console::setClock(STATUS_ROW, CLOCK_COL, d.config.headerColor, console::CLOCK_ON);

  loadStartDirectory(d);
  finishFrame(d);
  initialiseModem(d);
  setMode(d, "View");
  if (d.config.logCalls != 0)
    writeLogHeader(d);
  if (tel.given)
    dialGivenNumber(d, tel.number);

  browseLoop(d);
  if (console::terminalHungUp())
    return stopAfterHangUp(d, cursorAtStart);
  orderlyStop(d, cursorAtStart);
  // A hang-up or a held signal at the save question: the changes are kept,
  // and the program ends the way a hang-up does.
  if (console::terminalHungUp())
    return endAfterHangUp();
  console::endSession();
  return 0;
}

} // namespace dialer
