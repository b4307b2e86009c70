#include "converter/vdir_output.h"

#include "console/file_helpers.h"
#include "converter/address_book_input.h"
#include "converter/persons.h"
#include "converter/record_rules.h"
#include "converter/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <span>

namespace converter {
namespace {

constexpr std::size_t NAMED_IN_A_NOTE = 3;

std::string errorText() {
  return std::strerror(console::lastError());
}

std::string quoted(const std::string &cp437Name) {
  return "\"" + fromCp437(cp437Name) + "\"";
}

// "N WHAT: "A", "B", "C", ..."
std::string counted(const std::vector<std::string> &names, const std::string &one,
                    const std::string &many) {
  std::string line = names.size() == 1 ? one : std::to_string(names.size()) + " " + many;
  for (std::size_t i = 0; i < names.size() && i < NAMED_IN_A_NOTE; ++i)
    line += (i ? ", " : ": ") + quoted(names[i]);
  if (names.size() > NAMED_IN_A_NOTE)
    line += ", ...";
  return line;
}

struct OurCard {
  std::string file;
  std::string name; // CP437, of its first record
  std::vector<std::string> records;
};

struct Existing {
  std::map<std::string, OurCard> ours; // by UID
  std::set<std::string> files;          // every .vcf name there
  std::set<std::string> otherNames;     // persons in other programs' cards (CP437)
};

// False when the folder cannot be listed: then nothing may be written, as a
// card of another program could not be told from a free name.
bool existingCards(const std::string &folder, Existing &e) {
  std::vector<std::string> files = console::listFilesIn(folder, "*.vcf");
  if (files.empty() && console::lastError() != 0)
    return false;
  for (const std::string &file : files) {
    e.files.insert(file);
    AddressBook book = readAddressBook(folder + "/" + file, Format::Vcard);
    for (const Contact &c : book.contacts) {
      std::vector<std::string> records = buildRecords(c).records;
      std::string name = records.empty() ? std::string() : directory::recordFields(records[0]).name;
      if (c.prodid == ZAM_PRODID && !c.uid.empty() && !e.ours.contains(c.uid))
        e.ours[c.uid] = OurCard{file, name, std::move(records)};
      else if (!name.empty())
        e.otherNames.insert(name);
    }
  }
  return true;
}

std::vector<std::string> recordsOf(const Person &p) {
  std::vector<std::string> out;
  for (const directory::RecordFields &r : p.records)
    if (!r.number.empty())
      out.push_back(directory::composeRecord(r));
  return out;
}

} // namespace

VdirResult writeVdir(const std::vector<directory::RecordFields> &records, const std::string &folder,
                     const VdirOptions &options) {
  VdirResult result;
  if (!console::makeDirectory(folder)) {
    result.error = "cannot be made a folder: " + errorText();
    return result;
  }
  Existing existing;
  if (!existingCards(folder, existing)) {
    result.error = "cannot be read: " + errorText();
    return result;
  }
  std::vector<std::string> added, changed, otherHas;
  std::size_t unchanged = 0;
  std::set<std::string> written;
  for (const Person &p : personsOf(records)) {
    const std::string &name = p.records.front().name;
    written.insert(p.uid);
    auto ours = existing.ours.find(p.uid);
    std::string file = p.uid + ".vcf";
    if (ours != existing.ours.end()) {
      // The server may have written the card out again its own way: what
      // counts is whether it still gives the same records.
      if (ours->second.records == recordsOf(p)) {
        ++unchanged;
        continue;
      }
      file = ours->second.file;
    } else if (existing.files.contains(file)) {
      result.losses.push_back(folder + "/" + file + ": written by another program: left as it is, " +
                              quoted(name) + " not written");
      continue;
    } else if (existing.otherNames.contains(name)) {
      otherHas.push_back(name);
      continue;
    }
    // A card is a file: a device or FIFO of its name is no card to replace.
    console::FileKind kind = console::fileKind(folder + "/" + file);
    if (kind != console::FileKind::Missing && kind != console::FileKind::Regular) {
      result.losses.push_back(folder + "/" + file + ": not a file: left as it is, " + quoted(name) +
                              " not written");
      continue;
    }
    std::string text = personCard(p, options.version);
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(text.data()),
                                        text.size());
    if (!console::writeFileAtomic(folder + "/" + file, bytes)) {
      result.error = folder + "/" + file + ": cannot be written: " + errorText() +
                     " (the cards before it are written)";
      return result;
    }
    (ours != existing.ours.end() ? changed : added).push_back(name);
  }
  std::vector<std::string> gone;
  std::vector<std::string> removed;
  for (const auto &[uid, card] : existing.ours) {
    if (written.contains(uid))
      continue;
    if (!options.prune) {
      gone.push_back(card.name);
      continue;
    }
    if (!console::removeFile(folder + "/" + card.file)) {
      result.error = folder + "/" + card.file + ": cannot be removed: " + errorText();
      return result;
    }
    removed.push_back(card.name);
  }
  result.notes.push_back(std::to_string(added.size()) + " card" + (added.size() == 1 ? "" : "s") +
                         " added, " + std::to_string(changed.size()) + " changed, " +
                         std::to_string(unchanged) + " as before");
  if (!otherHas.empty())
    result.notes.push_back(counted(otherHas, "a person already has a card another program wrote, "
                                             "left as it is",
                                   "persons already have a card another program wrote, left as "
                                   "it is"));
  if (!removed.empty())
    result.notes.push_back(counted(removed, "removed the card of a person no longer in the directory",
                                   "cards of persons no longer in the directory removed"));
  if (!gone.empty())
    result.notes.push_back(counted(gone, "kept the card of a person no longer in the directory "
                                         "(--prune removes it)",
                                   "cards of persons no longer in the directory kept (--prune "
                                   "removes them)"));
  return result;
}

} // namespace converter
