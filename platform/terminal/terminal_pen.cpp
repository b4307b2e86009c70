#include "platform/terminal/terminal_pen.h"
#include "platform/terminal/escapes.h"

namespace platform {
namespace {

constexpr std::uint8_t BLINK_BIT = 0x80;
constexpr std::uint8_t BRIGHT_BIT = 0x08;
constexpr int PC_BLUE = 1;

// Backgrounds that read as light on a monochrome screen get reverse video.
bool lightBackground(int pcBg) {
  return pcBg == 2 || pcBg == 3 || pcBg == 6 || pcBg == 7;
}

void addColours(escape::SgrParams &params, const Pen &from, const Pen &to) {
  bool fgChanged = from.fg != to.fg || from.brightFg != to.brightFg;
  if (to.fg >= 0 && fgChanged) {
    if (to.brightFg)
      escape::addBrightForeground(params, to.fg);
    else
      escape::addForeground(params, to.fg);
  }
  if (to.bg >= 0 && from.bg != to.bg)
    escape::addBackground(params, to.bg);
}

} // namespace

int ansiColour(int pcColour) {
  static constexpr int MAP[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return MAP[pcColour & 7];
}

ColourDepth colourDepthFor(int terminfoColours) {
  if (terminfoColours >= 16)
    return ColourDepth::COLOURS_16;
  if (terminfoColours >= 8)
    return ColourDepth::COLOURS_8;
  return ColourDepth::MONO;
}

Pen penFor(std::uint8_t attr, ColourDepth depth) {
  int fg = attr & 0x0F;
  int bg = (attr >> 4) & 0x07;
  Pen pen;
  pen.blink = (attr & BLINK_BIT) != 0;
  bool bright = (attr & BRIGHT_BIT) != 0;
  switch (depth) {
  case ColourDepth::COLOURS_16:
    pen.fg = ansiColour(fg);
    pen.brightFg = bright;
    pen.bg = ansiColour(bg);
    break;
  case ColourDepth::COLOURS_8:
    // Eight colours: the bright half is the bold half, as on the Linux console.
    pen.fg = ansiColour(fg);
    pen.bold = bright;
    pen.bg = ansiColour(bg);
    break;
  case ColourDepth::MONO:
    pen.reverse = lightBackground(bg);
    pen.bold = bright;
    pen.underline = !pen.reverse && (fg & 7) == PC_BLUE;
    break;
  }
  return pen;
}

std::string penChange(const std::optional<Pen> &from, const Pen &to) {
  if (from && *from == to)
    return {};
  bool reset = !from || (from->bold && !to.bold) || (from->underline && !to.underline) ||
               (from->reverse && !to.reverse) || (from->blink && !to.blink);
  // After a reset everything is off and no colour is set.
  Pen base = reset ? Pen{} : *from;
  escape::SgrParams params;
  if (reset)
    escape::addReset(params);
  if (to.bold && !base.bold)
    escape::addBold(params);
  if (to.underline && !base.underline)
    escape::addUnderline(params);
  if (to.blink && !base.blink)
    escape::addBlink(params);
  if (to.reverse && !base.reverse)
    escape::addReverse(params);
  addColours(params, base, to);
  return escape::sgr(params);
}

} // namespace platform
