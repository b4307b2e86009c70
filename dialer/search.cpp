/*
 * Runs one search through the directory, by initials or by text, as a loop between two ways of
 * getting a key: the prompt's field editor, or a plain key read while a hit is shown.
 * actOnSearchKey takes the key and says which comes next, or that the search is over. A scan
 * starts from dir.currentSlot, and a hit moves that slot, so pressing Down or Up again goes on
 * from the last hit. The typed field belongs to searchDirectory and survives a failed scan, which
 * leads back to the prompt with the text still in it.
 */
#include "dialer/search.h"

#include "base/text.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/screen_output.h"
#include "dialer/dialer_keys.h"
#include "dialer/dialing.h"
#include "dialer/key_lines.h"
#include "dialer/mode_keys.h"
#include "dialer/screen.h"
#include "directory/record.h"

#include <algorithm>
#include <string>

namespace dialer {
namespace {

// The initials search compares the first 4 of the initials' 6 columns.
constexpr int INITIALS_WIDTH = 4;
// A wider search field would reach past the initials, and the comparison could then no longer
// succeed.
static_assert(INITIALS_WIDTH <= directory::INITIALS_WIDTH);
constexpr int TEXT_WIDTH = 20;

// What differs between the two searches.
struct SearchKind {
  std::string_view prompt; // the field lies between its two dots
  int fieldWidth;
  int fieldCol;
  std::string_view modeWord;
  KeyCode newKey; // starts again with an empty field
};

constexpr SearchKind INITIALS_SEARCH{"Search for Initials   \xFA    \xFA", INITIALS_WIDTH,
                                     SEARCH_INITIALS_COL, "Init", key::F3};
constexpr SearchKind TEXT_SEARCH{"Search for Text   \xFA                    \xFA", TEXT_WIDTH,
                                 SEARCH_TEXT_COL, "Text", key::F4};

// The message bar puts the prompt where its dots frame the field exactly.
constexpr bool fieldSitsBetweenDots(const SearchKind &kind) {
  // For the initials the dots stand at offsets 22 and 27 of the prompt: 27 - 22 is the width 4
  // plus 1, and the field starts 23 columns after the prompt does. Changing a prompt's wording
  // therefore means changing its column too, or the build stops.
  const auto open = kind.prompt.find('\xFA');
  const auto close = kind.prompt.rfind('\xFA');
  return MESSAGE_COL + MESSAGE_INDENT + static_cast<int>(open) + 1 == kind.fieldCol &&
         static_cast<int>(close - open) == kind.fieldWidth + 1 &&
         static_cast<int>(kind.prompt.size()) <= MESSAGE_TEXT_WIDTH;
}
static_assert(fieldSitsBetweenDots(INITIALS_SEARCH) && fieldSitsBetweenDots(TEXT_SEARCH));

const SearchKind &kindOf(SearchMode mode) {
  return mode == SearchMode::Initials ? INITIALS_SEARCH : TEXT_SEARCH;
}

char raised(char c) {
  return console::upperCase(c);
}

std::string raisedText(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), raised);
  return out;
}

bool isScanKey(KeyCode k) {
  return k == key::DOWN || k == key::UP;
}

// The record on the bar, as the browse loop keeps it.
void showHit(Dialer &d, int slot) {
  d.dir.windowNext = drawWindow(d, windowFirstFor(slot));
}

// Prompt and edit: the key the search acts on next (Down, Up, Esc, F10 or a
// hang-up). The field keeps whatever was typed.
KeyCode promptForKey(Dialer &d, const SearchKind &kind, std::string &field) {
  // The prompt is about to cover the record on the bar, so the window no longer counts as drawn
  // until a hit or a return to view draws it.
  d.windowDrawn = false;
  clearPromptArea(d);
  showMessage(d, kind.prompt);
  setMode(d, kind.modeWord);
  for (;;) {
    // Built anew on each pass, so a case setting changed since the last edit applies to the next
    // one.
    console::FieldStyle style;
    style.upperCase = d.config.caseSensitive == 0;
    style.exitAttr = d.config.editColor;
    style.editAttr = d.config.editColor;
    auto edit = console::editFieldAt(field, style, CURRENT_ROW, kind.fieldCol, kind.fieldCol);
    // An edit that gives no result ends the search as Esc would.
    KeyCode k = edit ? edit->exitKey : key::ESC;
    if (takeEveryModeKey(d, k))
      continue;
    switch (k) {
    case key::ESC:
    case key::F10:
    case key::HANGUP:
      return k;
    case key::ENTER:
    case key::DOWN:
    case key::UP:
      // A blank field is never searched for: the key is dropped and editing resumes. With
      // something typed, Enter counts as Down.
      if (!console::isBlank(field))
        return k == key::ENTER ? key::DOWN : k;
      break;
    default:
      break; // edit again, the cursor on the field's first column
    }
  }
}

// One scan from the current record; beeps when nothing matches.
bool scanFromCurrent(Dialer &d, SearchMode mode, const std::string &field, KeyCode k) {
  // The text field is 20 wide, so "SMITH" arrives with 15 blanks behind it and would match only
  // where the record has them too. Initials keep their blanks because all four columns are
  // compared.
  const std::string text = mode == SearchMode::Text ? console::trimRight(field) : field;
  const auto direction = k == key::DOWN ? ScanDirection::Down : ScanDirection::Up;
  // The test also acts: on a match it draws the window and moves the current slot. findHit took
  // its starting slot by value and stops at the first match, so the move cannot disturb the scan.
  auto hit = findHit(d.dir, d.dir.currentSlot, direction, [&](int slot) {
    return mode == SearchMode::Initials ? matchInitials(d, slot, text) : matchText(d, slot, text);
  });
  if (!hit)
    errorBeep(d);
  return hit.has_value();
}

