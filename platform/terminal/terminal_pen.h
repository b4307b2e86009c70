#pragma once
#include <cstdint>
#include <optional>
#include <string>

// PC text attributes as terminal renditions (SGR). The 16 PC colours map to
// the terminal's 16 so the user's theme applies; a monochrome terminal gets
// reverse, bold and underline as the PC's monochrome adapter showed them.
namespace platform {

enum class ColourDepth { MONO, COLOURS_8, COLOURS_16 };

struct Pen {
  int fg = -1; // ANSI colour 0-7, -1 on a monochrome terminal
  int bg = -1;
  bool bold = false;
  bool brightFg = false; // ANSI bright foreground (90-97)
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool operator==(const Pen &) const = default;
};

// PC colour number (0-7) to ANSI colour number: PC counts blue, green, red as
// bits 0, 1, 2; ANSI as red, green, blue.
int ansiColour(int pcColour);

ColourDepth colourDepthFor(int terminfoColours);

Pen penFor(std::uint8_t attr, ColourDepth depth);

// The SGR sequence that turns `from` (unknown: nullopt) into `to`; empty when
// nothing changes. Switching a rendition off resets with 0 and sets the rest.
std::string penChange(const std::optional<Pen> &from, const Pen &to);

} // namespace platform
