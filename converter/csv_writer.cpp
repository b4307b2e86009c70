#include "converter/csv_writer.h"

#include "converter/text_encoding.h"

namespace converter {
namespace {

std::string csvField(const std::string &cp437) {
  std::string text = fromCp437(cp437);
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

} // namespace

std::string csvText(const std::vector<RecordFields> &records) {
  std::string out = "Initials,Name,Remark,Number\r\n";
  for (const RecordFields &r : records)
    out += csvField(r.initials) + "," + csvField(r.name) + "," + csvField(r.remark) + "," +
           csvField(r.number) + "\r\n";
  return out;
}

} // namespace converter
