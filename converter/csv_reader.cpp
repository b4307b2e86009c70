#include "converter/csv_reader.h"

#include "console/text.h"
#include "converter/text_encoding.h"

#include <csv.h>

#include <algorithm>
#include <optional>

namespace converter {
namespace {

enum class Role { Ignored, Initials, Name, Given, Family, Formatted, Organisation, Title, Note,
                  Remark, Number, PhoneType };

struct Column {
  Role role = Role::Ignored;
  std::string kind;  // of a Number column
  std::string group; // "phone 1" for Google's "Phone 1 - Type" / "Phone 1 - Value"
};

// The header names of the exporters, in lower case.
Column columnFor(std::string name) {
  name = console::lowerCase(console::trimBoth(name));
  struct Named {
    std::string_view name;
    Role role;
    std::string_view kind;
  };
  static constexpr Named NAMED[] = {
      {"initials", Role::Initials, ""},
      {"name", Role::Name, ""},
      {"remark", Role::Remark, ""},
      {"number", Role::Number, ""},
      {"given name", Role::Given, ""},
      {"first name", Role::Given, ""},
      {"family name", Role::Family, ""},
      {"last name", Role::Family, ""},
      {"display name", Role::Formatted, ""},
      {"full name", Role::Formatted, ""},
      {"organization 1 - name", Role::Organisation, ""},
      {"organization name", Role::Organisation, ""},
      {"organization", Role::Organisation, ""},
      {"organisation", Role::Organisation, ""},
      {"company", Role::Organisation, ""},
      {"organization 1 - title", Role::Title, ""},
      {"organization title", Role::Title, ""},
      {"job title", Role::Title, ""},
      {"notes", Role::Note, ""},
      {"note", Role::Note, ""},
      {"business phone", Role::Number, "work"},
      {"business phone 2", Role::Number, "work"},
      {"company main phone", Role::Number, "work"},
      {"work phone", Role::Number, "work"},
      {"home phone", Role::Number, "home"},
      {"home phone 2", Role::Number, "home"},
      {"mobile phone", Role::Number, "mobile"},
      {"mobile number", Role::Number, "mobile"},
      {"business fax", Role::Number, "fax"},
      {"home fax", Role::Number, "fax"},
      {"other fax", Role::Number, "fax"},
      {"fax number", Role::Number, "fax"},
      {"pager", Role::Number, "pager"},
      {"pager number", Role::Number, "pager"},
      {"car phone", Role::Number, "car"},
      {"primary phone", Role::Number, ""},
      {"other phone", Role::Number, ""},
  };
  for (const Named &n : NAMED)
    if (name == n.name)
      return Column{n.role, std::string(n.kind), {}};
  // Google: "Phone 1 - Type" (or "- Label") and "Phone 1 - Value".
  if (name.starts_with("phone ")) {
    std::size_t dash = name.find(" - ");
    if (dash != std::string::npos) {
      std::string part = name.substr(dash + 3);
      std::string group = name.substr(0, dash);
      if (part == "value")
        return Column{Role::Number, {}, group};
      if (part == "type" || part == "label")
        return Column{Role::PhoneType, {}, group};
    }
  }
  return Column{};
}

// Google's phone types: "Mobile", "* Work" (the starred one is the primary).
std::string kindOfType(std::string_view type) {
  std::string lower = console::lowerCase(console::trimBoth(type));
  if (lower.starts_with("*"))
    lower = console::trimBoth(lower.substr(1));
  if (lower.find("fax") != std::string::npos)
    return "fax";
  if (lower == "cell" || lower == "iphone")
    return "mobile";
  return lower;
}

constexpr std::string_view GOOGLE_NUMBER_SEPARATOR = " ::: ";

} // namespace

struct CsvState {
  csv_parser parser{};
  bool delimiterChosen = false;
  std::string firstLine; // gathered until the delimiter is chosen
  bool sawNul = false;
  std::vector<std::string> row;
  long rowNumber = 0;
  std::vector<Column> columns;
  bool headerRead = false;
  std::vector<Contact> contacts;
  std::vector<std::string> reports;
  std::string error;

  CsvState() { csv_init(&parser, 0); }
  ~CsvState() { csv_free(&parser); }
  CsvState(const CsvState &) = delete;
  CsvState &operator=(const CsvState &) = delete;

  void takeHeader() {
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::string name = row[i];
      if (i == 0 && name.starts_with("\xEF\xBB\xBF"))
        name = name.substr(3);
      columns.push_back(columnFor(name));
    }
    bool known = std::any_of(columns.begin(), columns.end(), [](const Column &c) {
      return c.role == Role::Number || c.role == Role::Name || c.role == Role::Given ||
             c.role == Role::Family || c.role == Role::Formatted;
    });
    if (!known)
      error = "the first line names no column of names or telephone numbers: not an address "
              "book CSV";
    headerRead = true;
  }

