// The chooser's miniature of the pop-up window, drawn in the configured colours.
#include "configurator/color_chooser.h"

#include "console/screen_output.h"

#include <array>
#include <string>
#include <string_view>

namespace configurator {
namespace {

constexpr int PREVIEW_TOP = 16;
constexpr int PREVIEW_LEFT = 44;

constexpr int EDIT_SAMPLE_ROW = 23;
constexpr int EDIT_SAMPLE_COL = 57;
constexpr std::string_view EDIT_SAMPLE = "Edit Text";

// Rows 16 to 22 of the window, CP437, 35 characters each.
const std::array<std::string, 7> &previewRows() {
  static const std::array<std::string, 7> rows{
      std::string(" ZAMr \xB3 Dir:c:\\zam       \xB3\xFAl\xB3 View "),
      "\xDA" + std::string(33, '\xC4') + "\xBF",
      std::string("\xB3 AC Acme                351-4523 \xB3"),
      std::string("\xB3\xAFVX Veltrix   Support   555-0199\xAE\xB3"),
      std::string("\xB3 MC Microsoft Tech      235-2510 \xB3"),
      "\xC0" + std::string(33, '\xC4') + "\xD9",
      std::string(" F1:Hlp F2:Dir F3:Ini F4:Txt F5:Ca "),
  };
  return rows;
}

// One rectangle of the preview and the chooser slot whose colour it takes.
struct PreviewArea {
  int slot;
  int top, left, bottom, right;
};

// Painted in this order: the window body first, so that the areas inside it
// keep their own colours.
constexpr std::array<PreviewArea, 11> PREVIEW_AREAS{{
    {1, 17, 44, 22, 78}, // window body
    {2, 19, 45, 19, 45}, // current-row markers
    {2, 19, 77, 19, 77},
    {3, 23, 57, 23, 65}, // the sample input field
    {4, 16, 44, 16, 78}, // title row
    {5, 19, 46, 19, 76}, // the current row between the markers
    {6, 22, 45, 22, 46}, // the key names of the window's key line
    {6, 22, 52, 22, 53},
    {6, 22, 59, 22, 60},
    {6, 22, 66, 22, 67},
    {6, 22, 73, 22, 74},
}};

int settingColor(const config::ConfigRecord &settings, int slot) {
  switch (slot) {
  case 1:
    return settings.generalColor;
  case 2:
    return settings.highlightColor;
  case 3:
    return settings.editColor;
  case 4:
    return settings.headerColor;
  case 5:
    return settings.barColor;
  default:
    return settings.keysColor;
  }
}

void paintArea(const PreviewArea &area, const config::ConfigRecord &settings, int slot,
               int candidate) {
  int attr = area.slot == slot ? candidate : settingColor(settings, area.slot);
  console::paintAttr(area.top, area.left, area.bottom, area.right, attr);
}

} // namespace

void drawPreview(const config::ConfigRecord &settings, const EditorColors &colors, int slot,
                 int candidate) {
  if (slot == NO_CANDIDATE) {
    int row = PREVIEW_TOP;
    for (const std::string &text : previewRows())
      console::printAt(text, row++, PREVIEW_LEFT, colors.general);
    console::printAt(EDIT_SAMPLE, EDIT_SAMPLE_ROW, EDIT_SAMPLE_COL, colors.general);
  }
  for (const PreviewArea &area : PREVIEW_AREAS)
    paintArea(area, settings, slot, candidate);
}

} // namespace configurator
