#pragma once
#include "config_record/config_record.h"
#include "configurator/editor_colors.h"

// The editor over the ring of sixteen fields: it reads the keys, edits the
// settings in place and returns when the user leaves with Esc or the
// terminal goes away.
namespace configurator {

enum class EditorEnd {
  Finished, // Esc: the settings are to be saved
  HungUp,   // the terminal went away: nothing is to be saved
};

// Starts at field 1 with the exit key 0; every change goes into `settings`
// at once.
EditorEnd runEditor(config::ConfigRecord &settings, const EditorColors &colors);

} // namespace configurator
