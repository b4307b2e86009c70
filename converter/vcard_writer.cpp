/*
 * Turns directory records into vCard 3.0 or 4.0 text. Records are grouped into persons, each
 * person becomes one card, and the cards are joined in that order. Text from a record is converted
 * from CP437 to UTF-8 first, then escaped, and folded last, once its content line is complete. The
 * helpers for single values and lines keep no state, so they also serve for a line outside a whole
 * card.
 */
#include "converter/vcard_writer.h"

#include "base/text.h"
#include "converter/text_encoding.h"

#include <algorithm>

namespace converter {

std::string escapedValue(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';')
      out += '\\';
    out += c;
  }
  return out;
}

namespace {

constexpr std::size_t FOLD_WIDTH = 75;

// One content line, folded so no line passes 75 bytes and no UTF-8
// character is split.
void appendLine(std::string &out, const std::string &line) {
  std::size_t start = 0;
  std::size_t width = FOLD_WIDTH;
  while (line.size() - start > width) {
    // The cut moves back while it points at a UTF-8 continuation byte (10xxxxxx), so the next
    // piece begins with a whole character. A two-byte character at offsets 74 and 75 moves the cut
    // from 75 to 74.
    std::size_t cut = start + width;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
      --cut;
    out.append(line, start, cut - start);
    out += "\r\n ";
    start = cut;
    // The space that opens a continuation line counts towards its 75 bytes, leaving 74 for
    // content.
    width = FOLD_WIDTH - 1;
  }
  out.append(line, start, std::string::npos);
  out += "\r\n";
}

// A number a tel: URI can hold as it is (visual separators only).
bool fitsTelUri(std::string_view number) {
  // Without this test an empty number would pass the loop and give a bare "tel:".
  if (number.empty())
    return false;
  for (std::size_t i = 0; i < number.size(); ++i) {
    char c = number[i];
    bool digit = c >= '0' && c <= '9';
    if (!(digit || c == '-' || c == '.' || c == '(' || c == ')' || c == '*' || c == '#' ||
          (c == '+' && i == 0)))
      return false;
  }
  return true;
}

} // namespace

std::string foldedLine(const std::string &line) {
  std::string out;
  appendLine(out, line);
  return out;
}

// RFC 3966 wants a tel: URI global or with its context: the home country
// gives both; without one the number goes as written where it can.
std::optional<std::string> telUriOf(const std::string &number, const directory::HomeCountry &home) {
  // With a home region the answer of directory::telUri is final: when it gives none, the number is
  // not tried as written.
  if (!home.region.empty())
    return directory::telUri(number, home);
  if (fitsTelUri(number))
    return "tel:" + number;
  return std::nullopt;
}

std::string telephoneValue(const std::string &number, bool asUri,
                           const directory::HomeCountry &home) {
  std::optional<std::string> uri = asUri ? telUriOf(number, home) : std::nullopt;
  return uri ? *uri : escapedValue(number);
}

std::string noteOfRecords(const std::vector<directory::RecordFields> &records) {
  std::vector<std::string> notes;
  for (const directory::RecordFields &r : records) {
    std::string remark = fromCp437(r.remark);
    if (!remark.empty() && phoneKindOfRemark(remark).empty() &&
        std::find(notes.begin(), notes.end(), remark) == notes.end())
      notes.push_back(remark);
  }
  std::string note;
  // The separator is a backslash and an n, vCard's escaped line break. It is added after escaping,
  // which would double its backslash: "a,b" and "c" become a\,b\nc.
  for (const std::string &n : notes)
    note += (note.empty() ? "" : "\\n") + escapedValue(n);
  return note;
}

std::string telephoneLine(const std::string &number, std::string_view kind, VcardVersion version,
                          const directory::HomeCountry &home) {
  std::string line = "TEL";
  if (version == VcardVersion::V4) {
    std::optional<std::string> uri = telUriOf(number, home);
    if (uri)
      line += ";VALUE=uri";
    if (!kind.empty())
      line += ";TYPE=" + std::string(kind);
    return line + ":" + (uri ? *uri : escapedValue(number));
  }
  if (!kind.empty())
    line += ";TYPE=" + console::upperCase(kind);
  return line + ":" + escapedValue(number);
}

std::string personCard(const Person &person, VcardVersion version,
                       const directory::HomeCountry &home) {
  // The person must have at least one record; the name and initials of the card come from the
  // first.
  const directory::RecordFields &first = person.records.front();
  std::string name = fromCp437(first.name);
  NameParts parts = nameParts(name);
  std::string formatted = parts.given.empty() ? parts.family : parts.given + " " + parts.family;
  std::string out;
  appendLine(out, "BEGIN:VCARD");
  appendLine(out, version == VcardVersion::V4 ? "VERSION:4.0" : "VERSION:3.0");
  appendLine(out, "PRODID:" + std::string(ZAM_PRODID));
  appendLine(out, "UID:" + person.uid);
  // N has five components, the last three left empty; the semicolons between them stay outside
  // escapedValue to remain separators.
  appendLine(out, "N:" + escapedValue(parts.family) + ";" + escapedValue(parts.given) + ";;;");
  appendLine(out, "FN:" + escapedValue(formatted));
  // Written even when empty, so the initials come back as they were.
  appendLine(out, "X-ZAM-INITIALS:" + escapedValue(fromCp437(first.initials)));
  // What other programs show of the remarks that name no kind of telephone.
  if (std::string note = noteOfRecords(person.records); !note.empty())
    appendLine(out, "NOTE:" + note);
  for (const directory::RecordFields &r : person.records) {
    // A record without a number gets neither TEL nor X-ZAM-REMARK, which keeps the two in step,
    // though its remark can still appear in NOTE.
    if (r.number.empty())
      continue;
    std::string remark = fromCp437(r.remark);
    appendLine(out,
               telephoneLine(fromCp437(r.number), phoneKindOfRemark(remark), version, home));
    // Written even for an empty remark, since the reader matches remarks to TEL lines by position.
    appendLine(out, "X-ZAM-REMARK:" + escapedValue(remark));
  }
  appendLine(out, "END:VCARD");
  return out;
}

std::string vcardText(const std::vector<directory::RecordFields> &records, VcardVersion version,
                      const directory::HomeCountry &home) {
  std::string out;
  for (const Person &p : personsOf(records))
    out += personCard(p, version, home);
  return out;
}

} // namespace converter
