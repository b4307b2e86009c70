#include "converter/convert.h"

#include "console/file_helpers.h"
#include "console/text.h"
#include "converter/csv_reader.h"
#include "converter/csv_writer.h"
#include "converter/directory_output.h"
#include "converter/record_rules.h"
#include "converter/vcard_reader.h"
#include "converter/vcard_writer.h"

#include <array>
#include <cstring>

namespace converter {
namespace {

constexpr std::size_t CHUNK = 64 * 1024;

std::string displayName(const std::string &name) {
  return name == "-" ? "standard input" : name;
}

std::string errorText() {
  return std::strerror(console::lastError());
}

ConvertResult failure(const std::string &name, const std::string &why) {
  return ConvertResult{EXIT_NOTHING_WRITTEN, {name + ": " + why}};
}

// The first bytes decide for a name that does not: a vCard begins so.
Format sniff(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF"))
    start.remove_prefix(3);
  while (!start.empty() && (start.front() == ' ' || start.front() == '\r' || start.front() == '\n' ||
                            start.front() == '\t'))
    start.remove_prefix(1);
  return console::upperCase(start.substr(0, 11)) == "BEGIN:VCARD" ? Format::Vcard : Format::Csv;
}

struct Contacts {
  std::vector<Contact> contacts;
  std::vector<std::string> reports;
  std::string error;
};

Contacts readAddressBook(const Arguments &args, Format from) {
  Contacts out;
  console::InputFile file = args.input == "-" ? console::standardInput()
                                              : console::InputFile(args.input);
  if (!file.isOpen()) {
    out.error = "cannot be read: " + errorText();
    return out;
  }
  VcardReader vcard;
  CsvReader csv;
  std::array<std::uint8_t, CHUNK> chunk{};
  std::size_t total = 0;
  // A pipe may hand over the first bytes in pieces: the mark and the format
  // are judged on enough of them, which then go to the reader chosen.
  constexpr std::size_t JUDGED_BYTES = 16;
  std::string head;
  bool judged = false;
  auto feed = [&](std::string_view bytes) {
    if (from == Format::Vcard)
      feedVcard(vcard, bytes);
    else
      feedCsv(csv, bytes);
  };
  auto judge = [&]() {
    judged = true;
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
      out.error = "is UTF-16 text: save it as UTF-8";
      return false;
    }
    if (from == Format::Unknown)
      from = sniff(head);
    feed(head);
    head.clear();
    return true;
  };
  for (;;) {
    long n = file.read(chunk);
    if (n < 0) {
      out.error = "cannot be read: " + errorText();
      return out;
    }
    if (n == 0)
      break;
    std::string_view bytes(reinterpret_cast<const char *>(chunk.data()), static_cast<std::size_t>(n));
    total += bytes.size();
    if (judged) {
      feed(bytes);
      continue;
    }
    head += bytes;
    if (head.size() >= JUDGED_BYTES && !judge())
      return out;
  }
  if (!judged && !head.empty() && !judge())
    return out;
  if (total == 0) {
    out.error = "is empty";
    return out;
  }
  if (from == Format::Vcard) {
    VcardResult r = finishVcard(vcard);
    if (r.notVcard) {
      out.error = "holds no BEGIN:VCARD: not a vCard file";
      return out;
    }
    out.contacts = std::move(r.contacts);
    out.reports = std::move(r.reports);
  } else {
    CsvResult r = finishCsv(csv);
    if (!r.error.empty()) {
      out.error = r.error;
      return out;
    }
    out.contacts = std::move(r.contacts);
    out.reports = std::move(r.reports);
  }
  return out;
}

// zamn opens a directory by an 8.3 name only.
bool hasShortName(const std::string &path) {
  std::string name = path.substr(path.rfind('/') + 1);
  std::size_t dot = name.find('.');
  return dot != std::string::npos && dot >= 1 && dot <= 8 && name.size() - dot == 4;
}

bool writeOutput(const std::string &name, const std::string &bytes) {
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                     bytes.size());
  return name == "-" ? console::writeStandardOutput(data) : console::writeFileAtomic(name, data);
}

