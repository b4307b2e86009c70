#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// PC text attributes as terminal renditions (SGR). Where the terminal shows
// 24-bit or 256 colours the PC's own palette is drawn, so every attribute
// reads as it did on a PC; otherwise the 16 PC colours map to the terminal's
// 16 and the user's theme applies. A monochrome terminal gets reverse, bold
// and underline as the PC's monochrome adapter showed them.
namespace platform {

// How colours are written. COLOURS_16 and COLOURS_8 use the terminal's own
// named colours (bright foregrounds as 90-97, or as bold on eight colours).
enum class ColourDepth { MONO, COLOURS_8, COLOURS_16, COLOURS_256, DIRECT };

// The form a pen's colour numbers take.
enum class ColourForm {
  ANSI,    // 0-7, the terminal's named colours
  INDEXED, // 0-255, an entry of the 256-colour palette
  RGB,     // 0xRRGGBB
};

struct Pen {
  ColourForm form = ColourForm::ANSI;
  int fg = -1; // in `form`; -1 on a monochrome terminal
  int bg = -1;
  bool bold = false;
  bool brightFg = false; // ANSI bright foreground (90-97)
  bool underline = false;
  bool reverse = false;
  bool blink = false;
  bool operator==(const Pen &) const = default;
};

// The PC's 16 text colours (the VGA palette) as 0xRRGGBB.
inline constexpr std::array<int, 16> PC_PALETTE = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// PC colour number (0-7) to ANSI colour number: PC counts blue, green, red as
// bits 0, 1, 2; ANSI as red, green, blue.
int ansiColour(int pcColour);

// The 256-colour palette entry (from the colour cube or the grey ramp, never
// the 16 the user's theme may have changed) nearest to PC colour 0-15.
int paletteEntry256(int pcColour);

// The depth that uses the terminal's own 16 colours, from terminfo's count.
ColourDepth colourDepthFor(int terminfoColours);

Pen penFor(std::uint8_t attr, ColourDepth depth);

// The SGR sequence that turns `from` (unknown: nullopt) into `to`; empty when
// nothing changes. Switching a rendition off resets with 0 and sets the rest.
std::string penChange(const std::optional<Pen> &from, const Pen &to);

} // namespace platform
