#pragma once

// The editor's own three colours, copied once at start-up from generalColor,
// highlightColor and editColor: editing those settings does not recolour the
// editor in the same run.
namespace configurator {

struct EditorColors {
  int general = 7; // captions, frame, key line
  int value = 7;   // the values of the fields that do not have the input
  int input = 7;   // the value of the field that has the input
};

} // namespace configurator
