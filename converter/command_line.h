#pragma once
#include "converter/csv_writer.h"
#include "converter/vcard_writer.h"
#include "directory/phone_number.h"

#include <string>
#include <vector>

// zam-convert's arguments: INPUT... OUTPUT with --from, --to, --merge,
// --split, --prune, --update-others, --vcard-version, --csv-layout.
namespace converter {

enum class Format { Unknown, Vcard, Csv, Directory, Vdir };

struct Arguments {
  // One or more; a folder stands for every .vcf in it.
  std::vector<std::string> inputs;
  std::string output;
  Format from = Format::Unknown;
  Format to = Format::Unknown;
  bool merge = false;
  bool split = false;
  bool prune = false;
  bool updateOthers = false;
  VcardVersion vcardVersion = VcardVersion::V3;
  CsvLayout csvLayout = CsvLayout::Zam;
  bool help = false;    // --help or -h
  bool version = false; // --version
  // Not an option: ZAM_COUNTRY or the locale's, which main reads.
  directory::HomeCountry home = {};
  // Set when the arguments cannot be used; what is wrong.
  std::string error;
};

Arguments parseArguments(const std::vector<std::string> &args);

// The format a name's extension stands for ("-" and others: Unknown).
Format formatOfName(const std::string &name);

extern const char *const USAGE;

} // namespace converter
