/*
 * Builds terminal control sequences as strings and sends nothing itself. Sequence parameters are
 * written in decimal as given, so keeping them in range is the caller's part. Renditions take two
 * steps: the add functions append to a list, and sgr joins that list into one sequence. Call order
 * counts, because a reset undoes the renditions listed before it.
 */
#include "platform/terminal/escapes.h"

namespace platform::escape {
namespace {

// CSI n final, with a count of 1 left to the terminal's default.
std::string csiCount(int n, char final) {
  // Gives ESC [ A for 1 and ESC [ 12 A for 12. A 0 is written out, and terminals take it as 1 for
  // cursor moves, so no movement means sending nothing.
  if (n == 1)
    return std::string("\x1b[") + final;
  return "\x1b[" + std::to_string(n) + final;
}

} // namespace

std::string cursorTo(int line, int column) {
  return "\x1b[" + std::to_string(line) + ';' + std::to_string(column) + 'H';
}

std::string cursorToLineStart(int line) {
  return "\x1b[" + std::to_string(line) + 'H';
}

std::string cursorUp(int n) {
  return csiCount(n, 'A');
}

std::string cursorDown(int n) {
  return csiCount(n, 'B');
}

std::string cursorRight(int n) {
  return csiCount(n, 'C');
}

std::string cursorLeft(int n) {
  return csiCount(n, 'D');
}

std::string lineFeeds(int n) {
  // A negative count would convert to a huge size, so it yields an empty string.
  return std::string(static_cast<std::size_t>(n > 0 ? n : 0), '\n');
}

std::string eraseChars(int n) {
  return csiCount(n, 'X');
}

std::string scrollRegion(int top, int bottom) {
  return "\x1b[" + std::to_string(top) + ';' + std::to_string(bottom) + 'r';
}

std::string scrollUp(int n) {
  return csiCount(n, 'S');
}

std::string scrollDown(int n) {
  return csiCount(n, 'T');
}

std::string sgr(const SgrParams &params) {
  std::string out = "\x1b[";
  for (std::size_t k = 0; k < params.size(); ++k) {
    // Separators go between parameters only: {0, 1, 31} becomes ESC [ 0;1;31 m. An empty list
    // gives ESC [ m, which is a reset.
    if (k > 0)
      out += ';';
    out += std::to_string(params[k]);
  }
  out += 'm';
  return out;
}

void addReset(SgrParams &params) {
  params.push_back(0);
}

void addBold(SgrParams &params) {
  params.push_back(1);
}

void addUnderline(SgrParams &params) {
  params.push_back(4);
}

void addBlink(SgrParams &params) {
  params.push_back(5);
}

void addReverse(SgrParams &params) {
  params.push_back(7);
}

void addForeground(SgrParams &params, int ansiColour) {
  // Takes 0 to 7; 8 would give 38, which starts an extended colour.
  params.push_back(30 + ansiColour);
}

void addBrightForeground(SgrParams &params, int ansiColour) {
  params.push_back(90 + ansiColour);
}

void addBackground(SgrParams &params, int ansiColour) {
  params.push_back(40 + ansiColour);
}

void addForeground256(SgrParams &params, int index) {
  params.insert(params.end(), {38, 5, index});
}

void addBackground256(SgrParams &params, int index) {
  params.insert(params.end(), {48, 5, index});
}

void addForegroundRgb(SgrParams &params, int red, int green, int blue) {
  // The 2 announces three components, each 0 to 255, so all five numbers must stay adjacent.
  params.insert(params.end(), {38, 2, red, green, blue});
}

void addBackgroundRgb(SgrParams &params, int red, int green, int blue) {
  params.insert(params.end(), {48, 2, red, green, blue});
}

std::string cursorShape(int shape) {
  // The space belongs to the sequence; without it the final q is another command.
  return "\x1b[" + std::to_string(shape) + " q";
}

std::string kittyKeysPush(int flags) {
  return "\x1b[>" + std::to_string(flags) + 'u';
}

std::string linuxBellPitch(int hertz) {
  return "\x1b[10;" + std::to_string(hertz) + ']';
}

std::string linuxBellLength(long long milliseconds) {
  return "\x1b[11;" + std::to_string(milliseconds) + ']';
}

} // namespace platform::escape
