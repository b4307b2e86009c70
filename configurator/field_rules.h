#pragma once
#include "config_record/config_record.h"
#include "console/keyboard.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

// The sixteen fields of the editor as data, and the rules that decide what a
// key does to a value and where the input goes next. Nothing here draws or
// reads a key.
namespace configurator {

using console::KeyCode;
namespace key = console::key;

enum class FieldKind {
  Color,      // a colour number, drawn in the colour it denotes
  YesNo,      // a flag, Space toggles it
  Cycle,      // Space steps through a list of values
  DialType,   // Space switches tone and pulse dialling
  Tone,       // the beep's frequency, at least 50
  Code,       // a dialling code, stored without surrounding blanks
  Initialize, // the modem's initialisation command, blank or "AT..."
};

struct FieldSpec {
  int number;               // 1-16, the place in the ring
  std::string_view caption; // with its colon
  int captionRow, captionCol;
  int row, col;   // the value's first character
  int width;      // characters edited
  int shownWidth; // characters the value occupies on the screen
  FieldKind kind;
  int slot; // colour fields: the chooser's slot 1-6; else 0
  std::int16_t config::ConfigRecord::*number16 = nullptr;
  std::string config::ConfigRecord::*text = nullptr;
};

inline constexpr int RING_SIZE = 16;
inline constexpr int FIRST_FIELD = 1;

// Field numbers the rules name.
inline constexpr int GENERAL_FIELD = 1;
inline constexpr int KEYS_FIELD = 6;
inline constexpr int SYS_TIME_FIELD = 7;
inline constexpr int LOG_CALL_FIELD = 8;
inline constexpr int LOG_TYPE_FIELD = 9;
inline constexpr int TONE_FIELD = 10;
inline constexpr int ACCESS_CODE_FIELD = 11;
inline constexpr int LONG_DISTANCE_FIELD = 12;
inline constexpr int COM_PORT_FIELD = 13;
inline constexpr int BAUD_RATE_FIELD = 14;
inline constexpr int DIAL_TYPE_FIELD = 15;
inline constexpr int INITIALIZE_FIELD = 16;

// The ring in its order; field n is ringFields()[n - 1].
std::span<const FieldSpec> ringFields();
const FieldSpec &fieldSpec(int field);

int fieldAfter(int field);
int fieldBefore(int field);

// ---- Moving ----

// What the key that ended a field asks for.
enum class Leave {
  Next,          // Down, Enter
  Previous,      // Up
  CaptureHotKey, // F2, then field 1
  Finish,        // Esc: the editor ends and the settings are saved
  Again,         // any other key: the same field once more
  Abandon,       // the terminal went away: end at once, saving nothing
};
Leave leaveFor(KeyCode exitKey);

struct Step {
  Leave action;
  int field; // where the input goes (the same field for Finish and Abandon)
};

// The field left with exitKey; keepsInput when the field refuses to be left
// (a tone below 50, an initialisation text that was just given "AT ").
Step stepFrom(int field, KeyCode exitKey, bool keepsInput = false);

// The keys that end a toggle, a cycle or a code field: Enter, Down, Up, Esc,
// F2 (and the hang-up).
bool endsField(KeyCode k);

// ---- Values ----

// Decimal, cut or blank-padded to `width`.
std::string numberText(int value, int width);

// The number a numeric field leaves: the stored one when the text came back as
// it was shown (so a value too wide for its field survives a pass through it),
// else the text parsed (digits up to the first other character, 0 for none).
std::int16_t settledNumber(std::int16_t stored, std::string_view shown, std::string_view edited);

// "Y" for exactly -1, else "N".
std::string flagText(std::int16_t flag);
// 0 when it was non-zero, else -1.
std::int16_t toggledFlag(std::int16_t flag);

// The cycles: a value not in the list stays as it is.
std::string nextLogType(std::string_view logType);
std::string nextBaudRate(std::string_view baudRate);
std::int16_t nextComPort(std::int16_t comPort);
// "Com1".."Com4"; "Com?" for 0 and for any value outside 1-4.
std::string comPortText(std::int16_t comPort);
// "ATDP" for "ATDT", "ATDT" for anything else.
std::string toggledDialCommand(std::string_view dialCommand);
// "Tone " for "ATDT", "Pulse" for anything else.
std::string dialTypeText(std::string_view dialCommand);

// The frequency keeps the input in its field.
bool toneKeepsInput(std::int16_t toneFrequency);

// What a code field leaves: the text without leading and trailing blanks.
std::string settledCode(std::string_view edited);

struct InitOutcome {
  std::string setting;   // without trailing blanks, at most 25 characters
  bool prefixed = false; // "AT " was put in front: tone, and the input stays
};
// A text that is not blank and, trimmed, does not begin with "AT" becomes "AT "
// and the trimmed text, cut to the record's 25 characters.
InitOutcome settledInitString(std::string_view edited);

// The value's text (a number in decimal, a flag, a word, a text) cut to
// `shownWidth` characters, without blanks added.
std::string storedText(const FieldSpec &field, const config::ConfigRecord &settings);

// The value as the screen shows it, `shownWidth` characters.
std::string shownValue(const FieldSpec &field, const config::ConfigRecord &settings);

// ---- The hot key ----

struct HotKeyDigits {
  std::string mask; // two upper-case hexadecimal digits
  std::string scan;
};
// The scan code is the last two hexadecimal digits of the 16-bit value, the
// mask the two before them: 0x0839 gives 08 and 39.
HotKeyDigits hotKeyDigits(std::int16_t hotKey);

} // namespace configurator