ConvertResult importContacts(const Arguments &args, Format from) {
  Contacts read = readAddressBook(args, from);
  if (!read.error.empty())
    return failure(displayName(args.input), read.error);
  ConvertResult result;
  for (const std::string &r : read.reports)
    result.messages.push_back(displayName(args.input) + ": " + r);
  std::vector<std::string> records;
  for (const Contact &c : read.contacts) {
    BuiltRecords built = buildRecords(c);
    for (std::string &r : built.records)
      records.push_back(std::move(r));
    for (std::string &r : built.reports)
      result.messages.push_back(std::move(r));
  }
  bool lost = !result.messages.empty();
  DirectoryPlan plan = planDirectory(std::move(records), args.output,
                                     DirectoryOptions{args.merge, args.split});
  if (!plan.error.empty()) {
    result.messages.push_back(displayName(args.output) + ": " + plan.error);
    result.status = EXIT_NOTHING_WRITTEN;
    return result;
  }
  if (args.output == "-" && plan.files.size() > 1) {
    result.messages.push_back("standard output: --split needs a file name to number");
    result.status = EXIT_NOTHING_WRITTEN;
    return result;
  }
  for (const std::string &loss : plan.losses)
    result.messages.push_back(loss);
  lost = lost || !plan.losses.empty();
  for (const std::string &note : plan.notes)
    result.messages.push_back(displayName(args.output) + ": " + note);
  if (args.output != "-" && !hasShortName(args.output))
    result.messages.push_back(args.output + ": zamn opens only 8.3 names (PHONE.DIR); rename it "
                                            "to open it there");
  for (const DirectoryFile &f : plan.files) {
    if (!writeOutput(f.path, f.bytes)) {
      result.messages.push_back((f.path == "-" ? "standard output" : f.path) +
                                ": cannot be written: " + errorText() +
                                (f.path == args.output ? "" : " (the files before it are written)"));
      result.status = EXIT_NOTHING_WRITTEN;
      return result;
    }
  }
  result.status = lost ? EXIT_SOMETHING_LOST : EXIT_WHOLE;
  return result;
}

ConvertResult exportDirectory(const Arguments &args, Format to) {
  if (args.input == "-")
    return failure("standard input",
                   "a directory is read from its file: name it instead of '-'");
  DirectoryRead read = readDirectory(args.input);
  if (!read.error.empty())
    return failure(args.input, read.error);
  if (read.records.empty())
    return failure(args.input, "holds no records");
  ConvertResult result;
  for (const std::string &loss : read.losses)
    result.messages.push_back(args.input + ": " + loss);
  std::string text = to == Format::Vcard ? vcardText(read.records) : csvText(read.records);
  if (!writeOutput(args.output, text)) {
    result.messages.push_back((args.output == "-" ? "standard output" : args.output) +
                              ": cannot be written: " + errorText());
    result.status = EXIT_NOTHING_WRITTEN;
    return result;
  }
  result.status = read.losses.empty() ? EXIT_WHOLE : EXIT_SOMETHING_LOST;
  return result;
}

} // namespace

ConvertResult convert(const Arguments &args) {
  Format from = args.from != Format::Unknown ? args.from : formatOfName(args.input);
  Format to = args.to != Format::Unknown ? args.to : formatOfName(args.output);
  if (to == Format::Unknown)
    return failure(displayName(args.output) == "standard input" ? "standard output" : args.output,
                   "cannot tell the format from the name: give --to vcard, csv or dir");
  if ((from == Format::Directory) == (to == Format::Directory) && from != Format::Unknown)
    return failure(args.output, "one side must be a .DIR file and the other vCard or CSV");
  if ((args.merge || args.split) && to != Format::Directory)
    return failure(args.output, "--merge and --split write .DIR files only");
  if (to == Format::Directory)
    return importContacts(args, from);
  if (from != Format::Directory && from != Format::Unknown)
    return failure(args.output, "one side must be a .DIR file and the other vCard or CSV");
  return exportDirectory(args, to);
}

} // namespace converter
