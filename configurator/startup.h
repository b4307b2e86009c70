#pragma once
#include "config_record/config_record.h"
#include "console/screen_output.h"

#include <optional>
#include <string>

// The configuration program's run: start-up, the editor, and the save at exit.
namespace configurator {

// Display types whose new configuration takes the colour set: EGA and VGA in
// colour, MCGA colour.
bool takesColorSet(int videoAdapterType);

// The cursor shape of the field being edited: lines 6-7 in the colour text
// modes 0-3, lines 12-13 otherwise.
console::CursorShape editingCursorShape(int videoMode);

// The cursor to put back at exit: as it was, but visible (a start line above
// 13 becomes 0).
console::CursorWord cursorToRestore(console::CursorWord atStart);

// The record read from ZAM.CNF (a short file already completed from the
// defaults), or the new record for the display when there was none.
config::ConfigRecord loadSettings(const std::optional<config::ConfigRecord> &stored,
                                  int videoAdapterType);

// The whole run with the files in programDir; a ZAM.CNF that is there but
// cannot be read ends it at once, before the terminal is touched. Returns the
// exit status: 0, 1 when the terminal cannot be used or ZAM.CNF cannot be
// read or written (one line on
// standard error says why), 128 + SIGHUP after a hang-up.
int runConfigurator(const std::string &programDir);

} // namespace configurator
