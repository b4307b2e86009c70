/*
 * Holds the table of the editor's fields and the stateless functions that turn keys and edited
 * texts into moves and new values. Each table row joins a screen position, a kind and a member
 * pointer into the settings record, so callers can show or edit a setting from its FieldSpec
 * alone. An ending key goes through leaveFor and stepFrom to give the next field. Edited text
 * becomes a setting through the settled functions, and storedText and shownValue lead back from
 * setting to screen.
 */
#include "configurator/field_rules.h"

#include "base/text.h"
#include "configurator/layout.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace configurator {
namespace {

using config::ConfigRecord;

// Must agree with the width of the Initialize row in RING, as both limit the same text.
constexpr std::size_t INIT_STRING_WIDTH = 25;

// Row order is the order of the input, and fieldSpec finds field n at index n - 1, so number must
// match the position. Each row sets exactly one of number16 and text; storedText relies on that to
// choose the member it reads.
constexpr std::array<FieldSpec, RING_SIZE> RING{{
    {1, "General    :", 17, COLOR_CAPTION_COL, 17, COLOR_VALUE_COL, 3, 3, FieldKind::Color, 1,
     &ConfigRecord::generalColor},
    {2, "Highlight  :", 18, COLOR_CAPTION_COL, 18, COLOR_VALUE_COL, 3, 3, FieldKind::Color, 2,
     &ConfigRecord::highlightColor},
    {3, "Edit       :", 19, COLOR_CAPTION_COL, 19, COLOR_VALUE_COL, 3, 3, FieldKind::Color, 3,
     &ConfigRecord::editColor},
    {4, "Header     :", 20, COLOR_CAPTION_COL, 20, COLOR_VALUE_COL, 3, 3, FieldKind::Color, 4,
     &ConfigRecord::headerColor},
    {5, "Bar        :", 21, COLOR_CAPTION_COL, 21, COLOR_VALUE_COL, 3, 3, FieldKind::Color, 5,
     &ConfigRecord::barColor},
    {6, "Keys       :", 22, COLOR_CAPTION_COL, 22, COLOR_VALUE_COL, 3, 3, FieldKind::Color, 6,
     &ConfigRecord::keysColor},
    {7, "Sys.Time     :", 17, OPTIONS_CAPTION_COL, 17, OPTIONS_VALUE_COL, 1, 1, FieldKind::YesNo, 0,
     &ConfigRecord::showTime},
    {8, "Log Call     :", 18, OPTIONS_CAPTION_COL, 18, OPTIONS_VALUE_COL, 1, 1, FieldKind::YesNo, 0,
     &ConfigRecord::logCalls},
    {9, "Log Type     :", 19, OPTIONS_CAPTION_COL, 19, OPTIONS_VALUE_COL, 4, LOG_TYPE_AREA_WIDTH,
     FieldKind::Cycle, 0, nullptr, &ConfigRecord::logType},
    {10, "Tone Freq.   :", 20, OPTIONS_CAPTION_COL, 20, OPTIONS_VALUE_COL, 4, 4, FieldKind::Tone, 0,
     &ConfigRecord::toneFrequency},
    {11, "Access Code  :", 21, OPTIONS_CAPTION_COL, 21, OPTIONS_VALUE_COL, 6, 6, FieldKind::Code, 0,
     nullptr, &ConfigRecord::accessCode},
    {12, "L.Dist Code  :", 22, OPTIONS_CAPTION_COL, 22, OPTIONS_VALUE_COL, 6, 6, FieldKind::Code, 0,
     nullptr, &ConfigRecord::longDistanceCode},
    {13, "Com Port   :", 17, MODEM_CAPTION_COL, 17, MODEM_VALUE_COL, 4, MODEM_AREA_WIDTH,
     FieldKind::Cycle, 0, &ConfigRecord::comPort},
    {14, "Baud Rate  :", 18, MODEM_CAPTION_COL, 18, MODEM_VALUE_COL, 4, MODEM_AREA_WIDTH,
     FieldKind::Cycle, 0, nullptr, &ConfigRecord::baudRate},
    {15, "Dial Type  :", 19, MODEM_CAPTION_COL, 19, MODEM_VALUE_COL, 5, MODEM_AREA_WIDTH,
     FieldKind::DialType, 0, nullptr, &ConfigRecord::dialCommand},
    {16, "Initialize :", 20, MODEM_CAPTION_COL, INITIALIZE_ROW, INITIALIZE_COL, 25, 25,
     FieldKind::Initialize, 0, nullptr, &ConfigRecord::initString},
}};

// Initialize's caption is on row 20, its value on the row below.
static_assert(RING[INITIALIZE_FIELD - 1].row == RING[INITIALIZE_FIELD - 1].captionRow + 1);

// A caption's last column is its start plus its length minus 1: a colour caption of 12 characters
// ends on 15 only when it starts on 4.
constexpr bool captionsEndOnTheirColons() {
  for (const FieldSpec &f : RING) {
    const int colon = f.captionCol + static_cast<int>(f.caption.size()) - 1;
    const int expected = f.captionCol == COLOR_CAPTION_COL     ? 15
                         : f.captionCol == OPTIONS_CAPTION_COL ? 39
                                                               : 64;
    if (colon != expected || f.caption.back() != ':')
      return false;
  }
  return true;
}
static_assert(captionsEndOnTheirColons());

// List order is the order in which Space steps through the values.
constexpr std::string_view LOG_TYPES[] = {"Loc.", "LDst", "Both"};
constexpr std::string_view BAUD_RATES[] = {"300", "1200", "2400", "9600"};
constexpr std::int16_t LAST_COM_PORT = 4;
constexpr std::int16_t FLAG_YES = -1;
constexpr std::int16_t MIN_TONE_FREQUENCY = 50;

// The modulo wraps the last entry to the first: "Both" is at index 2 of 3, and (2 + 1) % 3 gives
// "Loc.".
template <std::size_t N>
std::string nextInList(const std::string_view (&list)[N], std::string_view value) {
  for (std::size_t k = 0; k < N; ++k)
    if (list[k] == value)
      return std::string(list[(k + 1) % N]);
  return std::string(value);
}

} // namespace

