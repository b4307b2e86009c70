#pragma once
#include "converter/vcard_writer.h"
#include "directory/record.h"

#include <string>
#include <vector>

// A vdir (one .vcf per contact, as vdirsyncer and khard keep it) written
// from a directory. Each of the directory's persons is paired with the card
// it came from (the same name, then the numbers; a renamed person by its
// numbers); a person without one gets a new UID.vcf. A card is edited line
// by line (card_edit.h): only cards this program wrote (its PRODID), and
// with `updateOthers` another program's too, and only when its records
// changed; a card in a file with other cards is edited in that file. A card
// that is a symbolic link, or whose lines cannot be paired, is left as it
// is and said.
namespace converter {

struct VdirOptions {
  VcardVersion version = VcardVersion::V3;
  // Remove the cards of persons no longer in the directory: ours, and with
  // `updateOthers` another program's, while they hold no line another
  // program added.
  bool prune = false;
  // The tel: URIs of 4.0 cards are read in it (personCard).
  directory::HomeCountry home = {};
  // Edit (and prune) another program's cards as well.
  bool updateOthers = false;
};

struct VdirResult {
  // Persons not written or cards not changed as asked (one line each), and
  // what was done.
  std::vector<std::string> losses;
  std::vector<std::string> notes;
  // Nothing or not all could be written; why.
  std::string error;
};

VdirResult writeVdir(const std::vector<directory::RecordFields> &records, const std::string &folder,
                     const VdirOptions &options);

} // namespace converter
