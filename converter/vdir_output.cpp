#include "converter/vdir_output.h"

#include "base/file_helpers.h"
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

// One writing of a vdir: what is there, what was done, what is said.
struct VdirRun {
  std::string folder;
  VdirOptions options;
  Existing existing;
  std::set<std::string> written; // the UIDs of the directory's persons
  std::vector<std::string> added, changed, otherHas;
  std::size_t unchanged = 0;
  std::vector<std::string> gone, removed;
  VdirResult result;
};

// A person's card written, unless ours already gives the same records or
// another program's card holds its file or the person. False (`error` set)
// when it cannot be written.
bool writePerson(VdirRun &run, const Person &p) {
  const std::string &folder = run.folder;
  const std::string &name = p.records.front().name;
  run.written.insert(p.uid);
  auto ours = run.existing.ours.find(p.uid);
  std::string file = p.uid + ".vcf";
  if (ours != run.existing.ours.end()) {
    // The server may have written the card out again its own way: what
    // counts is whether it still gives the same records.
    if (ours->second.records == recordsOf(p)) {
      ++run.unchanged;
      return true;
    }
    file = ours->second.file;
  } else if (run.existing.files.contains(file)) {
    run.result.losses.push_back(folder + "/" + file +
                                ": written by another program: left as it is, " + quoted(name) +
                                " not written");
    return true;
  } else if (run.existing.otherNames.contains(name)) {
    run.otherHas.push_back(name);
    return true;
  }
  // A card is a file: a device or FIFO of its name is no card to replace.
  console::FileKind kind = console::fileKind(folder + "/" + file);
  if (kind != console::FileKind::Missing && kind != console::FileKind::Regular) {
    run.result.losses.push_back(folder + "/" + file + ": not a file: left as it is, " +
                                quoted(name) + " not written");
    return true;
  }
  std::string text = personCard(p, run.options.version, run.options.home);
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(text.data()),
                                      text.size());
  if (!console::writeFileAtomic(folder + "/" + file, bytes)) {
    run.result.error = folder + "/" + file + ": cannot be written: " + errorText() +
                       " (the cards before it are written)";
    return false;
  }
  (ours != run.existing.ours.end() ? run.changed : run.added).push_back(name);
  return true;
}

// Every person's card in directory order; false (`error` set) at one that
// cannot be written.
bool writePersons(VdirRun &run, const std::vector<directory::RecordFields> &records) {
  for (const Person &p : personsOf(records))
    if (!writePerson(run, p))
      return false;
  return true;
}

// Our cards of persons no longer in the directory: kept, or with --prune
// removed. False (`error` set) when one cannot be removed.
bool settleGoneCards(VdirRun &run) {
  for (const auto &[uid, card] : run.existing.ours) {
    if (run.written.contains(uid))
      continue;
    if (!run.options.prune) {
      run.gone.push_back(card.name);
      continue;
    }
    if (!console::removeFile(run.folder + "/" + card.file)) {
      run.result.error = run.folder + "/" + card.file + ": cannot be removed: " + errorText();
      return false;
    }
    run.removed.push_back(card.name);
  }
  return true;
}

// What was done, for the notes.
void noteWhatWasDone(VdirRun &run) {
  std::vector<std::string> &notes = run.result.notes;
  notes.push_back(std::to_string(run.added.size()) + " card" + (run.added.size() == 1 ? "" : "s") +
                  " added, " + std::to_string(run.changed.size()) + " changed, " +
                  std::to_string(run.unchanged) + " as before");
  if (!run.otherHas.empty())
    notes.push_back(counted(run.otherHas, "a person already has a card another program wrote, "
                                          "left as it is",
                            "persons already have a card another program wrote, left as "
                            "it is"));
  if (!run.removed.empty())
    notes.push_back(counted(run.removed, "removed the card of a person no longer in the directory",
                            "cards of persons no longer in the directory removed"));
  if (!run.gone.empty())
    notes.push_back(counted(run.gone, "kept the card of a person no longer in the directory "
                                      "(--prune removes it)",
                            "cards of persons no longer in the directory kept (--prune "
                            "removes them)"));
}

} // namespace

VdirResult writeVdir(const std::vector<directory::RecordFields> &records, const std::string &folder,
                     const VdirOptions &options) {
  VdirRun run;
  run.folder = folder;
  run.options = options;
  if (!console::makeDirectory(folder))
    run.result.error = "cannot be made a folder: " + errorText();
  else if (!existingCards(folder, run.existing))
    run.result.error = "cannot be read: " + errorText();
  else if (writePersons(run, records) && settleGoneCards(run))
    noteWhatWasDone(run);
  return std::move(run.result);
}

} // namespace converter