  void takeContact() {
    if (std::all_of(row.begin(), row.end(), [](const std::string &f) { return console::isBlank(f); }))
      return;
    Contact c;
    std::vector<std::pair<std::string, std::string>> groupTypes;
    std::vector<std::pair<std::size_t, std::string>> groupPhones;
    bool guessed = false;
    for (std::size_t i = 0; i < row.size() && i < columns.size(); ++i) {
      AsUtf8 field = asUtf8(row[i]);
      guessed = guessed || field.guessed;
      std::string value = console::trimBoth(field.text);
      const Column &col = columns[i];
      switch (col.role) {
      case Role::Ignored: break;
      case Role::Initials:
        c.initials = value;
        c.initialsGiven = true;
        break;
      case Role::Name:
      case Role::Formatted:
        if (c.formatted.empty())
          c.formatted = value;
        break;
      case Role::Given: c.given = value; break;
      case Role::Family: c.family = value; break;
      case Role::Organisation: c.organisation = value; break;
      case Role::Title: c.title = value; break;
      case Role::Note: c.note = field.text; break;
      case Role::Remark: c.remark = value; break;
      case Role::PhoneType: groupTypes.emplace_back(col.group, value); break;
      case Role::Number: {
        std::string_view rest = value;
        while (!rest.empty()) {
          std::size_t sep = rest.find(GOOGLE_NUMBER_SEPARATOR);
          std::string number = console::trimBoth(rest.substr(0, sep));
          if (!number.empty()) {
            if (!col.group.empty())
              groupPhones.emplace_back(c.phones.size(), col.group);
            c.phones.push_back(Phone{number, col.kind, {}, false});
          }
          rest = sep == std::string_view::npos ? std::string_view()
                                                : rest.substr(sep + GOOGLE_NUMBER_SEPARATOR.size());
        }
        break;
      }
      }
    }
    for (const auto &[index, group] : groupPhones)
      for (const auto &[typeGroup, type] : groupTypes)
        if (typeGroup == group)
          c.phones[index].kind = kindOfType(type);
    if (guessed)
      c.problems.push_back("line " + std::to_string(rowNumber) +
                           " is not UTF-8: read as Windows-1252");
    if (row.size() > columns.size())
      c.problems.push_back("line " + std::to_string(rowNumber) + " has " +
                           std::to_string(row.size()) + " fields where the header names " +
                           std::to_string(columns.size()) + ": the last " +
                           std::to_string(row.size() - columns.size()) + " left out");
    contacts.push_back(std::move(c));
  }

  void endRow() {
    ++rowNumber;
    if (!error.empty()) {
      row.clear();
      return;
    }
    if (!headerRead)
      takeHeader();
    else
      takeContact();
    row.clear();
  }

  static void onField(void *data, std::size_t length, void *self) {
    static_cast<CsvState *>(self)->row.emplace_back(static_cast<const char *>(data), length);
  }
  static void onRow(int, void *self) { static_cast<CsvState *>(self)->endRow(); }

  void parse(std::string_view bytes) {
    if (!error.empty() || bytes.empty())
      return;
    if (csv_parse(&parser, bytes.data(), bytes.size(), onField, onRow, this) != bytes.size())
      error = std::string("cannot be read as CSV: ") + csv_strerror(csv_error(&parser));
  }

  // Semicolons when the first line holds them and no commas (spreadsheets
  // set to a decimal comma write those).
  void chooseDelimiter() {
    std::string_view line = firstLine;
    line = line.substr(0, line.find_first_of("\r\n"));
    if (line.find(';') != std::string_view::npos && line.find(',') == std::string_view::npos)
      csv_set_delim(&parser, ';');
    delimiterChosen = true;
    std::string gathered = std::move(firstLine);
    firstLine.clear();
    parse(gathered);
  }

  void feed(std::string_view bytes) {
    std::string clean;
    if (bytes.find('\0') != std::string_view::npos) {
      sawNul = true;
      clean.assign(bytes);
      std::erase(clean, '\0');
      bytes = clean;
    }
    if (delimiterChosen) {
      parse(bytes);
      return;
    }
    firstLine.append(bytes);
    if (firstLine.find_first_of("\r\n") != std::string::npos || firstLine.size() > 64 * 1024)
      chooseDelimiter();
  }
};

CsvReader::CsvReader() : state(std::make_unique<CsvState>()) {}
CsvReader::~CsvReader() = default;
CsvReader::CsvReader(CsvReader &&) noexcept = default;
CsvReader &CsvReader::operator=(CsvReader &&) noexcept = default;

void feedCsv(CsvReader &reader, std::string_view bytes) {
  reader.state->feed(bytes);
}

CsvResult finishCsv(CsvReader &reader) {
  CsvState &s = *reader.state;
  if (!s.delimiterChosen)
    s.chooseDelimiter();
  // Lenient while reading (a stray quote inside a field is kept as text);
  // only a quoted field still open at the end is an error.
  csv_set_opts(&s.parser, CSV_STRICT | CSV_STRICT_FINI);
  if (s.error.empty() && csv_fini(&s.parser, CsvState::onField, CsvState::onRow, &s) != 0)
    s.error = "a quoted field is not closed at the end of the file";
  CsvResult result;
  if (s.error.empty() && !s.headerRead)
    s.error = "is empty";
  result.error = s.error;
  result.contacts = std::move(s.contacts);
  result.reports = std::move(s.reports);
  if (s.sawNul)
    result.reports.insert(result.reports.begin(), "NUL bytes in the input were left out");
  return result;
}

} // namespace converter