enum class NextStep { Prompt, Wait, End };

// Acts on a key given by the prompt or read while a hit is shown.
NextStep actOnSearchKey(Dialer &d, SearchMode mode, std::string &field, KeyCode k) {
  const SearchKind &kind = kindOf(mode);
  if (k == key::HANGUP)
    return NextStep::End; // the browse loop sees it next and ends too
  // Just stored here; a scan paints it at once, and waiting for the next key puts the search's own
  // word back.
  d.modeWord = "Srch";
  if (isScanKey(k)) {
    showMode(d);
    return scanFromCurrent(d, mode, field, k) ? NextStep::Wait : NextStep::Prompt;
  }
  if (takeEveryModeKey(d, k))
    return NextStep::Wait;
  switch (k) {
  case key::F3:
  case key::F4:
    // The other search's key does nothing, as the kind of search cannot change midway.
    if (k != kind.newKey)
      return NextStep::Wait;
    field.assign(static_cast<std::size_t>(kind.fieldWidth), ' ');
    return NextStep::Prompt;
  // Enter here comes from a key read while a hit is shown, since the prompt hands its own Enter on
  // as Down.
  case key::ENTER:
  case key::CTRL_ENTER:
    dialCurrentEntry(d, k);
    return NextStep::Wait;
  case key::ESC:
    // The current slot is left alone, so the view opens on the last hit, or on the starting record
    // if there was none.
    returnToView(d);
    return NextStep::End;
  case key::F10:
    return NextStep::End;
  default:
    return NextStep::Wait;
  }
}

} // namespace

bool initialsMatch(std::string_view record, std::string_view field, bool caseSensitive) {
  std::string_view initials =
      directory::fieldText(record, directory::INITIALS_FIELD).substr(0, INITIALS_WIDTH);
  return caseSensitive ? initials == field : raisedText(initials) == field;
}

bool textMatch(std::string_view record, std::string_view text, bool caseSensitive) {
  std::string_view rest = directory::textFrom(record, directory::NAME_FIELD);
  // Finding an empty text succeeds at position 0, so without this check it would match every
  // record.
  if (text.empty() || rest.empty())
    return false;
  std::string searched = caseSensitive ? std::string(rest) : raisedText(rest);
  return searched.find(text) != std::string::npos;
}

std::optional<int> findHit(const DirectoryBuffer &dir, int from, ScanDirection direction,
                           const std::function<bool(int slot)> &isHit) {
  // With records in slots 3 to 7 and a start at 5, Down tests 6, 7, 3, 4, 5 and Up tests 4, 3, 7,
  // 6, 5. The limits keep a start outside the records from testing a slot twice or leaving the
  // range, and with last below first no slot is tested.
  const int first = firstRecordSlot();
  const int last = lastRecordSlot(endSlotOf(dir));
  if (direction == ScanDirection::Down) {
    for (int slot = std::max(from + 1, first); slot <= last; ++slot)
      if (isHit(slot))
        return slot;
    for (int slot = first; slot <= std::min(from, last); ++slot)
      if (isHit(slot))
        return slot;
  } else {
    for (int slot = std::min(from - 1, last); slot >= first; --slot)
      if (isHit(slot))
        return slot;
    for (int slot = last; slot >= std::max(from, first); --slot)
      if (isHit(slot))
        return slot;
  }
  return std::nullopt;
}

bool matchInitials(Dialer &d, int slot, std::string_view field) {
  if (!initialsMatch(recordText(d.dir, slot), field, d.config.caseSensitive != 0))
    return false;
  showHit(d, slot);
  return true;
}

bool matchText(Dialer &d, int slot, std::string_view text) {
  if (!textMatch(recordText(d.dir, slot), text, d.config.caseSensitive != 0))
    return false;
  showHit(d, slot);
  return true;
}

void showSearchKeyLine(Dialer &d) {
  printKeyLine(d, SEARCH_KEY_LINE);
}

void searchDirectory(Dialer &d, SearchMode mode) {
  const SearchKind &kind = kindOf(mode);
  std::string field(static_cast<std::size_t>(kind.fieldWidth), ' ');
  showSearchKeyLine(d);
  // Both searches share one key line; the text search overwrites the digit in it, because F4 is
  // what clears its field. This must follow the printing of the line.
  if (mode == SearchMode::Text)
    console::printAt("4", KEY_LINE_ROW, SEARCH_NEW_KEY_DIGIT_COL, d.config.keysColor);

  KeyCode k = promptForKey(d, kind, field);
  for (;;) {
    switch (actOnSearchKey(d, mode, field, k)) {
    case NextStep::Prompt:
      k = promptForKey(d, kind, field);
      break;
    case NextStep::Wait:
      setMode(d, kind.modeWord);
      k = console::readKey();
      break;
    case NextStep::End:
      return;
    }
  }
}

void toggleCaseSensitivity(Dialer &d) {
  // Any non-zero value counts as on, so 1 and -1 both turn to 0, and 0 turns to -1.
  d.config.caseSensitive = d.config.caseSensitive != 0 ? 0 : -1;
  showFlags(d);
}

} // namespace dialer
