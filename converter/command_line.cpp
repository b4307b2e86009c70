#include "converter/command_line.h"

#include "console/text.h"

namespace converter {
namespace {

Format formatNamed(const std::string &word) {
  std::string w = console::lowerCase(word);
  if (w == "vcard" || w == "vcf")
    return Format::Vcard;
  if (w == "csv")
    return Format::Csv;
  if (w == "dir")
    return Format::Directory;
  return Format::Unknown;
}

} // namespace

const char *const USAGE =
    "usage: zam-convert [--from FORMAT] [--to FORMAT] [--merge] [--split] INPUT OUTPUT\n"
    "  contacts.vcf PHONE.DIR   vCard 2.1, 3.0 or 4.0 in\n"
    "  export.csv PHONE.DIR     CSV in (Google, Outlook, Thunderbird, or Initials,Name,Remark,Number)\n"
    "  PHONE.DIR phone.vcf      vCard 3.0 out\n"
    "  PHONE.DIR phone.csv      CSV out: Initials,Name,Remark,Number\n"
    "FORMAT is vcard, csv or dir; '-' is standard input or output.\n"
    "--merge adds to the .DIR, leaving out records already there (same name and number).\n"
    "--split writes PHONE.DIR, PHONE2.DIR, ... when there are more than 800 records.\n"
    "Exit status: 0 all went in whole, 1 something was cut or left out, 2 nothing written.\n";

Format formatOfName(const std::string &name) {
  std::size_t dot = name.rfind('.');
  std::size_t slash = name.rfind('/');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
    return Format::Unknown;
  std::string ext = console::lowerCase(name.substr(dot + 1));
  if (ext == "vcard")
    return Format::Vcard;
  return formatNamed(ext);
}

Arguments parseArguments(const std::vector<std::string> &args) {
  Arguments a;
  std::vector<std::string> names;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string &arg = args[i];
    if (optionsEnded || arg == "-" || !arg.starts_with("--")) {
      names.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string option = arg;
    std::string value;
    bool hasValue = false;
    std::size_t eq = arg.find('=');
    if (eq != std::string::npos) {
      option = arg.substr(0, eq);
      value = arg.substr(eq + 1);
      hasValue = true;
    }
    if (option == "--from" || option == "--to") {
      if (!hasValue) {
        if (i + 1 == args.size()) {
          a.error = option + " needs a format: vcard, csv or dir";
          return a;
        }
        value = args[++i];
      }
      Format f = formatNamed(value);
      if (f == Format::Unknown) {
        a.error = "unknown format \"" + value + "\" (vcard, csv or dir)";
        return a;
      }
      (option == "--from" ? a.from : a.to) = f;
    } else if (option == "--merge" && !hasValue) {
      a.merge = true;
    } else if (option == "--split" && !hasValue) {
      a.split = true;
    } else if (option == "--help" && !hasValue) {
      a.help = true;
      return a;
    } else {
      a.error = "unknown option " + arg;
      return a;
    }
  }
  if (names.size() != 2) {
    a.error = names.size() < 2 ? "name an input and an output" : "too many names";
    return a;
  }
  a.input = names[0];
  a.output = names[1];
  return a;
}

} // namespace converter