std::span<const FieldSpec> ringFields() {
  return RING;
}

// Clamped so that the index stays inside the table: 0 gives field 1 and 40 gives field 16.
const FieldSpec &fieldSpec(int field) {
  return RING[static_cast<std::size_t>(std::clamp(field, 1, RING_SIZE) - 1)];
}

// 15 gives 16, and 16 gives 16 % 16 + 1 = 1.
int fieldAfter(int field) {
  return field % RING_SIZE + 1;
}

// Adding RING_SIZE - 2 keeps the dividend from going negative: field 1 gives 15 % 16 + 1 = 16,
// field 2 gives 16 % 16 + 1 = 1.
int fieldBefore(int field) {
  return (field + RING_SIZE - 2) % RING_SIZE + 1;
}

// endsField is built on this mapping, so a key given its own case here also starts to end toggles,
// cycles and code fields.
Leave leaveFor(KeyCode exitKey) {
  switch (exitKey) {
  case key::DOWN:
  case key::ENTER:
    return Leave::Next;
  case key::UP:
    return Leave::Previous;
  case key::F2:
    return Leave::CaptureHotKey;
  case key::ESC:
    return Leave::Finish;
  case key::HANGUP:
    return Leave::Abandon;
  default:
    return Leave::Again;
  }
}

Step stepFrom(int field, KeyCode exitKey, bool keepsInput) {
  Leave action = leaveFor(exitKey);
  // A refusing field overrides Esc and F2 as well as the arrows: Esc on a tone of 40 gives Again
  // on field 10. Only a hang-up gets through.
  if (keepsInput && action != Leave::Abandon)
    action = Leave::Again;
  switch (action) {
  case Leave::Next:
    return {action, fieldAfter(field)};
  case Leave::Previous:
    return {action, fieldBefore(field)};
  case Leave::CaptureHotKey:
    return {action, FIRST_FIELD};
  default:
    return {action, field};
  }
}

bool endsField(KeyCode k) {
  return leaveFor(k) != Leave::Again;
}

std::string numberText(int value, int width) {
  return console::fitWidth(std::to_string(value), static_cast<std::size_t>(width));
}

// A stored 1234 in a field of width 3 is shown as "123"; if that comes back unchanged the result
// is 1234, not 123. For this, shown must be the very text the edit began with, padding included.
std::int16_t settledNumber(std::int16_t stored, std::string_view shown, std::string_view edited) {
  if (edited == shown)
    return stored;
  return static_cast<std::int16_t>(console::parseInteger(edited));
}

