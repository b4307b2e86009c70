#include "converter/convert.h"

#include "base/file_helpers.h"
#include "base/shown_safely.h"
#include "base/text.h"
#include "converter/address_book_input.h"
#include "converter/csv_writer.h"
#include "converter/directory_output.h"
#include "converter/persons.h"
#include "converter/record_rules.h"
#include "converter/text_encoding.h"
#include "converter/vcard_writer.h"
#include "converter/vdir_output.h"

#include <algorithm>
#include <cstring>

namespace converter {
namespace {

std::string displayName(const std::string &name) {
  return name == "-" ? "standard input" : name;
}

// Reads the error the console helpers left behind, so call it before another console call can
// replace that error.
std::string errorText() {
  return std::strerror(console::lastError());
}

// The run fails with this message alone: what was said before it is dropped.
ConvertResult failure(const std::string &name, const std::string &why) {
  return ConvertResult{EXIT_NOTHING_WRITTEN, {name + ": " + why}, {}};
}

// zamn opens a directory by an 8.3 name only.
bool hasShortName(const std::string &path) {
  // With no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is taken as the
  // name.
  std::string name = path.substr(path.rfind('/') + 1);
  std::size_t dot = name.find('.');
  // The first dot counts. PHONE.DIR has it at 5 and 9 - 5 = 4, a dot and three characters; in
  // ARCHIVE01.DIR it is at 9, so the base is too long.
  return dot != std::string::npos && dot >= 1 && dot <= 8 && name.size() - dot == 4;
}

// A file (or a new name) is replaced in one step; a device or FIFO named as
// the output (/dev/null, a terminal, a pipe) is written into, never renamed
// over. Empty when written, else why not.
std::string writeOutput(const std::string &name, const std::string &bytes,
                        console::FolderWrites *folder = nullptr) {
  std::span<const std::uint8_t> data(reinterpret_cast<const std::uint8_t *>(bytes.data()),
                                     bytes.size());
  bool written = false;
  if (name == "-") {
    written = console::writeStandardOutput(data);
  } else {
    switch (folder != nullptr ? console::fileKind(*folder, name) : console::fileKind(name)) {
    case console::FileKind::CharacterDevice:
    case console::FileKind::Fifo: written = console::writeIntoDevice(name, data); break;
    case console::FileKind::Other:
      if (console::lastError() == 0)
        return "is a socket or a block device: not written";
      break;
    default:
      written = folder != nullptr ? console::writeFileAtomic(*folder, name, data)
                                  : console::writeFileAtomic(name, data);
      break;
    }
  }
  return written ? std::string() : "cannot be written: " + errorText();
}

// The run ends here with nothing (more) written: the message says why.
void nothingWritten(ConvertResult &result, std::string message) {
  result.messages.push_back(std::move(message));
  result.status = EXIT_NOTHING_WRITTEN;
}

// A file to read and the format it is read in.
struct Input {
  // One thing to read: an input as named, or one file out of a folder. Its format is settled while
  // the list is built.
  std::string name;
  Format format;
};

// The inputs named, a folder standing for its .vcf files in name order.
// False (the result saying why) when a folder cannot be listed.
bool listInputs(const Arguments &args, std::vector<Input> &inputs, ConvertResult &result) {
  for (const std::string &name : args.inputs) {
    if (name == "-" || !console::isDirectory(name)) {
      inputs.push_back(Input{name, args.from != Format::Unknown ? args.from : formatOfName(name)});
      continue;
    }
    std::vector<std::string> files = console::listFilesIn(name, "*.vcf");
    if (files.empty() && console::lastError() != 0) {
      result = failure(name, "cannot be read: " + errorText());
      return false;
    }
    if (files.empty())
      result.messages.push_back(name + ": holds no .vcf file");
    std::string folder = name.ends_with('/') ? name : name + "/";
    for (const std::string &file : files)
      inputs.push_back(Input{folder + file, Format::Vcard});
  }
  return true;
}

// Lines naming a contact cut or left out before the rest are only counted.
constexpr std::size_t NAMED_CONTACT_LINES = 1000;

// The lines about single contacts: the first ones named, the rest counted,
// so that a file of millions of them is not kept as lines either.
struct ContactLines {
  std::size_t count = 0;
  std::size_t unnamed = 0;
  // Of the input being read: said after what its reader says of the file
  // as a whole, as they come.
  std::vector<std::string> named;
};

// A contact's records among those gathered for the .DIR.
void gatherContact(const Contact &contact, GatheredRecords &gathered, ContactLines &lines) {
  BuiltRecords built = buildRecords(contact, gathered.options.home);
  for (std::string &r : built.records)
    addRecord(gathered, std::move(r));
  for (std::string &r : built.reports) {
    if (lines.count++ < NAMED_CONTACT_LINES)
      lines.named.push_back(std::move(r));
    else
      ++lines.unnamed;
  }
}

// One input read, each contact gathered as soon as it is read. False (the
// result saying why) when it cannot be read.
bool readInput(const Input &input, GatheredRecords &gathered, ContactLines &lines,
               ConvertResult &result) {
  AddressBook read = readAddressBook(input.name, input.format,
                                     [&](Contact &&c) { gatherContact(c, gathered, lines); });
  if (!read.error.empty()) {
    result = failure(displayName(input.name), read.error);
    return false;
  }
  for (const std::string &r : read.reports)
    result.messages.push_back(displayName(input.name) + ": " + r);
  for (std::string &r : lines.named)
    result.messages.push_back(std::move(r));
  lines.named.clear();
  return true;
}

// Every input in turn; false (the result saying why) at one that cannot be read.
bool readInputs(const std::vector<Input> &inputs, GatheredRecords &gathered, ConvertResult &result) {
  ContactLines lines;
  for (const Input &input : inputs)
    if (!readInput(input, gathered, lines, result))
      return false;
  if (lines.unnamed > 0)
    result.messages.push_back(std::to_string(lines.unnamed) +
                              " more contacts or records cut or left out, not named one by one");
  return true;
}

// What the finished plan says before anything is written: the records it
// leaves out and its notes. False (the result saying why) when nothing can
// be written.
bool sayPlan(const Arguments &args, const DirectoryPlan &plan, ConvertResult &result) {
  if (!plan.error.empty()) {
    nothingWritten(result, displayName(args.output) + ": " + plan.error);
    return false;
  }
  if (args.output == "-" && plan.files.size() > 1) {
    nothingWritten(result, "standard output: --split needs a file name to number");
    return false;
  }
  for (const std::string &loss : plan.losses)
    result.messages.push_back(loss);
  for (const std::string &note : plan.notes)
    result.messages.push_back(displayName(args.output) + ": " + note);
  auto isFile = [](const std::string &name) {
    console::FileKind kind = console::fileKind(name);
    return kind == console::FileKind::Missing || kind == console::FileKind::Regular;
  };
  // A device (/dev/null) is no directory file for zamn to open at all.
  if (args.output != "-" && !hasShortName(args.output) && isFile(args.output))
    result.messages.push_back(args.output + ": zamn opens only 8.3 names (PHONE.DIR); rename it "
                                            "to open it there");
  return true;
}

// The plan's files in order; false (the result saying why) at the first that
// cannot be written.
bool writeDirectoryFiles(const Arguments &args, const DirectoryPlan &plan, ConvertResult &result) {
  // A split's files are all in one folder: it is read once for them all.
  std::size_t slash = args.output.rfind('/');
  console::FolderWrites folder = console::folderWrites(
      slash == std::string::npos ? std::string("./") : args.output.substr(0, slash + 1));
  for (const DirectoryFile &f : plan.files) {
    if (std::string why = writeOutput(f.path, directoryFileBytes(plan, f), &folder); !why.empty()) {
      nothingWritten(result, (f.path == "-" ? "standard output" : f.path) + ": " + why +
                                 (f.path == args.output ? "" : " (the files before it are written)"));
      return false;
    }
    result.written.push_back({f.path, f.count});
  }
  return true;
}

ConvertResult importContacts(const Arguments &args) {
  ConvertResult result;
  std::vector<Input> inputs;
  if (!listInputs(args, inputs, result))
    return result;
  // What is there to merge with, and the name's checks, before the input
  // is read: its records are kept as they come, only those that can be
  // written.
  GatheredRecords gathered = startDirectory(args.output, DirectoryOptions{args.merge, args.split, args.home});
  if (!gathered.error.empty()) {
    nothingWritten(result, displayName(args.output) + ": " + gathered.error);
    return result;
  }
  if (!readInputs(inputs, gathered, result))
    return result;
  bool lost = !result.messages.empty();
  DirectoryPlan plan = finishDirectory(std::move(gathered));
  if (!sayPlan(args, plan, result) || !writeDirectoryFiles(args, plan, result))
    return result;
  result.status = lost || !plan.losses.empty() ? EXIT_SOMETHING_LOST : EXIT_WHOLE;
  return result;
}

ConvertResult exportDirectory(const Arguments &args, Format to) {
  const std::string &input = args.inputs.front();
  if (input == "-")
    return failure("standard input",
                   "a directory is read from its file: name it instead of '-'");
  DirectoryRead read = readDirectory(input);
  if (!read.error.empty())
    return failure(input, read.error);
  if (read.records.empty())
    return failure(input, "holds no records");
  ConvertResult result;
  for (const std::string &loss : read.losses)
    result.messages.push_back(input + ": " + loss);
  bool lost = !read.losses.empty();
  if (to == Format::Vdir) {
    VdirResult vdir = writeVdir(read.records, args.output,
                                VdirOptions{args.vcardVersion, args.prune, args.home, args.updateOthers});
    for (const std::string &loss : vdir.losses)
      result.messages.push_back(loss);
    for (const std::string &note : vdir.notes)
      result.messages.push_back(args.output + ": " + note);
    if (!vdir.error.empty()) {
      nothingWritten(result, vdir.error.starts_with(args.output) ? vdir.error
                                                                  : args.output + ": " + vdir.error);
      return result;
    }
    result.status = lost || !vdir.losses.empty() ? EXIT_SOMETHING_LOST : EXIT_WHOLE;
    return result;
  }
  if (to == Format::Vcard || args.csvLayout == CsvLayout::Google) {
    std::vector<std::string> apart;
    personsOf(read.records, &apart);
    for (const std::string &name : apart)
      result.messages.push_back(input + ": the records of \"" + fromCp437(name) +
                                "\" are a card each: the name lost characters on its way in and "
                                "cannot tell one person from another");
  }
  std::string text = to == Format::Vcard ? vcardText(read.records, args.vcardVersion, args.home)
                                         : csvText(read.records, args.csvLayout);
  if (std::string why = writeOutput(args.output, text); !why.empty()) {
    nothingWritten(result, (args.output == "-" ? "standard output" : args.output) + ": " + why);
    return result;
  }
  result.status = lost ? EXIT_SOMETHING_LOST : EXIT_WHOLE;
  return result;
}

ConvertResult convertAsked(const Arguments &args) {
  Format to = args.to != Format::Unknown ? args.to : formatOfName(args.output);
  if (to == Format::Unknown && args.output != "-" && console::isDirectory(args.output))
    to = Format::Vdir;
  if (to == Format::Unknown)
    return failure(args.output == "-" ? "standard output" : args.output,
                   "cannot tell the format from the name: give --to vcard, csv, dir or vdir");
  if (to == Format::Vdir && args.output == "-")
    return failure("standard output", "a vdir is a folder: name it instead of '-'");
  if ((args.merge || args.split) && to != Format::Directory)
    return failure(args.output, "--merge and --split write .DIR files only");
  if (args.prune && to != Format::Vdir)
    return failure(args.output, "--prune is for --to vdir only");
  if (args.updateOthers && to != Format::Vdir)
    return failure(args.output, "--update-others is for --to vdir only");
  auto isDirectoryFile = [&](const std::string &name) {
    Format f = args.from != Format::Unknown ? args.from : formatOfName(name);
    return f == Format::Directory && !(name != "-" && console::isDirectory(name));
  };
  std::size_t directoryInputs =
      static_cast<std::size_t>(std::count_if(args.inputs.begin(), args.inputs.end(), isDirectoryFile));
  if (std::count(args.inputs.begin(), args.inputs.end(), "-") > 1)
    return failure("standard input", "can be read only once");
  if (to == Format::Directory) {
    if (directoryInputs > 0)
      return failure(args.output, "one side must be a .DIR file and the other vCard, CSV or a vdir");
    return importContacts(args);
  }
  if (args.inputs.size() > 1)
    return failure(args.output, "several inputs are read into a .DIR only");
  if (directoryInputs == 0 && (args.from != Format::Unknown ||
                               formatOfName(args.inputs.front()) != Format::Unknown ||
                               console::isDirectory(args.inputs.front())))
    return failure(args.output, "one side must be a .DIR file and the other vCard, CSV or a vdir");
  return exportDirectory(args, to);
}

} // namespace

ConvertResult convert(const Arguments &args) {
  ConvertResult result = convertAsked(args);
  // Names and texts from the input go to the terminal: never their control characters.
  for (std::string &m : result.messages)
    m = console::shownSafely(m);
  return result;
}

} // namespace converter
