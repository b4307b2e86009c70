#include "platform/terminal/terminal_pen.h"
#include "platform/terminal/escapes.h"

namespace platform {
namespace {

constexpr std::uint8_t BLINK_BIT = 0x80;
constexpr std::uint8_t BRIGHT_BIT = 0x08;
constexpr int PC_BLUE = 1;

// The 256-colour palette above the 16 named ones: a 6x6x6 cube (16-231) and
// 24 greys (232-255), as xterm and its followers define them.
constexpr int CUBE_LEVELS[6] = {0, 95, 135, 175, 215, 255};

constexpr int paletteRgb(int index) {
  if (index >= 232) {
    int grey = 8 + 10 * (index - 232);
    return grey << 16 | grey << 8 | grey;
  }
  int cube = index - 16;
  return CUBE_LEVELS[cube / 36] << 16 | CUBE_LEVELS[cube / 6 % 6] << 8 | CUBE_LEVELS[cube % 6];
}

// Squared distance in RGB, each channel weighted by how much the eye makes of
// it (the weights of the usual "low-cost" approximation).
constexpr int distance(int a, int b) {
  int dr = (a >> 16 & 0xFF) - (b >> 16 & 0xFF);
  int dg = (a >> 8 & 0xFF) - (b >> 8 & 0xFF);
  int db = (a & 0xFF) - (b & 0xFF);
  return 2 * dr * dr + 4 * dg * dg + 3 * db * db;
}

constexpr int nearestEntry(int rgb) {
  int best = 16;
  for (int index = 17; index < 256; ++index)
    if (distance(rgb, paletteRgb(index)) < distance(rgb, paletteRgb(best)))
      best = index;
  return best;
}

constexpr std::array<int, 16> nearestEntries() {
  std::array<int, 16> entries{};
  for (std::size_t pc = 0; pc < entries.size(); ++pc)
    entries[pc] = nearestEntry(PC_PALETTE[pc]);
  return entries;
}

constexpr std::array<int, 16> PALETTE_256 = nearestEntries();

// The eight named colours as xterm and most themes show them: light ones
// (green, yellow, cyan, white) take black text, the others white.
bool lightAnsiColour(int ansi) {
  return ansi == 2 || ansi == 3 || ansi == 6 || ansi == 7;
}

// Backgrounds that read as light on a monochrome screen get reverse video.
bool lightBackground(int pcBg) {
  return pcBg == 2 || pcBg == 3 || pcBg == 6 || pcBg == 7;
}

void addForeground(escape::SgrParams &params, const Pen &pen) {
  switch (pen.form) {
  case ColourForm::ANSI:
    if (pen.brightFg)
      escape::addBrightForeground(params, pen.fg);
    else
      escape::addForeground(params, pen.fg);
    break;
  case ColourForm::INDEXED:
    escape::addForeground256(params, pen.fg);
    break;
  case ColourForm::RGB:
    escape::addForegroundRgb(params, pen.fg >> 16 & 0xFF, pen.fg >> 8 & 0xFF, pen.fg & 0xFF);
    break;
  }
}

void addBackground(escape::SgrParams &params, const Pen &pen) {
  switch (pen.form) {
  case ColourForm::ANSI:
    escape::addBackground(params, pen.bg);
    break;
  case ColourForm::INDEXED:
    escape::addBackground256(params, pen.bg);
    break;
  case ColourForm::RGB:
    escape::addBackgroundRgb(params, pen.bg >> 16 & 0xFF, pen.bg >> 8 & 0xFF, pen.bg & 0xFF);
    break;
  }
}

void addColours(escape::SgrParams &params, const Pen &from, const Pen &to) {
  bool sameForm = from.form == to.form;
  bool fgChanged = !sameForm || from.fg != to.fg || from.brightFg != to.brightFg;
  if (to.fg >= 0 && fgChanged)
    addForeground(params, to);
  if (to.bg >= 0 && (!sameForm || from.bg != to.bg))
    addBackground(params, to);
}

} // namespace

int ansiColour(int pcColour) {
  static constexpr int MAP[8] = {0, 4, 2, 6, 1, 5, 3, 7};
  return MAP[pcColour & 7];
}

int paletteEntry256(int pcColour) {
  return PALETTE_256[static_cast<std::size_t>(pcColour & 0x0F)];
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
  case ColourDepth::DIRECT:
    pen.form = ColourForm::RGB;
    pen.fg = PC_PALETTE[static_cast<std::size_t>(fg)];
    pen.bg = PC_PALETTE[static_cast<std::size_t>(bg)];
    break;
  case ColourDepth::COLOURS_256:
    pen.form = ColourForm::INDEXED;
    pen.fg = paletteEntry256(fg);
    pen.bg = paletteEntry256(bg);
    break;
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
    // Reduced to the same colour as the background (the bar's bright white
    // on light grey), the text would vanish: black or white, whichever
    // stands out.
    if (pen.fg == pen.bg) {
      bool light = lightAnsiColour(pen.bg);
      pen.fg = light ? 0 : 7;
      pen.bold = !light && bright;
    }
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
