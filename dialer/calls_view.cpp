/*
 * Runs the calls screen as one loop: draw the list, read a key, act on it, draw again. The state
 * is a View, the log's calls and the index of the highlighted one, and it is read anew from the
 * log after whatever may have changed it. Keys are tried in a fixed order, movement first, then
 * letters, the keys shared by the modes, and this view's own. The rules for moving, searching,
 * formatting a row and naming a caller take plain values and touch no screen. The panel saved on
 * entry is put back only when Esc ends the loop.
 */
#include "dialer/calls_view.h"

#include "base/text.h"
#include "console/keyboard.h"
#include "console/screen_output.h"
#include "console/screen_save.h"
#include "dialer/blocked_call.h"
#include "dialer/dialing.h"
#include "dialer/key_lines.h"
#include "dialer/listening.h"
#include "dialer/mode_keys.h"
#include "dialer/recent_calls.h"
#include "dialer/record_editor.h"
#include "dialer/screen.h"
#include "directory/number_match.h"
#include "directory/record.h"

#include <algorithm>
#include <array>

namespace dialer {
namespace {

inline constexpr auto CALLS_KEY_LINE = buildKeyLine<SCREEN_WIDTH>(2, KEY_GAP,
                                                                  {{"F1", "Hlp"},
                                                                   {"F6", "Log"},
                                                                   {"F9", "Block"},
                                                                   {"Ins", "New Rec"},
                                                                   {"A-Z", "Name"},
                                                                   {"Rtn", "Dial", " \xF9 "},
                                                                   {"Esc", "Back"}});
// Checked at compile time, so a key added or a label lengthened that no longer fills the row
// exactly stops the build.
static_assert(CALLS_KEY_LINE.text().size() == SCREEN_WIDTH && keysFitText(CALLS_KEY_LINE));

constexpr std::string_view TITLE = " Calls ";
constexpr int TITLE_COL = 4;
constexpr std::string_view PRESS_ANY_KEY = "  \xFE  Press Any Key";

// The view's F1 panel: its keys over the window, the key names in the keys
// colour.
constexpr std::array<std::string_view, WINDOW_ROWS> CALLS_HELP{{
    "Rtn  : Dial the Call's Number      \xB3 Up   : Newer Call",
    "^Rtn : Dial Without the Acc.Code   \xB3 Down : Older Call",
    "Ins  : New Record for the Number   \xB3 PgUp : Screen Up",
    "F9   : Block or Unblock the Caller \xB3 PgDn : Screen Dn",
    "F6   : Toggle Log Function         \xB3 Home : Newest Call",
    "A-Z  : First Call of that Name     \xB3 End  : Oldest Call",
    "Esc  : Back to the Directory       \xB3",
}};
// Where the right half's key names start. It has to agree with the text above: they begin 37
// characters into each help line, after the blank that showCallsHelp puts in front.
constexpr int HELP_RIGHT_KEY_COL = 41;

// current stays within 0 and the last index, and is 0 when there are no calls; reload and
// callAfterMove both clamp to that. An index of 0 therefore does not prove that a call exists.
struct View {
  std::vector<CallLogLine> calls;
  int current = 0;
};

// Signed, because drawCalls compares it with row indexes that can be negative.
int callCount(const View &v) {
  return static_cast<int>(v.calls.size());
}

// Fills with blanks up to width, and also cuts a longer text to it, so a column built with this
// cannot push the next one along.
std::string padded(std::string text, std::size_t width) {
  text.resize(width, ' ');
  return text;
}

// The bar stays on CURRENT_ROW and the list moves under it: the row two below the bar shows call
// current + 2. With the newest call highlighted, the rows above the bar get negative indexes and
// are drawn blank, as are those past the oldest, which wipes what the last drawing or the help
// left there.
void drawCalls(Dialer &d, const View &v) {
  for (int row = WINDOW_TOP; row <= WINDOW_BOTTOM; ++row) {
    int index = v.current + (row - CURRENT_ROW);
    std::string text = " ";
    text += index >= 0 && index < callCount(v)
                ? callRowText(v.calls[static_cast<std::size_t>(index)])
                : std::string(directory::ENTRY_LENGTH, ' ');
    text += ' ';
    console::printAt(text, row, WINDOW_COL,
                     row == CURRENT_ROW ? d.config.barColor : d.config.generalColor);
  }
  // A screen reader that follows the cursor reads the call on the bar.
  console::markCurrentItem(CURRENT_ROW, EDIT_COL);
  // Logging off is told first, even when the log is empty or still shows older calls.
  if (d.config.logCalls == 0)
    showMessage(d, "Logging is Off  \xFE  F6 Turns It On");
  else if (v.calls.empty())
    showMessage(d, "No Calls in ZAM.LOG");
}

void showCallsHelp(Dialer &d) {
  for (int k = 0; k < WINDOW_ROWS; ++k) {
    int row = WINDOW_TOP + k;
    console::printAt(
        padded(" " + std::string(CALLS_HELP[static_cast<std::size_t>(k)]), WINDOW_WIDTH), row,
        WINDOW_COL, d.config.generalColor);
  }
  console::paintAttr(WINDOW_TOP, WINDOW_COL + 1, WINDOW_BOTTOM, WINDOW_COL + 4, d.config.keysColor);
  // Stops one row short of the window's end, as the last help line has no key in its right half.
  console::paintAttr(WINDOW_TOP, HELP_RIGHT_KEY_COL, WINDOW_BOTTOM - 1, HELP_RIGHT_KEY_COL + 3,
                     d.config.keysColor);
  console::readKey();
}

// A message until a key; `beep` for a refusal.
void tellUntilKey(Dialer &d, const std::string &text, bool beep) {
  clearPromptArea(d);
  showMessage(d, text + std::string(PRESS_ANY_KEY));
  if (beep)
    errorBeep(d);
  console::readKey();
}

// Any key but Y or y counts as no.
bool askYes(Dialer &d, const std::string &question) {
  clearPromptArea(d);
  showMessage(d, question);
  KeyCode answer = console::readAnswer();
  return answer == 'Y' || answer == 'y';
}

// F9: block the caller, or unblock one that its own entry blocks; a caller
// blocked by a prefix is told which.
void blockOrUnblock(Dialer &d, const CallLogLine &call) {
  // The caller's own entries are looked up before the wider match, so one that has its own entry
  // is offered unblocking even when a prefix covers it too. The list is refreshed first because
  // both lookups read it. written starts as true, so answering no, or only being told of the
  // prefix, ends without an error message.
  Caller caller = callerOf(call);
  std::string shown = shownCallerNumber(caller);
  refreshBlocklist(d);
  std::vector<int> own = ownEntryLines(d.blocking.list, caller, d.homeCountry);
  bool written = true;
  if (!own.empty()) {
    if (askYes(d, "Unblock " + shown + " (y/n) ?"))
      written = unblockCaller(d, caller);
  } else if (const BlockEntry *entry = blockingEntry(d.blocking.list, caller, d.homeCountry)) {
    tellUntilKey(d, shown + " Blocked by " + entry->pattern, false);
  } else if (askYes(d, "Block " + shown + " (y/n) ?")) {
    written = blockCaller(d, caller);
  }
  if (!written)
    tellUntilKey(d, std::string(BLOCKLIST_FILE_NAME) + " Not Written", true);
}

void drawViewFrame(Dialer &d) {
  setMode(d, "Call");
  console::printAt(TITLE, FRAME_TOP_ROW, TITLE_COL, d.config.generalColor);
  printKeyLine(d, CALLS_KEY_LINE);
}

// Keeps the position, not the call: the highlight stays at the same index, or falls to the last
// call when the log got shorter (index 9 with 5 calls left becomes 4). The inner max keeps the
// upper bound at 0 for an empty log, since std::clamp needs its bounds in order.
void reload(Dialer &d, View &v) {
  v.calls = readRecentCalls(d.logPath);
  v.current = std::clamp(v.current, 0, std::max(callCount(v) - 1, 0));
}

bool isLetter(KeyCode key) {
  return (key >= 'A' && key <= 'Z') || (key >= 'a' && key <= 'z');
}

char upper(char c) {
  return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c;
}

} // namespace

// The step is taken first and clamped at the end, so Up on call 0 gives -1 and then 0. With no
// calls last is 0, and each movement key gives 0.
std::optional<int> callAfterMove(KeyCode key, int current, int count) {
  int last = std::max(count - 1, 0);
  int next;
  switch (key) {
  case key::DOWN:
    next = current + 1;
    break;
  case key::UP:
    next = current - 1;
    break;
  case key::PGDN:
    next = current + CALLS_PAGE;
    break;
  case key::PGUP:
    next = current - CALLS_PAGE;
    break;
  case key::HOME:
    next = 0;
    break;
  case key::END:
    next = last;
    break;
  default:
    return std::nullopt;
  }
  return std::clamp(next, 0, last);
}

// The search begins at the top each time, so pressing the same letter again finds the same call.
// Calls without a name are passed over before their first character is read.
std::optional<int> callForLetter(const std::vector<CallLogLine> &calls, KeyCode letter) {
  char wanted = upper(static_cast<char>(letter));
  for (std::size_t k = 0; k < calls.size(); ++k)
    if (!calls[k].name.empty() && upper(calls[k].name.front()) == wanted)
      return static_cast<int>(k);
  return std::nullopt;
}

std::string directionWord(CallKind kind) {
  switch (kind) {
  case CallKind::Incoming:
    return "in";
  case CallKind::Blocked:
    return "bl";
  case CallKind::Dialled:
    break;
  }
  return "out";
}

// The columns are the view's own, not the log's: the kind takes 5, the name 22 and 3 blanks, the
// number 14, then the date and the time after 3 blanks each. That makes 68 characters, filled up
// to the entry length.
std::string callRowText(const CallLogLine &call) {
  auto two = [](int v) { return std::string(1, char('0' + v / 10 % 10)) + char('0' + v % 10); };
  std::string number = call.number.substr(0, LOG_NUMBER.width);
  if (number == "P")
    number = "Private";
  else if (number == "O")
    number = "Unavailable";
  const console::LocalTime &w = call.when;
  std::string text = padded(directionWord(call.kind), 5);
  text += padded(call.name.substr(0, LOG_NAME.width), LOG_NAME.width + 3);
  // Right-aligned: "Private" gets 7 blanks before it. The min keeps the unsigned subtraction from
  // wrapping.
  text += std::string(LOG_NUMBER.width - std::min(number.size(), LOG_NUMBER.width), ' ') + number;
  // The year is written as two pairs: 2024 gives 20 from the division, and 24 because two() keeps
  // only the last two digits.
  text += "   " + two(w.month) + "-" + two(w.day) + "-" + two(w.year / 100) + two(w.year);
  text += "   " + two(w.hour) + ":" + two(w.minute) + ":" + two(w.second);
  return padded(text, directory::ENTRY_LENGTH);
}

// An empty number counts as unavailable too. Only a Given caller carries a number, which is why
// Enter and Ins test the status before they use the call.
Caller callerOf(const CallLogLine &call) {
  if (call.number == "P")
    return Caller{CallerNumber::Withheld, {}, call.name};
  if (call.number == "O" || call.number.empty())
    return Caller{CallerNumber::Unavailable, {}, call.name};
  return Caller{CallerNumber::Given, call.number, call.name};
}

// A dialled call never passes its name on, and neither does a number that a record already holds;
// the new record then starts with the number alone.
std::string newRecordFor(const CallLogLine &call, const DirectoryBuffer &dir,
                         const directory::HomeCountry &home) {
  directory::RecordFields fields;
  fields.number = call.number;
  if (call.kind != CallKind::Dialled && !directory::recordForNumber(dir.records, call.number, home))
    fields.name = call.name;
  return directory::composeRecord(fields);
}

CallsExit showCalls(Dialer &d) {
  console::PanelSave before{PANEL_TOP, PANEL_BOTTOM};
  console::savePanel(before);
  // Copies taken on entry. restorePanel brings back the screen as it was then, so flags changed in
  // the view have to be drawn again after it.
  const auto flags = std::make_pair(d.config.caseSensitive, d.config.logCalls);
  View v;
  reload(d, v);
  drawViewFrame(d);
  for (;;) {
    drawCalls(d, v);
    KeyCode key = console::readKey();
    bool have = !v.calls.empty();
    // Points into v.calls, so it is null for an empty log and must not be used after a reload,
    // which replaces the vector.
    const CallLogLine *call = have ? &v.calls[static_cast<std::size_t>(v.current)] : nullptr;
    if (auto next = callAfterMove(key, v.current, callCount(v))) {
      v.current = *next;
    } else if (isLetter(key)) {
      if (auto found = callForLetter(v.calls, key))
        v.current = *found;
      else
        errorBeep(d);
    } else if (takeEveryModeKey(d, key)) {
      reload(d, v); // F6 may have started the log
    } else if (key == key::F1) {
      showCallsHelp(d);
    } else if (key == key::ENTER || key == key::CTRL_ENTER) {
      if (call && callerOf(*call).status == CallerNumber::Given) {
        // The key goes along so that Enter and Ctrl-Enter can be told apart there.
        dialLoggedNumber(d, call->number, key);
        reload(d, v);
      } else {
        errorBeep(d);
      }
    } else if (key == key::INS) {
      if (!call || callerOf(*call).status != CallerNumber::Given) {
        errorBeep(d);
        continue;
      }
      EditorExit exit = editRecords(d, newRecordFor(*call, d.dir, d.homeCountry));
      return {true, exit == EditorExit::HungUp};
    } else if (key == key::F9) {
      if (call)
        blockOrUnblock(d, *call);
      else
        errorBeep(d);
    } else if (key == key::ESC) {
      break;
    } else if (key == key::HANGUP) {
      return {false, true};
    }
  }
  console::restorePanel(before);
  if (flags != std::make_pair(d.config.caseSensitive, d.config.logCalls))
    showFlags(d); // F5 or F6 changed them here
  return {};
}

} // namespace dialer
