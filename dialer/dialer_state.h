#pragma once
#include "config_record/config_record.h"
#include "console/line_editor.h"
#include "console/screen_save.h"
#include "dialer/block_state.h"
#include "dialer/layout.h"
#include "dialer/listen_state.h"
#include "dialer/window.h"
#include "directory/phone_number.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace dialer {

// Everything the dialer settles at start and its modes share while it runs.
struct Dialer {
  config::ConfigRecord config; // colours already replaced under /B; F5 and F6 change it here only
  std::string programDir;
  std::string directoryName;
  std::string directoryPath;
  std::string logPath;
  bool monoColors = false;
  bool clockToggle = false;
  int baud = 0;
  // The numbering plan numbers are read in (ZAM_COUNTRY or the locale);
  // none: numbers are dialled and matched as written.
  directory::HomeCountry homeCountry;
  // The appearance of the port's device (dialer/modem_port.h) the modem
  // was last prepared on; 0: never.
  std::uint64_t preparedAppearance = 0;

  DirectoryBuffer dir;
  // F7's line while the line editor has it: what is typed there is unsaved
  // work before it is stored in `dir`.
  std::optional<console::OpenField> openRecordLine;
  // The load had to cut something off the file: its first save keeps the
  // file as it is on disk under the ".BAK" name first.
  bool backupBeforeSave = false;
  std::string modeWord = "Load";
  bool windowDrawn = false;
  CallListener listener;
  Blocking blocking;
  StatusNotice notice;

  // What lies under the panel: at start (put back at exit), before a key's
  // mode and before a dial.
  console::PanelSave screenAtStart{PANEL_TOP, PANEL_BOTTOM};
  console::PanelSave screenBeforeKey{PANEL_TOP, PANEL_BOTTOM};
  console::PanelSave screenBeforeDial{PANEL_TOP, PANEL_BOTTOM};
};

} // namespace dialer
