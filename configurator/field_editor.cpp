/*
 * Moves the input around the ring of fields and edits each setting in place until a key ends the
 * session. runEditor loops: editCurrentField picks a handler by the field's kind, the handler
 * writes the setting and leaves its ending key in the shared Editor, and stepFrom turns that key
 * into the next field or an exit. What a key or text does to a value is decided by the field
 * rules; the code here orders the reading, storing and painting around them. Changes go straight
 * into the caller's record, so a run that ends as HungUp does not undo them.
 */
#include "configurator/field_editor.h"

#include "base/text.h"
#include "configurator/color_chooser.h"
#include "configurator/cursor.h"
#include "configurator/field_rules.h"
#include "configurator/hot_key.h"
#include "configurator/layout.h"
#include "configurator/static_screen.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/screen_output.h"
#include "console/timing.h"

#include <optional>
#include <string>

namespace configurator {
namespace {

using config::ConfigRecord;

// The short tone of a refused Initialize text.
constexpr int PREFIX_TONE_HERTZ = 500;
constexpr int PREFIX_TONE_TICKS = 2;

// The editor's own state: the field with the input and the key that ended the
// last one, which is also the line editor's start mode, and the text field
// that mode resumes.
struct Editor {
  ConfigRecord &settings;
  const EditorColors &colors;
  int field = FIRST_FIELD;
  KeyCode exitKey = 0;
  std::optional<console::OpenField> openField = std::nullopt;
};

// The right edge is inclusive, hence the - 1: a flag one character wide paints a single cell.
void paintValueArea(const FieldSpec &f, int attr) {
  console::paintAttr(f.row, f.col, f.row, f.col + f.shownWidth - 1, attr);
}

// Runs the line editor on `text` in the field's place; the exit key goes into
// the editor's variable.
void editText(Editor &e, const FieldSpec &f, std::string &text, const console::FieldStyle &style) {
  // Without a result exitKey keeps its earlier value, and the caller acts on that.
  if (auto result = console::editField(e.openField, text, e.exitKey, style, f.row, f.col))
    e.exitKey = result->exitKey;
}

void editColor(Editor &e, const FieldSpec &f) {
  std::int16_t &value = e.settings.*f.number16;
  paintKeyName(F1_KEY, e.settings.keysColor);
  const std::string shown = numberText(value, f.width);
  // The text as displayed is kept so that settledNumber can tell an untouched field from an edited
  // one.
  std::string text = shown;
  editText(e, f, text, {.numericOnly = true, .exitAttr = value, .editAttr = value});
  if (e.exitKey == key::F1) {
    // The typed number is settled first, so the chooser starts from it and Esc there keeps it.
    // exitKey stays F1, which leaveFor maps to Again, so the same field is edited once more
    // afterwards.
    const int current = settledNumber(value, shown, text);
    value = static_cast<std::int16_t>(chooseColor(e.settings, e.colors, f.slot, current));
  } else {
    value = settledNumber(value, shown, text);
  }
  // Redrawn because the number is also its own attribute, and the line editor ran with the old
  // one.
  console::printAt(numberText(value, f.width), f.row, f.col, value);
  paintKeyName(F1_KEY, e.settings.generalColor);
}

// Reads single keys instead of running the line editor; a key that is neither Space nor a
// field-ending key is ignored.
void editYesNo(Editor &e, const FieldSpec &f) {
  std::int16_t &flag = e.settings.*f.number16;
  paintValueArea(f, e.colors.input);
  paintKeyName(SPACE_KEY, e.settings.keysColor);
  moveCursor(f.row, f.col);
  for (;;) {
    const KeyCode k = console::readKey();
    if (k == key::SPACE) {
      flag = toggledFlag(flag);
      console::printAt(flagText(flag), f.row, f.col, e.colors.input);
    } else if (endsField(k)) {
      e.exitKey = k;
      break;
    }
  }
  paintValueArea(f, e.colors.value);
  paintKeyName(SPACE_KEY, e.settings.generalColor);
}

// One step of a cycle or the dial-type toggle.
void advance(ConfigRecord &settings, const FieldSpec &f) {
  // The cycle fields share one kind, so they are told apart by the member they point to. A new
  // cycle field needs its own branch here, or Space would step the baud rate.
  if (f.kind == FieldKind::DialType)
    settings.dialCommand = toggledDialCommand(settings.dialCommand);
  else if (f.number16 == &ConfigRecord::comPort)
    settings.comPort = nextComPort(settings.comPort);
  else if (f.text == &ConfigRecord::logType)
    settings.logType = nextLogType(settings.logType);
  else
    settings.baudRate = nextBaudRate(settings.baudRate);
}

void editCycle(Editor &e, const FieldSpec &f) {
  paintValueArea(f, e.colors.input);
  moveCursor(f.row, f.col);
  for (;;) {
    // The key name is lit only while a key is awaited, so it blinks off at each press.
    paintKeyName(SPACE_KEY, e.settings.keysColor);
    const KeyCode k = console::readKey();
    paintKeyName(SPACE_KEY, e.settings.generalColor);
    if (k == key::SPACE) {
      advance(e.settings, f);
      console::printAt(shownValue(f, e.settings), f.row, f.col, e.colors.input);
    } else if (endsField(k)) {
      e.exitKey = k;
      break;
    }
  }
  paintValueArea(f, e.colors.value);
}

// True when the frequency keeps the input.
bool editTone(Editor &e, const FieldSpec &f) {
  std::int16_t &tone = e.settings.*f.number16;
  const std::string shown = numberText(tone, f.width);
  std::string text = shown;
  editText(e, f, text,
           {.numericOnly = true, .exitAttr = e.colors.value, .editAttr = e.colors.input});
  // Stored before the limit is checked: a typed 40 is already in the record when toneKeepsInput
  // holds the input here.
  tone = settledNumber(tone, shown, text);
  console::printAt(numberText(tone, f.width), f.row, f.col, e.colors.value);
  return toneKeepsInput(tone);
}

void editCode(Editor &e, const FieldSpec &f) {
  std::string text = console::fitWidth(e.settings.*f.text, static_cast<std::size_t>(f.width));
  // The test must follow the edit: on entry exitKey still holds the key that left the previous
  // field, such as Down, and testing first would skip this one.
  do {
    editText(e, f, text, {.exitAttr = e.colors.value, .editAttr = e.colors.input});
    console::printAt(text, f.row, f.col, e.colors.value);
  } while (!endsField(e.exitKey));
  // The record is written once, after the loop; until then the padded text carries over from pass
  // to pass.
  e.settings.*f.text = settledCode(text);
}

// True when the text needed "AT " and keeps the input.
bool editInitialize(Editor &e, const FieldSpec &f) {
  const auto width = static_cast<std::size_t>(f.width);
  std::string text = console::fitWidth(e.settings.initString, width);
  editText(e, f, text, {.upperCase = true, .exitAttr = e.colors.value, .editAttr = e.colors.input});
  console::printAt(text, f.row, f.col, e.colors.value);
  // Leaving with "X4" stores and shows "AT X4", sounds the tone and stays. On the next pass the
  // text begins with "AT", so the same key then leaves the field.
  const InitOutcome outcome = settledInitString(text);
  e.settings.initString = outcome.setting;
  if (!outcome.prefixed)
    return false;
  console::printAt(console::fitWidth(outcome.setting, width), f.row, f.col, e.colors.value);
  console::tone(PREFIX_TONE_HERTZ, PREFIX_TONE_TICKS);
  return true;
}

// Edits the field with the input; true when it refuses to be left.
bool editCurrentField(Editor &e) {
  const FieldSpec &f = fieldSpec(e.field);
  switch (f.kind) {
  case FieldKind::Color:
    editColor(e, f);
    return false;
  case FieldKind::YesNo:
    editYesNo(e, f);
    return false;
  case FieldKind::Cycle:
  case FieldKind::DialType:
    editCycle(e, f);
    return false;
  case FieldKind::Tone:
    return editTone(e, f);
  case FieldKind::Code:
    editCode(e, f);
    return false;
  case FieldKind::Initialize:
    return editInitialize(e, f);
  }
  return false;
}

} // namespace

EditorEnd runEditor(ConfigRecord &settings, const EditorColors &colors) {
  Editor e{settings, colors};
  for (;;) {
    const bool keepsInput = editCurrentField(e);
    const Step step = stepFrom(e.field, e.exitKey, keepsInput);
    // Tested before Finish, so that Esc on a terminal that has gone away is not reported as
    // settings to save.
    if (step.action == Leave::Abandon || console::terminalHungUp())
      return EditorEnd::HungUp;
    if (step.action == Leave::Finish)
      return EditorEnd::Finished;
    if (step.action == Leave::CaptureHotKey) {
      // 0 is no hot key: the terminal went away during the capture.
      const std::int16_t captured = captureHotKey(colors);
      if (captured == 0 || console::terminalHungUp())
        return EditorEnd::HungUp;
      // Stored only after the hang-up test, so an interrupted capture leaves the old hot key in
      // place.
      settings.hotKey = captured;
    }
    e.field = step.field;
  }
}

} // namespace configurator
