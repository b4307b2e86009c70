#include "converter/vcard_writer.h"

#include "converter/text_encoding.h"

namespace converter {
namespace {

constexpr std::size_t FOLD_WIDTH = 75;

std::string escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\\' || c == ',' || c == ';')
      out += '\\';
    out += c;
  }
  return out;
}

// One content line, folded so no line passes 75 bytes and no UTF-8
// character is split.
void appendLine(std::string &out, const std::string &line) {
  std::size_t start = 0;
  std::size_t width = FOLD_WIDTH;
  while (line.size() - start > width) {
    std::size_t cut = start + width;
    while (cut > start && (static_cast<unsigned char>(line[cut]) & 0xC0) == 0x80)
      --cut;
    out.append(line, start, cut - start);
    out += "\r\n ";
    start = cut;
    width = FOLD_WIDTH - 1;
  }
  out.append(line, start, std::string::npos);
  out += "\r\n";
}

std::string telephoneType(const std::string &remark) {
  if (remark == "mobile")
    return "CELL";
  if (remark == "work")
    return "WORK";
  if (remark == "home")
    return "HOME";
  if (remark == "fax")
    return "FAX";
  return "VOICE";
}

} // namespace

std::string vcardText(const std::vector<RecordFields> &records) {
  std::string out;
  for (const RecordFields &r : records) {
    std::string name = fromCp437(r.name);
    // "Family, Given" is how the directory writes a person.
    std::string family = name;
    std::string given;
    std::size_t comma = name.find(", ");
    if (comma != std::string::npos) {
      family = name.substr(0, comma);
      given = name.substr(comma + 2);
    }
    std::string formatted = given.empty() ? family : given + " " + family;
    appendLine(out, "BEGIN:VCARD");
    appendLine(out, "VERSION:3.0");
    appendLine(out, "N:" + escaped(family) + ";" + escaped(given) + ";;;");
    appendLine(out, "FN:" + escaped(formatted));
    // Written even when empty, so the initials come back as they were.
    appendLine(out, "X-ZAM-INITIALS:" + escaped(fromCp437(r.initials)));
    if (!r.remark.empty())
      appendLine(out, "NOTE:" + escaped(fromCp437(r.remark)));
    if (!r.number.empty())
      appendLine(out, "TEL;TYPE=" + telephoneType(fromCp437(r.remark)) + ":" +
                          escaped(fromCp437(r.number)));
    appendLine(out, "END:VCARD");
  }
  return out;
}

} // namespace converter
