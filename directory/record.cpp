#include "directory/record.h"

#include "base/text.h"

namespace directory {

namespace {

std::string_view lastWord(std::string_view text) {
  auto blank = text.rfind(' ');
  return blank == std::string_view::npos ? text : text.substr(blank + 1);
}

} // namespace

std::string_view fieldText(std::string_view record, FieldColumns field) {
  auto from = static_cast<std::size_t>(field.first - 1);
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
  std::string number = fields.number.substr(0, numberWidth);
  return fitted(fields.initials, INITIALS_FIELD) + fitted(fields.name, NAME_FIELD) +
         fitted(fields.remark, REMARK_FIELD) + std::string(numberWidth - number.size(), ' ') +
         number;
}

std::string entryNumber(std::string_view entry) {
  if (entry.empty() || entry.back() != ' ')
    return std::string(lastWord(entry));
  std::string_view column = fieldText(entry, NUMBER_FIELD);
  auto end = column.find_last_not_of(' ');
  if (end == std::string_view::npos)
    return {};
  return std::string(lastWord(column.substr(0, end + 1)));
}

} // namespace directory