std::string flagText(std::int16_t flag) {
  return flag == FLAG_YES ? "Y" : "N";
}

std::int16_t toggledFlag(std::int16_t flag) {
  return flag != 0 ? 0 : FLAG_YES;
}

std::string nextLogType(std::string_view logType) {
  return nextInList(LOG_TYPES, logType);
}

std::string nextBaudRate(std::string_view baudRate) {
  return nextInList(BAUD_RATES, baudRate);
}

// 4 wraps to 1, and 0 also steps to 1, so an unset port can be left with Space; a value such as 7
// stays.
std::int16_t nextComPort(std::int16_t comPort) {
  if (comPort < 0 || comPort > LAST_COM_PORT)
    return comPort;
  return static_cast<std::int16_t>(comPort % LAST_COM_PORT + 1);
}

std::string comPortText(std::int16_t comPort) {
  if (comPort < 1 || comPort > LAST_COM_PORT)
    return "Com?";
  return "Com" + std::to_string(comPort);
}

std::string toggledDialCommand(std::string_view dialCommand) {
  return dialCommand == "ATDT" ? "ATDP" : "ATDT";
}

// "Tone " carries a blank to match the length of "Pulse", so that either word fully covers the
// other.
std::string dialTypeText(std::string_view dialCommand) {
  return dialCommand == "ATDT" ? "Tone " : "Pulse";
}

// 49 keeps the input and 50 lets it go; an emptied field parses to 0 and so is held too.
bool toneKeepsInput(std::int16_t toneFrequency) {
  return toneFrequency < MIN_TONE_FREQUENCY;
}

std::string settledCode(std::string_view edited) {
  return console::trimBoth(edited);
}

InitOutcome settledInitString(std::string_view edited) {
  const std::string trimmed = console::trimBoth(edited);
  // The check ignores leading blanks, but an accepted text keeps them; only trailing ones are
  // removed.
  if (console::isBlank(edited) || trimmed.starts_with("AT"))
    return {console::trimRight(edited), false};
  std::string prefixed = "AT " + trimmed;
  // The min matters, since a bare resize would pad a short text with null characters. A trimmed
  // text of 24 characters grows to 27 and loses its last two.
  prefixed.resize(std::min(prefixed.size(), INIT_STRING_WIDTH));
  // Trimmed again because the cut can fall just behind a blank.
  return {console::trimRight(prefixed), true};
}

std::string storedText(const FieldSpec &field, const config::ConfigRecord &settings) {
  std::string text;
  switch (field.kind) {
  case FieldKind::Color:
  case FieldKind::Tone:
    text = std::to_string(settings.*field.number16);
    break;
  case FieldKind::YesNo:
    text = flagText(settings.*field.number16);
    break;
  case FieldKind::DialType:
    text = dialTypeText(settings.*field.text);
    break;
  case FieldKind::Cycle:
    // Com Port is the cycle that holds a number; the others store the very word they show.
    text = field.number16 != nullptr ? comPortText(settings.*field.number16) : settings.*field.text;
    break;
  case FieldKind::Code:
  case FieldKind::Initialize:
    text = settings.*field.text;
    break;
  }
  // Guarded because resize would lengthen a shorter text.
  if (text.size() > static_cast<std::size_t>(field.shownWidth))
    text.resize(static_cast<std::size_t>(field.shownWidth));
  return text;
}

// The padding lets a short value wipe out the rest of a longer one drawn before it.
std::string shownValue(const FieldSpec &field, const config::ConfigRecord &settings) {
  return console::fitWidth(storedText(field, settings), static_cast<std::size_t>(field.shownWidth));
}

HotKeyDigits hotKeyDigits(std::int16_t hotKey) {
  char hex[5];
  // Converted to 16 bits unsigned first: a negative value widened directly would print eight
  // digits, while -1 now gives FFFF, which fits the buffer with its terminator.
  std::snprintf(hex, sizeof hex, "%04X", static_cast<unsigned>(static_cast<std::uint16_t>(hotKey)));
  return {std::string(hex, 2), std::string(hex + 2, 2)};
}

} // namespace configurator
