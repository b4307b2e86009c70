/*
 * Turns CSV bytes, arriving in pieces of whatever size, into contacts. Each piece goes to
 * CsvState, which drops NUL bytes and holds the text back until the first line is there to choose
 * the delimiter; from then on FieldCap shortens overlong fields and libcsv calls onField and
 * onRow. endRow makes columns of the first row and contacts of the later ones, going by the role
 * of each column. finishCsv must come last: it flushes what is still held, lets the parser deliver
 * a last row without a line end, and gathers the reports. Once an error is set, later input is
 * ignored.
 */
#include "converter/csv_reader.h"

#include "base/text.h"
#include "converter/problem_tally.h"
#include "converter/text_encoding.h"

#include <csv.h>

#include <algorithm>
#include <optional>

namespace converter {
namespace {

// What takeContact does with a cell. Name and Formatted fill the same field of the contact; a
// PhoneType cell is not stored itself but gives the kind to the numbers of its group. Ignored is
// the default, so an unknown column still takes up its place in the row.
enum class Role { Ignored, Initials, Name, Given, Family, Formatted, Organisation, Title, Note,
                  Remark, Number, PhoneType };

// One for each header field kept, in the same order, so that columns[i] describes row[i]. The kind
// comes from the table of names and the group from a paired phone column; no column has both.
struct Column {
  Role role = Role::Ignored;
  std::string kind;  // of a Number column
  std::string group; // "phone 1" for Google's "Phone 1 - Type" / "Phone 1 - Value"
};

// The whole header name has to be equal, after trimming and lowering in columnFor. A part of a
// name does not match, so each spelling needs a line of its own.
struct Named {
  std::string_view name; // A-Z lowered, other letters as the exporters write them
  Role role;
  std::string_view kind; // of a Number column: the remark it gives
};

// The header names of the exporters. A language is one more block of lines.
constexpr Named NAMED[] = {
    // Our own columns.
    {"initials", Role::Initials, ""},
    {"name", Role::Name, ""},
    {"remark", Role::Remark, ""},
    {"number", Role::Number, ""},
    // English: Google, Outlook, Thunderbird.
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
    {"other phone", Role::Number, "other"},
    {"assistant's phone", Role::Number, "assistant"},
    {"callback", Role::Number, "callback"},
    {"isdn", Role::Number, "ISDN"},
    {"radio phone", Role::Number, "radio"},
    {"telex", Role::Number, "telex"},
    {"tty/tdd phone", Role::Number, "TTY/TDD"},
    {"phone", Role::Number, ""},
    {"phone number", Role::Number, ""},
    {"telephone", Role::Number, ""},
    {"telephone number", Role::Number, ""},
    {"tel", Role::Number, ""},
    {"tel.", Role::Number, ""},
    {"mobile", Role::Number, "mobile"},
    {"cell", Role::Number, "mobile"},
    {"cell phone", Role::Number, "mobile"},
    // German: Outlook, Thunderbird.
    {"initialen", Role::Initials, ""},
    {"vorname", Role::Given, ""},
    {"nachname", Role::Family, ""},
    {"anzeigename", Role::Formatted, ""},
    {"firma", Role::Organisation, ""},
    {"position", Role::Title, ""},
    {"arbeitstitel", Role::Title, ""},
    {"notizen", Role::Note, ""},
    {"telefon gesch\u00e4ftlich", Role::Number, "work"},
    {"telefon gesch\u00e4ftlich 2", Role::Number, "work"},
    {"telefon firma", Role::Number, "work"},
    {"tel. dienstlich", Role::Number, "work"},
    {"telefon privat", Role::Number, "home"},
    {"telefon privat 2", Role::Number, "home"},
    {"tel. privat", Role::Number, "home"},
    {"mobiltelefon", Role::Number, "mobile"},
    {"mobil-tel.-nr.", Role::Number, "mobile"},
    {"fax gesch\u00e4ftlich", Role::Number, "fax"},
    {"fax privat", Role::Number, "fax"},
    {"weiteres fax", Role::Number, "fax"},
    {"fax-nummer", Role::Number, "fax"},
    {"pager-nummer", Role::Number, "pager"},
    {"autotelefon", Role::Number, "car"},
    {"haupttelefon", Role::Number, ""},
    {"weiteres telefon", Role::Number, "other"},
    {"telefon assistent", Role::Number, "assistant"},
    {"r\u00fcckmeldung", Role::Number, "callback"},
    {"funktelefon", Role::Number, "radio"},
    {"texttelefon", Role::Number, "TTY/TDD"},
    {"telefon", Role::Number, ""},
    {"telefonnummer", Role::Number, ""},
    {"rufnummer", Role::Number, ""},
    {"handy", Role::Number, "mobile"},
    {"mobil", Role::Number, "mobile"},
    {"mobilnummer", Role::Number, "mobile"},
    // French: Outlook, Thunderbird.
    {"initiales", Role::Initials, ""},
    {"pr\u00e9nom", Role::Given, ""},
    {"nom", Role::Family, ""},
    {"nom de famille", Role::Family, ""},
    {"nom \u00e0 afficher", Role::Formatted, ""},
    {"soci\u00e9t\u00e9", Role::Organisation, ""},
    {"titre", Role::Title, ""},
    {"fonction", Role::Title, ""},
    {"t\u00e9l\u00e9phone bureau", Role::Number, "work"},
    {"t\u00e9l\u00e9phone bureau 2", Role::Number, "work"},
    {"t\u00e9l\u00e9phone soci\u00e9t\u00e9", Role::Number, "work"},
    {"t\u00e9l. professionnel", Role::Number, "work"},
    {"t\u00e9l\u00e9phone domicile", Role::Number, "home"},
    {"t\u00e9l\u00e9phone domicile 2", Role::Number, "home"},
    {"t\u00e9l. personnel", Role::Number, "home"},
    {"t\u00e9l\u00e9phone mobile", Role::Number, "mobile"},
    {"t\u00e9l. mobile", Role::Number, "mobile"},
    {"portable", Role::Number, "mobile"},
    {"t\u00e9l\u00e9copie bureau", Role::Number, "fax"},
    {"t\u00e9l\u00e9copie domicile", Role::Number, "fax"},
    {"autre t\u00e9l\u00e9copie", Role::Number, "fax"},
    {"fax", Role::Number, "fax"},
    {"r\u00e9cepteur de radiomessagerie", Role::Number, "pager"},
    {"t\u00e9l\u00e9phone voiture", Role::Number, "car"},
    {"t\u00e9l\u00e9phone principal", Role::Number, ""},
    {"autre t\u00e9l\u00e9phone", Role::Number, "other"},
    {"t\u00e9l\u00e9phone", Role::Number, ""},
    {"num\u00e9ro de t\u00e9l\u00e9phone", Role::Number, ""},
    {"t\u00e9l.", Role::Number, ""},
    {"t\u00e9l", Role::Number, ""},
    // Spanish: Outlook, Thunderbird.
    {"iniciales", Role::Initials, ""},
    {"nombre", Role::Given, ""},
    {"apellidos", Role::Family, ""},
    {"nombre para mostrar", Role::Formatted, ""},
    {"organizaci\u00f3n", Role::Organisation, ""},
    {"compa\u00f1\u00eda", Role::Organisation, ""},
    {"puesto", Role::Title, ""},
    {"notas", Role::Note, ""},
    {"tel\u00e9fono del trabajo", Role::Number, "work"},
    {"tel\u00e9fono del trabajo 2", Role::Number, "work"},
    {"tel\u00e9fono de la compa\u00f1\u00eda", Role::Number, "work"},
    {"tel\u00e9fono particular", Role::Number, "home"},
    {"tel\u00e9fono particular 2", Role::Number, "home"},
    {"tel\u00e9fono m\u00f3vil", Role::Number, "mobile"},
    {"n\u00famero de m\u00f3vil", Role::Number, "mobile"},
    {"fax del trabajo", Role::Number, "fax"},
    {"fax particular", Role::Number, "fax"},
    {"otro fax", Role::Number, "fax"},
    {"n\u00famero de fax", Role::Number, "fax"},
    {"localizador", Role::Number, "pager"},
    {"n\u00famero de buscapersonas", Role::Number, "pager"},
    {"tel\u00e9fono del autom\u00f3vil", Role::Number, "car"},
    {"tel\u00e9fono principal", Role::Number, ""},
    {"otro tel\u00e9fono", Role::Number, "other"},
    {"tel\u00e9fono", Role::Number, ""},
    {"n\u00famero de tel\u00e9fono", Role::Number, ""},
    {"m\u00f3vil", Role::Number, "mobile"},
    {"celular", Role::Number, "mobile"},
    // Italian, Dutch, Polish, Portuguese: the plain telephone columns.
    {"telefono", Role::Number, ""},
    {"numero di telefono", Role::Number, ""},
    {"cellulare", Role::Number, "mobile"},
    {"telefoon", Role::Number, ""},
    {"telefoonnummer", Role::Number, ""},
    {"mobiel", Role::Number, "mobile"},
    {"numer telefonu", Role::Number, ""},
    {"telefon kom\u00f3rkowy", Role::Number, "mobile"},
    {"telefone", Role::Number, ""},
    {"n\u00famero de telefone", Role::Number, ""},
    {"telem\u00f3vel", Role::Number, "mobile"},
};

// The role of a header name, in any case.
Column columnFor(std::string name) {
  name = console::lowerCase(console::trimBoth(name));
  for (const Named &n : NAMED)
    if (name == n.name)
      return Column{n.role, std::string(n.kind), {}};
  // Google: "Phone 1 - Type" (or "- Label") and "Phone 1 - Value".
  if (name.starts_with("phone ")) {
    // "phone 1 - value" has its dash at 7: the group is the first 7 characters, "phone 1", and the
    // part starts at 10, "value". The type column of the same number gets the same group, which is
    // how takeContact pairs the two.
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

// Google's phone types: "Mobile", "* Work" (the starred one is the primary);
// a label of the user's own is kept as written.
void setKindOfType(Phone &phone, std::string_view type) {
  std::string written = console::trimBoth(type);
  // "* Work" becomes "Work" here and then the kind "work".
  if (written.starts_with("*"))
    written = console::trimBoth(written.substr(1));
  std::string lower = console::lowerCase(written);
  phone.ownLabel = false;
  // Found anywhere in the label and tested first: "Work Fax" equals none of the known types below
  // and would otherwise be kept as a label of the user's own.
  if (lower.find("fax") != std::string::npos) {
    phone.kind = "fax";
    return;
  }
  if (lower == "cell" || lower == "iphone") {
    phone.kind = "mobile";
    return;
  }
  for (std::string_view known : {"mobile", "work", "home", "pager", "main", "other"})
    if (lower == known) {
      phone.kind = lower;
      return;
    }
  // Keeps the user's capitals, not the lowered copy. An empty type ends here too: it leaves the
  // kind empty and does not count as a label.
  phone.kind = written;
  phone.ownLabel = !written.empty();
}

constexpr std::string_view GOOGLE_NUMBER_SEPARATOR = " ::: ";

// The numbers of a Number cell (Google joins several with " ::: "); those
// of a Google phone group noted with it, for its type to give their kind.
void addNumbers(Contact &c, const Column &col, std::string_view value,
                std::vector<std::pair<std::size_t, std::string>> &groupPhones) {
  std::string_view rest = value;
  while (!rest.empty()) {
    // For "123 ::: 456" the separator is found at 3 and the rest starts at 8. At the last number
    // find gives npos, which makes substr take all that remains and then ends the loop.
    std::size_t sep = rest.find(GOOGLE_NUMBER_SEPARATOR);
    std::string number = console::trimBoth(rest.substr(0, sep));
    if (!number.empty()) {
      // The index is taken before the push, so it is that of the phone about to be added. An index
      // stays valid when the vector grows, which a pointer would not.
      if (!col.group.empty())
        groupPhones.emplace_back(c.phones.size(), col.group);
      c.phones.push_back(Phone{number, col.kind, {}, false});
      c.phones.back().keptApart = !col.group.empty();
    }
    rest = sep == std::string_view::npos ? std::string_view()
                                          : rest.substr(sep + GOOGLE_NUMBER_SEPARATOR.size());
  }
}

// No record holds more than a line of a field: one longer than this is cut
// before the parser ever buffers it, and a row's columns past what the
// header names (or a header's past this many) are not kept.
constexpr std::size_t MAX_FIELD = 64 * 1024;
constexpr std::size_t MAX_COLUMNS = 4096;

// Follows the quoting as the parser will, to drop what a field holds past
// MAX_FIELD + 1 bytes (the one more tells the field was longer) before the
// parser sees it.
struct FieldCap {
  // Kept from one call of pass to the next, as a field or a pair of quotes may be split between
  // two pieces. In QuoteInQuoted a quote has been read but not yet handed on; in AfterQuote blanks
  // have followed a quote that may have closed the field.
  enum class At { FieldStart, Unquoted, Quoted, QuoteInQuoted, AfterQuote };
  At at = At::FieldStart;
  // An escaped pair of quotes counts as one byte, and blanks ahead of the field are not counted.
  std::size_t length = 0;
  // Has to be the parser's delimiter, or the two would disagree on where a field ends;
  // chooseDelimiter sets both.
  char delimiter = ',';

  // The bytes to hand on, appended to `out`.
  void pass(std::string_view bytes, std::string &out) {
    for (char c : bytes) {
      bool ends = c == delimiter || c == '\r' || c == '\n';
      switch (at) {
      case At::FieldStart:
        if (c == '"')
          at = At::Quoted;
        else if (!ends && c != ' ' && c != '\t')
          at = At::Unquoted, length = 1;
        out += c;
        break;
      case At::Unquoted:
        // Of a field of 70000 bytes, 65537 are handed on and the rest dropped. onField then sees a
        // length above 65536, cuts the last byte and marks the row as cut. The delimiter or line
        // end is always handed on, whatever the length.
        if (ends)
          at = At::FieldStart, length = 0;
        else if (++length > MAX_FIELD + 1)
          break;
        out += c;
        break;
      case At::Quoted:
        if (c == '"') {
          at = At::QuoteInQuoted; // an escaped quote or the closing one: the next byte tells
          break;
        }
        if (++length <= MAX_FIELD + 1)
          out += c;
        break;
      case At::QuoteInQuoted:
        // The pair is handed on whole or dropped whole. Half of one would look to the parser like
        // the closing quote and end the field too early.
        if (c == '"') {
          at = At::Quoted;
          if (++length <= MAX_FIELD + 1)
            out += "\"\"";
          break;
        }
        // Handed on even when the field is past its limit: without its closing quote a cut field
        // would stay open and swallow the rows after it.
        out += '"';
        out += c;
        // A delimiter or line end proves that the quote closed the field. A blank leaves it
        // undecided, and another byte means the quote was a stray one inside the text, so the
        // field goes on as quoted.
        if (ends)
          at = At::FieldStart, length = 0;
        else
          at = c == ' ' || c == '\t' ? At::AfterQuote : At::Quoted;
        break;
      case At::AfterQuote:
        out += c;
        if (ends)
          at = At::FieldStart, length = 0;
        else if (c != ' ' && c != '\t')
          at = At::Quoted;
        break;
      }
    }
  }
  // A closing quote held back at the end of the input.
  void finish(std::string &out) {
    // Only a held quote is added. A field still in Quoted gets nothing, so that the parser can
    // tell it was never closed.
    if (at == At::QuoteInQuoted)
      out += '"';
    at = At::FieldStart;
  }
};

} // namespace

// All that has to last between two pieces of input. onField fills row and its two flags, and
// endRow uses and clears them, so they describe one row at a time.
struct CsvState {
  csv_parser parser{};
  bool delimiterChosen = false;
  std::string firstLine; // gathered until the delimiter is chosen
  bool sawNul = false;
  FieldCap cap;
  std::string capped; // the piece being parsed, as the cap leaves it
  std::vector<std::string> row;
  bool rowCut = false;      // a field of it was longer than MAX_FIELD
  bool rowTooWide = false;  // it has more fields than are kept
  // Counts the rows the parser delivers, with the header as 1; the first row after it is therefore
  // 2 in the reports.
  long rowNumber = 0;
  std::vector<Column> columns;
  bool headerRead = false;
  // Our own four columns: an empty Initials cell is an empty column then,
  // not one to derive.
  bool ownLayout = false;
  // The header names a column of telephone numbers; without one, how many
  // contacts there were, and the header to name.
  bool numberColumn = false;
  long withoutNumbers = 0;
  std::string header;
  ProblemTally tally;
  std::vector<Contact> contacts;
  std::vector<std::string> reports;
  std::string error;

  // Options of 0 keep libcsv lenient until finishCsv makes it strict. The parser owns a buffer
  // that csv_free releases, which is why a state cannot be copied: two would free the same one.
  CsvState() { csv_init(&parser, 0); }
  ~CsvState() { csv_free(&parser); }
  CsvState(const CsvState &) = delete;
  CsvState &operator=(const CsvState &) = delete;

  // Adds a column for each field, known or not, since takeContact looks them up by position.
  void takeHeader() {
    for (std::size_t i = 0; i < row.size(); ++i) {
      std::string name = row[i];
      // A UTF-8 byte order mark would stick to the first name and keep it from matching the table.
      if (i == 0 && name.starts_with("\xEF\xBB\xBF"))
        name = name.substr(3);
      // A German Outlook writes its header in Windows-1252 as well.
      name = asUtf8(name).text;
      columns.push_back(columnFor(name));
      // In the table only "remark" has this role, so that one column is what tells our own layout
      // from an exporter's.
      ownLayout = ownLayout || columns.back().role == Role::Remark;
    }
    // A header with names but no numbers passes this test: its contacts are counted and reported
    // at the end. One with only, say, an organisation column is refused as no address book.
    bool known = std::any_of(columns.begin(), columns.end(), [](const Column &c) {
      return c.role == Role::Number || c.role == Role::Name || c.role == Role::Given ||
             c.role == Role::Family || c.role == Role::Formatted;
    });
    numberColumn = std::any_of(columns.begin(), columns.end(),
                               [](const Column &c) { return c.role == Role::Number; });
    if (!known)
      error = "the first line (" + headerText() +
              ") names no column of names or telephone numbers: not an address book CSV";
    headerRead = true;
  }

  // The header as the messages quote it.
  std::string headerText() const {
    // Built from row, so it has to be called before endRow clears it.
    std::string text;
    for (std::size_t i = 0; i < row.size(); ++i)
      text += (i ? "," : "") + asUtf8(row[i]).text;
    if (text.starts_with("\xEF\xBB\xBF"))
      text = text.substr(3);
    return "\"" + shortened(text) + "\"";
  }

  // Makes one contact of the row. Types and numbers of phone groups are gathered on the way and
  // matched only after the loop, so a type column may stand before or after its value column.
  void takeContact() {
    // Tested before anything is counted, so a row of empty cells is neither a contact nor one of
    // those reported as left out.
    if (std::all_of(row.begin(), row.end(), [](const std::string &f) { return console::isBlank(f); }))
      return;
    if (!numberColumn) {
      ++withoutNumbers; // said once for them all
      return;
    }
    Contact c;
    std::vector<std::pair<std::string, std::string>> groupTypes;
    std::vector<std::pair<std::size_t, std::string>> groupPhones;
    bool guessed = false;
    // A row may be shorter than the header; the contact's remaining fields then keep their
    // defaults.
    for (std::size_t i = 0; i < row.size() && i < columns.size(); ++i) {
      AsUtf8 field = asUtf8(row[i]);
      // Any cell counts here, even one in an ignored column, but the row is tallied once however
      // many cells were guessed.
      guessed = guessed || field.guessed;
      std::string value = console::trimBoth(field.text);
      const Column &col = columns[i];
      switch (col.role) {
      case Role::Ignored: break;
      case Role::Initials:
        c.initials = value;
        c.initialsGiven = !value.empty() || ownLayout;
        break;
      case Role::Name:
      case Role::Formatted:
        // Several columns can supply this name; the first one that is not blank wins.
        if (c.formatted.empty())
          c.formatted = value;
        break;
      case Role::Given: c.given = value; break;
      case Role::Family: c.family = value; break;
      case Role::Organisation: c.organisation = value; break;
      case Role::Title: c.title = value; break;
      // Takes the text as it was before trimming, unlike the other fields.
      case Role::Note: c.note = field.text; break;
      case Role::Remark: c.remark = value; break;
      case Role::PhoneType: groupTypes.emplace_back(col.group, value); break;
      case Role::Number: addNumbers(c, col, value, groupPhones); break;
      }
    }
    // A group can have several phones, when its cell joined them with the separator, and the type
    // is then given to each. Without a type column the kind stays empty.
    for (const auto &[index, group] : groupPhones)
      for (const auto &[typeGroup, type] : groupTypes)
        if (typeGroup == group)
          setKindOfType(c.phones[index], type);
    if (guessed)
      tallyProblem(tally, "not UTF-8, read as Windows-1252", rowNumber);
    if (rowTooWide)
      tallyProblem(tally, "more fields than the header names, the extra ones left out", rowNumber);
    if (rowCut)
      tallyProblem(tally, "a field longer than " + std::to_string(MAX_FIELD / 1024) +
                              " KB, cut to that", rowNumber);
    contacts.push_back(std::move(c));
  }

  // Runs for each row the parser ends. Every way out clears row and both flags, as onField goes on
  // adding to them for the next row.
  void endRow() {
    ++rowNumber;
    // takeHeader can refuse the file in the middle of a piece, and libcsv still delivers the rest
    // of that piece. Those rows are dropped here.
    if (!error.empty()) {
      row.clear();
      rowCut = rowTooWide = false;
      return;
    }
    if (!headerRead) {
      if (rowTooWide)
        reports.push_back("the first line names more than " + std::to_string(MAX_COLUMNS) +
                          " columns: those past them are passed over");
      takeHeader();
      // Saved now for finishCsv, which may have to quote the header long after row has been
      // reused.
      header = headerText();
    } else {
      takeContact();
    }
    row.clear();
    rowCut = rowTooWide = false;
  }

  // libcsv is a C library and takes plain function pointers, so the state comes back through the
  // pointer that was given to csv_parse or csv_fini.
  static void onField(void *data, std::size_t length, void *self) {
    auto &s = *static_cast<CsvState *>(self);
    // Under a header of 4 columns the fifth field of a row is dropped and marks the row as too
    // wide. The header itself has no column count to go by yet and is held to MAX_COLUMNS.
    if (s.row.size() >= (s.headerRead ? s.columns.size() : MAX_COLUMNS)) {
      s.rowTooWide = true;
      return;
    }
    if (length > MAX_FIELD) {
      length = MAX_FIELD;
      s.rowCut = true;
    }
    s.row.emplace_back(static_cast<const char *>(data), length);
  }
  static void onRow(int, void *self) { static_cast<CsvState *>(self)->endRow(); }

  void parse(std::string_view bytes) {
    if (!error.empty() || bytes.empty())
      return;
    capped.clear();
    cap.pass(bytes, capped);
    // libcsv returns how many bytes it took; fewer than it was given means it stopped at an error.
    // The rows completed in this piece have gone through endRow by the time it returns.
    if (csv_parse(&parser, capped.data(), capped.size(), onField, onRow, this) != capped.size())
      error = std::string("cannot be read as CSV: ") + csv_strerror(csv_error(&parser));
  }

  // Semicolons when the first line holds them and no commas (spreadsheets
  // set to a decimal comma write those).
  void chooseDelimiter() {
    std::string_view line = firstLine;
    line = line.substr(0, line.find_first_of("\r\n"));
    if (line.find(';') != std::string_view::npos && line.find(',') == std::string_view::npos) {
      // Both are told before the first byte is parsed. "Name;Phone" switches to semicolons, while
      // "Name;Phone,Mobile" keeps the comma.
      csv_set_delim(&parser, ';');
      cap.delimiter = ';';
    }
    delimiterChosen = true;
    // This may hold more than the first line, namely the rest of the piece that completed it, and
    // all of it is parsed. Later pieces go straight to parse.
    std::string gathered = std::move(firstLine);
    firstLine.clear();
    parse(gathered);
  }

  void feed(std::string_view bytes) {
    std::string clean;
    if (bytes.find('\0') != std::string_view::npos) {
      sawNul = true;
      clean.assign(bytes);
      // The view is pointed at the copy, which lives until the end of this function. Input without
      // NUL bytes is not copied for this.
      std::erase(clean, '\0');
      bytes = clean;
    }
    if (delimiterChosen) {
      parse(bytes);
      return;
    }
    firstLine.append(bytes);
    // A first line may arrive over several pieces, so the whole of the gathered text is searched.
    // The size limit keeps a file without line ends from being gathered in full.
    if (firstLine.find_first_of("\r\n") != std::string::npos || firstLine.size() > 64 * 1024)
      chooseDelimiter();
  }
};

CsvReader::CsvReader() : state(std::make_unique<CsvState>()) {}
// Defined here and not in the header, where CsvState is only declared: unique_ptr needs the
// complete type to delete it.
CsvReader::~CsvReader() = default;
CsvReader::CsvReader(CsvReader &&) noexcept = default;
CsvReader &CsvReader::operator=(CsvReader &&) noexcept = default;

void feedCsv(CsvReader &reader, std::string_view bytes) {
  reader.state->feed(bytes);
}

// This is the vector that takeContact appends to, not a copy. What the caller leaves in it will
// still be there after the next piece and is handed over again by finishCsv.
std::vector<Contact> &takeCsvContacts(CsvReader &reader) {
  return reader.state->contacts;
}

// Ends the read; the reader is used up afterwards, as its contacts and reports are moved out. The
// steps keep their order: delimiter, held quote, end of parsing, and only then the messages that
// depend on the last row.
CsvResult finishCsv(CsvReader &reader) {
  CsvState &s = *reader.state;
  // A file of one short line without a line end has never been parsed up to here.
  if (!s.delimiterChosen)
    s.chooseDelimiter();
  // Lenient while reading (a stray quote inside a field is kept as text);
  // only a quoted field still open at the end is an error.
  std::string held;
  s.cap.finish(held);
  s.parse(held);
  // Set after the last csv_parse, so that strictness bears only on the end of the input. csv_fini
  // also delivers a last row that has no line end, through the same two callbacks.
  csv_set_opts(&s.parser, CSV_STRICT | CSV_STRICT_FINI);
  if (s.error.empty() && csv_fini(&s.parser, CsvState::onField, CsvState::onRow, &s) != 0)
    s.error = "a quoted field is not closed at the end of the file";
  CsvResult result;
  // Asked after csv_fini, because a header without a line end is only read there.
  if (s.error.empty() && !s.headerRead)
    s.error = "is empty";
  result.error = s.error;
  result.contacts = std::move(s.contacts);
  result.reports = std::move(s.reports);
  for (std::string &line : tallyLines(s.tally, "line", "lines"))
    result.reports.push_back(std::move(line));
  if (s.withoutNumbers > 0)
    result.reports.push_back("the first line (" + s.header +
                             ") names no column of telephone numbers (such as \"Phone\" or "
                             "\"Mobile Phone\"): its " + std::to_string(s.withoutNumbers) +
                             (s.withoutNumbers == 1 ? " contact" : " contacts") + " left out");
  // Put ahead of the other reports, since it concerns the input as a whole.
  if (s.sawNul)
    result.reports.insert(result.reports.begin(), "NUL bytes in the input were left out");
  return result;
}

} // namespace converter
