/*
 * Carries one run of the configuration program from reading the settings file to the exit status.
 * A file that cannot be read ends the run before the terminal session opens. After that the cursor
 * and the panel rows are saved, the screen is drawn from the settings, and the record given to
 * runEditor is the one written when the editor finishes. The terminal is put back before a failed
 * write is reported, so the message lands on the user's own screen.
 */
#include "configurator/startup.h"

#include "base/file_helpers.h"
#include "configurator/cursor.h"
#include "configurator/editor_colors.h"
#include "configurator/field_editor.h"
#include "configurator/field_rules.h"
#include "configurator/layout.h"
#include "configurator/static_screen.h"
#include "console/keyboard.h"
#include "console/screen_save.h"
#include "console/session.h"
#include "console/timing.h"

#include <array>
#include <csignal>
#include <cstdio>
#include <cstring>

namespace configurator {
namespace {

constexpr int HIGHEST_VISIBLE_START_LINE = 13;
constexpr int LAST_COLOR_TEXT_MODE = 3;
constexpr console::CursorShape COLOR_EDITING_SHAPE{6, 7};
constexpr console::CursorShape MONO_EDITING_SHAPE{12, 13};

std::string writeFailure(int error) {
  std::string line = "zamc: cannot write ";
  line += config::CONFIG_FILE_NAME;
  // Zero means no reason is known; strerror(0) would end the line with a text that speaks of
  // success.
  if (error != 0) {
    line += ": ";
    line += std::strerror(error);
  }
  return line;
}

} // namespace

bool takesColorSet(int videoAdapterType) {
  switch (videoAdapterType) {
  case 5:
  case 7:
  case 9:
  case 10:
    return true;
  default:
    return false;
  }
}

console::CursorShape editingCursorShape(int videoMode) {
  return videoMode >= 0 && videoMode <= LAST_COLOR_TEXT_MODE ? COLOR_EDITING_SHAPE
                                                             : MONO_EDITING_SHAPE;
}

// The start line is the high byte. For 0x2607 it is 0x26, or 38, which is above 13, so the high
// byte is cleared and 0x0007 goes back; 0x0607 is returned unchanged.
console::CursorWord cursorToRestore(console::CursorWord atStart) {
  const auto startLine = static_cast<int>(atStart >> 8 & 0xFF);
  if (startLine <= HIGHEST_VISIBLE_START_LINE)
    return atStart;
  return atStart & ~static_cast<console::CursorWord>(0xFF00);
}

config::ConfigRecord loadSettings(const std::optional<config::ConfigRecord> &stored,
                                  int videoAdapterType) {
  if (stored)
    return *stored;
  return config::newConfigRecord(takesColorSet(videoAdapterType));
}

int runConfigurator(const std::string &programDir) {
  // A file that is there but cannot be read is said at once: editing the
  // defaults over it would only fail at the end, with every edit lost.
  const std::string path = config::configPath(programDir);
  config::ConfigFileRead stored = config::readConfigFileChecked(path);
  // A missing file is no failure: it passes here without a record, and loadSettings then makes a
  // new one for the display.
  if (!stored.record && !stored.missing) {
    std::fprintf(stderr, "zamc: cannot read %s: %s\n", path.c_str(), stored.reason.c_str());
    return 1;
  }

  auto session = console::startSession(PANEL_TOP);
  if (!session.ok) {
    std::fprintf(stderr, "zamc: %s\n", session.error.c_str());
    return 1;
  }

  const int adapter = console::detectVideo();
  const console::CursorShape editShape = editingCursorShape(console::getVideoInfo().mode);
  // Must be read before showCursor sets the editing shape, or that shape would be what comes back
  // at exit.
  const console::CursorWord cursorAtExit = cursorToRestore(console::saveCursor());
  config::ConfigRecord settings = loadSettings(stored.record, adapter);
  // A character a field cannot hold is refused with the dialer's beep.
  console::setErrorBeepFrequency(settings.toneFrequency);

  console::PanelSave screenAtStart{PANEL_TOP, PANEL_BOTTOM};
  console::savePanel(screenAtStart);
  drawStaticScreen(settings);
  const FieldSpec &first = fieldSpec(FIRST_FIELD);
  showCursor(first.row, first.col, editShape);
  showValues(settings);
  const EditorColors colors{settings.generalColor, settings.highlightColor, settings.editColor};

  const EditorEnd end = runEditor(settings, colors);
  bool written = true;
  int writeError = 0;
  if (end == EditorEnd::Finished) {
    written = config::writeConfigFile(path, settings);
    // Taken straight after the write, since a later failing call could replace the error before it
    // is reported.
    writeError = console::lastError();
  }

  console::restoreCursor(cursorAtExit);
  console::restorePanel(screenAtStart);
  console::endSession();
  // A hang-up skips the write above, so the edits of that run are not stored. SIGHUP is 1 on
  // Linux, which makes the status 129.
  if (end == EditorEnd::HungUp)
    return 128 + SIGHUP;
  if (!written) {
    std::fprintf(stderr, "%s\n", writeFailure(writeError).c_str());
    return 1;
  }
  return 0;
}

} // namespace configurator
