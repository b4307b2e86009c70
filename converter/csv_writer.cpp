/*
 * Builds the whole CSV text in memory from records in CP437. Our own layout turns each record into
 * a row; Google's first groups the records into persons and finds the largest number of phones,
 * because the header and each row need the same number of columns. Fields are converted to UTF-8
 * before quoting.
 */
#include "converter/csv_writer.h"

#include "converter/persons.h"
#include "converter/text_encoding.h"

#include <algorithm>

namespace converter {
namespace {

std::string utf8Field(const std::string &text) {
  // A leading blank needs quotes as well, because a CSV parser such as libcsv drops blanks ahead
  // of an unquoted field. Inside the quotes a quote is doubled: a"b is written as "a""b".
  if (text.find_first_of(",\"\r\n") == std::string::npos && text.find_first_of(" \t") != 0)
    return text;
  std::string out = "\"";
  for (char c : text) {
    if (c == '"')
      out += '"';
    out += c;
  }
  return out + "\"";
}

std::string csvField(const std::string &cp437) {
  return utf8Field(fromCp437(cp437));
}

// Google's own phone types for the kinds; any other remark is the label.
std::string googleType(const std::string &remark) {
  std::string_view kind = phoneKindOfRemark(remark);
  if (kind == "cell")
    return "Mobile";
  if (kind == "work")
    return "Work";
  if (kind == "home")
    return "Home";
  if (kind == "fax")
    return "Work Fax";
  if (kind == "pager")
    return "Pager";
  return remark;
}

// The person's organisation: the first remark that names no kind of
// telephone, its records then written with a blank label, which reads back
// as the organisation. None when a record has a blank remark, which must
// read back blank.
std::string organisationOf(const Person &p) {
  // A later remark that also names no kind of telephone is not lost: googleRow writes it as the
  // label of its phone.
  std::string organisation;
  for (const directory::RecordFields &r : p.records) {
    std::string remark = fromCp437(r.remark);
    if (remark.empty())
      return {};
    if (organisation.empty() && phoneKindOfRemark(remark).empty())
      organisation = remark;
  }
  return organisation;
}

// Needs a person with at least one record, as name and initials are taken from the first.
std::string googleRow(const Person &p, std::size_t phones) {
  std::string name = fromCp437(p.records.front().name);
  NameParts parts = nameParts(name);
  std::string formatted = parts.given.empty() ? parts.family : parts.given + " " + parts.family;
  std::string organisation = organisationOf(p);
  std::string row = utf8Field(formatted) + "," + utf8Field(parts.given) + "," +
                    utf8Field(parts.family) + "," + csvField(p.records.front().initials) + "," +
                    utf8Field(organisation);
  for (std::size_t i = 0; i < phones; ++i) {
    // Fills up with empty pairs: with 3 phones in the header, a person with 1 gets two of them.
    if (i >= p.records.size()) {
      row += ",,";
      continue;
    }
    std::string remark = fromCp437(p.records[i].remark);
    row += "," + utf8Field(remark == organisation ? std::string() : googleType(remark)) + "," +
           csvField(p.records[i].number);
  }
  return row + "\r\n";
}

std::string googleText(const std::vector<directory::RecordFields> &records) {
  std::vector<Person> persons = personsOf(records);
  // Starts at 1, so that the header has a phone column even when there are no records.
  std::size_t phones = 1;
  for (const Person &p : persons)
    phones = std::max(phones, p.records.size());
  std::string out = "Name,Given Name,Family Name,Initials,Organization 1 - Name";
  for (std::size_t i = 1; i <= phones; ++i)
    out += ",Phone " + std::to_string(i) + " - Type,Phone " + std::to_string(i) + " - Value";
  out += "\r\n";
  for (const Person &p : persons)
    out += googleRow(p, phones);
  return out;
}

} // namespace

std::string csvText(const std::vector<directory::RecordFields> &records, CsvLayout layout) {
  if (layout == CsvLayout::Google)
    return googleText(records);
  std::string out = "Initials,Name,Remark,Number\r\n";
  for (const directory::RecordFields &r : records)
    out += csvField(r.initials) + "," + csvField(r.name) + "," + csvField(r.remark) + "," +
           csvField(r.number) + "\r\n";
  return out;
}

} // namespace converter
