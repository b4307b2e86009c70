// The directory file picker: a name typed in, or chosen from the list.
#include "dialer/directory_picker.h"

#include "base/file_helpers.h"
#include "base/text.h"
#include "console/keyboard.h"
#include "console/line_editor.h"
#include "console/pick_list.h"
#include "console/screen_output.h"
#include "dialer/dialer_keys.h"
#include "dialer/directory_switch.h"
#include "dialer/screen.h"

#include <algorithm>
#include <optional>
#include <tuple>

namespace dialer {
namespace {

// The field's 12 blanks are framed by the two \xFA dots, at offsets 22 and 35 of this text.
// Changing the wording moves the dots, and the field's column has to move with them.
constexpr std::string_view PROMPT = "Load Directory File   \xFA            \xFA";
constexpr std::string_view NOT_FOUND = "File Not Found  \xFE  Press Any Key";
constexpr std::string_view LIST_TITLE = "Dir :";
// The title row ("Dir :" and blanks) and the row under it are this wide; the
// colour is then reset one column further, to the frame's inner edge.
constexpr std::size_t LIST_BLANK_WIDTH = 74;
constexpr console::PickWindow LIST_WINDOW{2, 5, 2, PICKER_LIST_TOP_ROW, PICKER_LIST_LEFT_COL};

// The message bar puts the prompt where its dots frame the field exactly.
constexpr bool fieldSitsBetweenDots() {
  // Offsets count from 0 and screen columns from 1, but the bar's first text column is already
  // MESSAGE_COL + MESSAGE_INDENT, so adding the offset gives the dot's own column and one more
  // gives the field's first. The dots are 35 - 22 = 13 apart, the field's 12 characters plus one.
  const auto open = PROMPT.find('\xFA');
  const auto close = PROMPT.rfind('\xFA');
  return MESSAGE_COL + MESSAGE_INDENT + static_cast<int>(open) + 1 == PICKER_FIELD_COL &&
         static_cast<int>(close - open) == PICKER_FIELD_WIDTH + 1;
}
static_assert(fieldSitsBetweenDots());
static_assert(LIST_WINDOW.topRow + LIST_WINDOW.rows - 1 == PICKER_LIST_BOTTOM_ROW);

// Names what Enter does next: "List" while the name field is open, "Load" over the list. Both
// words have four letters, so each fully covers the other.
void showReturnWord(Dialer &d, std::string_view word) {
  console::printAt(word, KEY_LINE_ROW, PICKER_RETURN_WORD_COL, d.config.generalColor);
}

// The message until a key; false when the terminal went away instead.
bool reportNotFound(Dialer &d) {
  showMessage(d, NOT_FOUND);
  return console::readKey() != key::HANGUP;
}

// Tells the name prompt how to go on: Back asks for a name again, Switched ends the picker through
// returnToView, and HungUp leaves without drawing anything more.
enum class ListEnd { Back, Switched, HungUp };

// Opens the file when it is (still) there.
bool openIfPresent(Dialer &d, const std::string &name) {
  // The two parts are joined as they are, so programDir has to end in its separator. The list's
  // "*.DIR" pattern relies on the same.
  const std::string path = d.programDir + name;
  if (!console::regularFileExists(path))
    return false;
  switchDirectory(d, name, path);
  return true;
}

ListEnd listAndChoose(Dialer &d) {
  const std::vector<ListedFile> files = listDirectoryFiles(d.programDir);
  // With nothing to list there is no message; the name prompt simply comes up again.
  if (files.empty())
    return ListEnd::Back;
  showReturnWord(d, "Load");
  std::vector<std::string> shown;
  shown.reserve(files.size());
  for (const ListedFile &file : files)
    shown.push_back(file.shown);

  console::printAt(console::fitWidth(LIST_TITLE, LIST_BLANK_WIDTH), PICKER_LIST_TOP_ROW,
                   PICKER_LIST_AREA_COL, d.config.highlightColor);
  console::printAt(std::string(LIST_BLANK_WIDTH, ' '), PICKER_LIST_BOTTOM_ROW, PICKER_LIST_AREA_COL,
                   d.config.generalColor);

  const int normal = d.config.generalColor;
  const int selected = d.config.barColor;
  std::optional<console::PickState> list;
  // The list's state stays in `list` between calls. A key other than Enter, Esc or a hang-up does
  // nothing here: the next call resumes with the choice just returned, so the bar keeps its place.
  console::PickResult r = console::pickFromList(list, shown, 1, 0, normal, selected, LIST_WINDOW);
  while (r.key != key::ENTER && r.key != key::ESC) {
    if (r.key == key::HANGUP)
      return ListEnd::HungUp;
    r = console::pickFromList(list, shown, r.choice, console::PICK_RESUME, normal, selected,
                              LIST_WINDOW);
  }
  // Takes the highlight off the title row and the chosen entry before the prompt or a message
  // returns. A hang-up has already left above, with the screen untouched.
  console::paintAttr(PICKER_LIST_TOP_ROW, PICKER_LIST_AREA_COL, PICKER_LIST_BOTTOM_ROW,
                     PICKER_LIST_AREA_LAST_COL, normal);
  if (r.key == key::ESC)
    return ListEnd::Back;
  // The file may have gone since it was listed.
  if (openIfPresent(d, files[static_cast<std::size_t>(r.choice - 1)].name))
    return ListEnd::Switched;
  return reportNotFound(d) ? ListEnd::Back : ListEnd::HungUp;
}

} // namespace

std::vector<ListedFile> listDirectoryFiles(const std::string &programDir) {
  std::vector<ListedFile> files;
  for (std::string &name : console::listFiles(programDir + "*.DIR")) {
    // The shown form is made before the name is moved into the list entry; the other way round it
    // would be read from a moved-from string.
    std::string shown = console::fitWidth(console::lowerCase(name), PICKER_FIELD_WIDTH);
    files.push_back(ListedFile{std::move(shown), std::move(name)});
  }
  // The lower-case form decides first and the host's spelling breaks ties, so "ABC.DIR" comes just
  // before "abc.dir" and the order does not depend on how the files were found.
  std::sort(files.begin(), files.end(), [](const ListedFile &a, const ListedFile &b) {
    return std::tie(a.shown, a.name) < std::tie(b.shown, b.name);
  });
  return files;
}

// "work" becomes "work.DIR" and "work.txt" stays as it is. A blank field would give ".DIR", so the
// caller sends blank fields to the list instead.
std::string typedDirectoryName(std::string_view field) {
  std::string name = console::trimBoth(field);
  if (name.find('.') == std::string::npos)
    name += ".DIR";
  return name;
}

void pickDirectoryFile(Dialer &d) {
  setMode(d, "Dir ");
  clearPromptArea(d);
  console::paintAttr(KEY_LINE_ROW, FIRST_COL, KEY_LINE_ROW, FUNCTION_KEYS_LAST_COL,
                     d.config.generalColor);
  // Declared outside the loop, so a name that was not found is still in the field to be corrected.
  std::string field(PICKER_FIELD_WIDTH, ' ');
  console::FieldStyle style;
  style.exitAttr = d.config.editColor;
  style.editAttr = d.config.editColor;

  for (;;) {
    // Drawn anew on each round, because the not-found message takes the bar and the list changes
    // the word beside Rtn.
    showMessage(d, PROMPT);
    showReturnWord(d, "List");
    auto edit = console::editFieldAt(field, style, CURRENT_ROW, PICKER_FIELD_COL, PICKER_FIELD_COL);
    // An editor that returns no result counts as Esc, so the picker ends instead of asking
    // forever.
    const KeyCode k = edit ? edit->exitKey : key::ESC;
    if (k == key::HANGUP)
      return;
    if (k == key::ESC)
      break;
    if (k != key::ENTER)
      continue;
    if (console::isBlank(field)) {
      ListEnd end = listAndChoose(d);
      if (end == ListEnd::HungUp)
        return;
      if (end == ListEnd::Switched)
        break;
      continue;
    }
    if (openIfPresent(d, typedDirectoryName(field)))
      break;
    if (!reportNotFound(d))
      return;
  }
  returnToView(d);
}

} // namespace dialer
