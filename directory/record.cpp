/*
 * Cuts a directory record into its columns, puts one together again, and finds the number to dial
 * in it. Reading goes through fieldText, which turns a 1-based column into an offset and copes
 * with short records. composeRecord goes the other way, fitting each text to its width before
 * joining them in column order. entryNumber picks the stretch to search and leaves the joining of
 * words to numberEndingAt.
 */
#include "directory/record.h"

#include "base/text.h"

namespace directory {

namespace {

// Digits with the signs a dialled number is written with, and no letter:
// a remark's word is never one.
bool isNumberWord(std::string_view word) {
  constexpr std::string_view SIGNS = "+-()./*#,;";
  bool digit = false;
  for (char c : word) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (SIGNS.find(c) == std::string_view::npos)
      return false;
  }
  return digit;
}

// Offset where the word that ends just before `end` starts. `end` must be at least 1, with a
// non-blank before it: at 0, end - 1 would wrap round to the largest offset.
std::size_t wordStart(std::string_view text, std::size_t end) {
  auto blank = text.rfind(' ', end - 1);
  return blank == std::string_view::npos ? 0 : blank + 1;
}

// The last word of text[0, end), and the words before it that start at
// `columnStart` or later, as long as each is a number word: "030 1234567"
// typed with a blank is one number.
std::string numberEndingAt(std::string_view text, std::size_t end, std::size_t columnStart) {
  std::size_t start = wordStart(text, end);
  bool joining = isNumberWord(text.substr(start, end - start));
  // In "030 1234567" with columnStart 0, start goes from 4 to 0 and the loop ends. A last word
  // that starts before the column is kept whole and joins nothing.
  while (joining && start > columnStart) {
    auto before = text.find_last_not_of(' ', start - 1);
    if (before == std::string_view::npos || before < columnStart)
      break;
    std::size_t earlier = wordStart(text, before + 1);
    joining = earlier >= columnStart && isNumberWord(text.substr(earlier, before + 1 - earlier));
    if (joining)
      start = earlier;
  }
  return std::string(text.substr(start, end - start));
}

} // namespace

std::string_view fieldText(std::string_view record, FieldColumns field) {
  auto from = static_cast<std::size_t>(field.first - 1);
  // substr throws when its start lies past the end, so a record too short for the field is caught
  // first.
  return from < record.size() ? record.substr(from, static_cast<std::size_t>(field.width))
                              : std::string_view();
}

std::string_view textFrom(std::string_view record, FieldColumns field) {
  auto from = static_cast<std::size_t>(field.first - 1);
  return from < record.size() ? record.substr(from) : std::string_view();
}

RecordFields recordFields(std::string_view record) {
  auto field = [&](FieldColumns columns) { return console::trimBoth(fieldText(record, columns)); };
  return RecordFields{field(INITIALS_FIELD), field(NAME_FIELD), field(REMARK_FIELD),
                      field(NUMBER_FIELD)};
}

std::string withControlsBlanked(std::string text) {
  // The cast keeps CP437 bytes from 0x80 up: as signed chars they would be negative and pass for
  // controls.
  for (char &c : text)
    if (static_cast<unsigned char>(c) < ' ' || c == 0x7F)
      c = ' ';
  return console::trimBoth(text);
}

std::string composeRecord(const RecordFields &fields) {
  auto fitted = [](const std::string &text, FieldColumns columns) {
    return console::fitWidth(withControlsBlanked(text), static_cast<std::size_t>(columns.width));
  };
  constexpr auto numberWidth = static_cast<std::size_t>(NUMBER_WIDTH);
  // Cut first, so that numberWidth - number.size() below cannot wrap under zero.
  std::string number = fields.number.substr(0, numberWidth);
  return fitted(fields.initials, INITIALS_FIELD) + fitted(fields.name, NAME_FIELD) +
         fitted(fields.remark, REMARK_FIELD) + std::string(numberWidth - number.size(), ' ') +
         number;
}

std::string entryNumber(std::string_view entry) {
  constexpr auto columnStart = static_cast<std::size_t>(NUMBER_COLUMN - 1);
  if (entry.empty())
    return {};
  if (entry.back() != ' ')
    return numberEndingAt(entry, entry.size(), columnStart);
  std::string_view column = fieldText(entry, NUMBER_FIELD);
  auto end = column.find_last_not_of(' ');
  if (end == std::string_view::npos)
    return {};
  // Offsets count from the column's own start here, hence 0 and not 60.
  return numberEndingAt(column, end + 1, 0);
}

} // namespace directory
