/*
 * Turns the program's argument words into one Arguments value. parseArguments walks the words from
 * left to right, gathers names, and gives options to takeOption, which passes them on to takeValue
 * or takeSwitch. These all write into the same Arguments, and a false from them ends the reading
 * at once. The inputs and output are filled in only after the last word, so a caller has to look
 * at help, version and error before using them.
 */
#include "converter/command_line.h"

#include "base/text.h"

namespace converter {
namespace {

// Serves option values and, through formatOfName, file extensions: a word added here counts as
// both. Case does not matter, so "PHONE.DIR" is found as "dir".
Format formatNamed(const std::string &word) {
  std::string w = console::lowerCase(word);
  if (w == "vcard" || w == "vcf")
    return Format::Vcard;
  if (w == "csv")
    return Format::Csv;
  if (w == "dir")
    return Format::Directory;
  if (w == "vdir")
    return Format::Vdir;
  return Format::Unknown;
}

// An option added here needs its own branch in takeValue, or its value would be read as a CSV
// layout.
bool takesValue(const std::string &option) {
  return option == "--from" || option == "--to" || option == "--vcard-version" ||
         option == "--csv-layout";
}

// The value of an option that takes one into `a`; false (`a.error` set)
// when it is none of the option's values.
bool takeValue(Arguments &a, const std::string &option, const std::string &value) {
  if (option == "--from" || option == "--to") {
    Format f = formatNamed(value);
    if (f == Format::Unknown) {
      a.error = "unknown format \"" + value + "\" (vcard, csv, dir or vdir)";
      return false;
    }
    (option == "--from" ? a.from : a.to) = f;
  } else if (option == "--vcard-version") {
    // Compared exactly, so "4" is refused.
    if (value != "3.0" && value != "4.0") {
      a.error = "unknown vCard version \"" + value + "\" (3.0 or 4.0)";
      return false;
    }
    a.vcardVersion = value == "4.0" ? VcardVersion::V4 : VcardVersion::V3;
  } else {
    // Only --csv-layout gets here, as takesValue lets no other option through.
    std::string layout = console::lowerCase(value);
    if (layout != "zam" && layout != "google") {
      a.error = "unknown CSV layout \"" + value + "\" (zam or google)";
      return false;
    }
    a.csvLayout = layout == "google" ? CsvLayout::Google : CsvLayout::Zam;
  }
  return true;
}

// A switch into `a`; false when reading ends there: at --help, or with
// `a.error` set when `arg` is no switch.
bool takeSwitch(Arguments &a, const std::string &arg) {
  if (arg == "--prune") {
    a.prune = true;
  } else if (arg == "--update-others") {
    a.updateOthers = true;
  } else if (arg == "--merge") {
    a.merge = true;
  } else if (arg == "--split") {
    a.split = true;
  } else if (arg == "--help") {
    a.help = true;
    return false;
  } else {
    a.error = "unknown option " + arg;
    return false;
  }
  return true;
}

// The option args[i] into `a`, with its value ("--to=csv", or "--to csv":
// then i moves on to it). False when reading ends there: at --help, or with
// `a.error` set.
bool takeOption(Arguments &a, const std::vector<std::string> &args, std::size_t &i) {
  const std::string &arg = args[i];
  std::size_t eq = arg.find('=');
  // For "--to=csv" eq is 4, which gives "--to" here and "csv" from index 5 below. Without "=" eq
  // is npos and the whole word is the option.
  std::string option = arg.substr(0, eq);
  if (!takesValue(option))
    return takeSwitch(a, arg); // "--split=1" is none
  if (eq != std::string::npos)
    return takeValue(a, option, arg.substr(eq + 1));
  // Keeps args[++i] within the list. The next word is taken whatever it looks like: "--to --merge"
  // fails with an unknown format "--merge".
  if (i + 1 == args.size()) {
    a.error = option + " needs a value";
    return false;
  }
  // i is the loop counter of parseArguments, so moving it keeps the value from being read again as
  // a name.
  return takeValue(a, option, args[++i]);
}

} // namespace

// Written by hand: the defaults named here, 3.0 and zam, repeat the initial values in Arguments
// and have to change with them.
const char *const USAGE =
    "usage: zam-convert [options] INPUT... OUTPUT\n"
    "  contacts.vcf PHONE.DIR        vCard 2.1, 3.0 or 4.0 in\n"
    "  export.csv PHONE.DIR          CSV in (Google, Outlook, Thunderbird, or\n"
    "                                Initials,Name,Remark,Number)\n"
    "  ~/.contacts/office/ a.vcf PHONE.DIR\n"
    "                                every .vcf of a folder (a vdir), and more files\n"
    "  PHONE.DIR phone.vcf           vCard out: one card per person\n"
    "  PHONE.DIR phone.csv           CSV out: Initials,Name,Remark,Number\n"
    "  PHONE.DIR --to vdir ~/.contacts/office/\n"
    "                                one UID.vcf per person\n"
    "--from, --to FORMAT  vcard, csv, dir or vdir; '-' is standard input or output.\n"
    "--merge              add to the .DIR, leaving out records already there\n"
    "                     (same name and number).\n"
    "--split              write PHONE.DIR, PHONE2.DIR, ... when there are more\n"
    "                     than 800 records.\n"
    "--prune              with --to vdir: remove the cards of persons now gone.\n"
    "--update-others      with --to vdir: edit other programs' cards too.\n"
    "--vcard-version V    3.0 (the default) or 4.0.\n"
    "--csv-layout L       zam (the default: Initials,Name,Remark,Number) or google.\n"
    "--help, -h           this text; --version the version.\n"
    "A .DIR named without a '/' is in the data directory, where zamn looks for it.\n"
    "Exit status: 0 all went in whole, 1 something was cut or left out,\n"
    "2 nothing written.\n";

Format formatOfName(const std::string &name) {
  std::size_t dot = name.rfind('.');
  std::size_t slash = name.rfind('/');
  // A dot before the last slash belongs to a folder: in "a.d/phone" the dot is at 1 and the slash
  // at 3, so there is no extension.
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
    // Tested in word order, so an earlier bad option is reported instead. After "--" these two are
    // plain names.
    if (!optionsEnded && (arg == "-h" || arg == "--version")) {
      (arg == "-h" ? a.help : a.version) = true;
      return a;
    }
    // A word with a single dash, such as "-x", is a name as well.
    if (optionsEnded || arg == "-" || !arg.starts_with("--")) {
      names.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (!takeOption(a, args, i))
      return a;
  }
  // Two names at least, so that one input is left once the output is taken off; exportDirectory
  // calls inputs.front() without a check.
  if (names.size() < 2) {
    a.error = "name an input and an output";
    return a;
  }
  // The output has to be copied before pop_back destroys it. "a.vcf b.vcf PHONE.DIR" leaves the
  // first two as inputs, in their order.
  a.output = names.back();
  names.pop_back();
  a.inputs = std::move(names);
  return a;
}

} // namespace converter
