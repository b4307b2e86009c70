#pragma once
#include "converter/vcard_writer.h"
#include "directory/record.h"

#include <string>
#include <vector>

// A vdir (one .vcf per contact, as vdirsyncer and khard keep it) written
// from a directory: one UID.vcf per person. Only cards this program wrote
// (its PRODID) are ever replaced or removed; another program's are left as
// they are, and a person one of them already holds is not written again.
namespace converter {

struct VdirOptions {
  VcardVersion version = VcardVersion::V3;
  // Remove our cards of persons no longer in the directory.
  bool prune = false;
  // The tel: URIs of 4.0 cards are read in it (personCard).
  directory::HomeCountry home = {};
};

struct VdirResult {
  // Persons not written (one line each), and what was done.
  std::vector<std::string> losses;
  std::vector<std::string> notes;
  // Nothing or not all could be written; why.
  std::string error;
};

VdirResult writeVdir(const std::vector<directory::RecordFields> &records, const std::string &folder,
                     const VdirOptions &options);

} // namespace converter
