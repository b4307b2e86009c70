#include "converter/vdir_output.h"

#include "base/file_helpers.h"
#include "base/text.h"
#include "converter/address_book_input.h"
#include "converter/card_edit.h"
#include "converter/card_lines.h"
#include "converter/persons.h"
#include "converter/record_rules.h"
#include "converter/text_encoding.h"

#include <algorithm>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <span>
#include <unordered_map>

namespace converter {
namespace {

constexpr std::size_t NAMED_IN_A_NOTE = 3;
// A .vcf larger than this is read as a stream and never edited: an edit
// holds the whole file.
constexpr std::size_t MAX_EDITED_FILE = 16u << 20;

// Must be called straight after the failed operation, before another call can change the last
// error.
std::string errorText() {
  return std::strerror(console::lastError());
}

std::string quoted(const std::string &cp437Name) {
  return "\"" + fromCp437(cp437Name) + "\"";
}

// "N WHAT: "A", "B", "C", ..."
std::string counted(const std::vector<std::string> &names, const std::string &one,
                    const std::string &many) {
  // One name gives the text of `one`, a colon and the name; five give "5 MANY: "A", "B", "C",
  // ...". Callers pass at least one name.
  std::string line = names.size() == 1 ? one : std::to_string(names.size()) + " " + many;
  for (std::size_t i = 0; i < names.size() && i < NAMED_IN_A_NOTE; ++i)
    line += (i ? ", " : ": ") + quoted(names[i]);
  if (names.size() > NAMED_IN_A_NOTE)
    line += ", ...";
  return line;
}

std::uint64_t hashOf(std::string_view bytes) {
  std::uint64_t h = 0xCBF29CE484222325ULL;
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= 0x100000001B3ULL;
  }
  return h;
}

std::uint64_t recordsHash(const std::vector<std::string> &records) {
  std::string all;
  for (const std::string &r : sortedRecords(records))
    all += r + '\n';
  return hashOf(all);
}

// The dialled numbers of records, hashed and sorted: what a card and a
// person are matched by.
std::vector<std::uint64_t> numbersOf(const std::vector<std::string> &records) {
  std::vector<std::uint64_t> numbers;
  for (const std::string &r : records)
    numbers.push_back(hashOf(dialCharacters(directory::recordFields(r).number)));
  std::sort(numbers.begin(), numbers.end());
  return numbers;
}

std::uint64_t numbersKey(std::span<const std::uint64_t> numbers) {
  return hashOf(std::string_view(reinterpret_cast<const char *>(numbers.data()),
                                 numbers.size() * sizeof(std::uint64_t)));
}

struct SeenFile {
  std::string name;
  bool link = false;   // a symbolic link: never written through
  bool tooBig = false; // read, never edited
};

// What is kept of each card there: enough to pair it and tell whether it
// changed; the card itself is read again only to edit it.
// A vdir of 100,000 cards keeps 100,000 of these: no more than needed.
struct SeenCard {
  std::uint32_t file = 0;
  std::uint32_t ordinal = 0; // which card of its file
  std::string name; // CP437, of its first record; empty when it gives none
  std::uint64_t records = 0;
  // Its dialled numbers, hashed and sorted: numbers[from, from + count) of
  // the Existing's.
  std::uint32_t numbersFrom = 0;
  std::uint32_t numbersCount = 0;
  bool ours = false;
  bool paired = false;
};

struct Existing {
  std::vector<SeenFile> files; // sorted by name, as listed
  std::vector<SeenCard> cards;
  std::vector<std::uint64_t> numbers;
  std::vector<std::uint32_t> byName; // card indices sorted by name
  std::unordered_map<std::string, std::uint32_t> ourUids;

  std::span<const std::uint64_t> numbersOf(const SeenCard &card) const {
    return std::span<const std::uint64_t>(numbers).subspan(card.numbersFrom, card.numbersCount);
  }
  bool hasFile(const std::string &name) const {
    return std::binary_search(files.begin(), files.end(), SeenFile{name},
                              [](const SeenFile &a, const SeenFile &b) { return a.name < b.name; });
  }
};

void seeCard(Existing &e, std::uint32_t file, std::uint32_t ordinal, const Contact &c,
             std::vector<std::string> records) {
  SeenCard card;
  card.file = file;
  card.ordinal = ordinal;
  card.ours = c.prodid == ZAM_PRODID && !c.uid.empty() && !e.ourUids.contains(c.uid);
  if (card.ours)
    e.ourUids[c.uid] = static_cast<std::uint32_t>(e.cards.size());
  card.name = records.empty() ? std::string() : directory::recordFields(records[0]).name;
  card.records = recordsHash(records);
  std::vector<std::uint64_t> numbers = numbersOf(records);
  card.numbersFrom = static_cast<std::uint32_t>(e.numbers.size());
  card.numbersCount = static_cast<std::uint32_t>(numbers.size());
  e.numbers.insert(e.numbers.end(), numbers.begin(), numbers.end());
  e.cards.push_back(std::move(card));
}

// The cards of one file.
void seeFile(Existing &e, const std::string &folder, const std::string &name) {
  SeenFile file{name, console::isSymbolicLink(folder + "/" + name), false};
  auto index = static_cast<std::uint32_t>(e.files.size());
  std::optional<std::vector<std::uint8_t>> bytes =
      console::readFile(folder + "/" + name, MAX_EDITED_FILE + 1);
  if (bytes && bytes->size() <= MAX_EDITED_FILE) {
    CardFile cards = splitCardFile(std::string_view(reinterpret_cast<const char *>(bytes->data()),
                                                    bytes->size()));
    for (std::size_t k = 0; k < cards.cards.size(); ++k) {
      CardRecords read = recordsOfCard(cards.cards[k]);
      seeCard(e, index, static_cast<std::uint32_t>(k), read.contact, std::move(read.built.records));
    }
  } else {
    file.tooBig = true;
    AddressBook book = readAddressBook(folder + "/" + name, Format::Vcard);
    for (std::size_t k = 0; k < book.contacts.size(); ++k)
      seeCard(e, index, static_cast<std::uint32_t>(k), book.contacts[k],
              buildRecords(book.contacts[k]).records);
  }
  e.files.push_back(std::move(file));
}

// False when the folder cannot be listed: then nothing may be written, as a
// card of another program could not be told from a free name.
bool existingCards(const std::string &folder, Existing &e) {
  std::vector<std::string> files = console::listFilesIn(folder, "*.vcf");
  if (files.empty() && console::lastError() != 0)
    return false;
  for (const std::string &file : files)
    seeFile(e, folder, file);
  e.byName.resize(e.cards.size());
  for (std::uint32_t i = 0; i < e.byName.size(); ++i)
    e.byName[i] = i;
  std::stable_sort(e.byName.begin(), e.byName.end(), [&](std::uint32_t a, std::uint32_t b) {
    return e.cards[a].name < e.cards[b].name;
  });
  return true;
}

// The unpaired cards of a name, in file order.
std::vector<std::uint32_t> cardsNamed(const Existing &e, const std::string &name) {
  auto first = std::lower_bound(e.byName.begin(), e.byName.end(), name,
                                [&](std::uint32_t i, const std::string &n) { return e.cards[i].name < n; });
  std::vector<std::uint32_t> found;
  for (auto it = first; it != e.byName.end() && e.cards[*it].name == name; ++it)
    if (!e.cards[*it].paired)
      found.push_back(*it);
  return found;
}

// One of the directory's persons as it goes out: its records and the card
// it is paired with (-1: none, a new card).
struct Outgoing {
  std::vector<directory::RecordFields> records;
  int card = -1;
};

std::vector<std::string> composed(const std::vector<directory::RecordFields> &records) {
  std::vector<std::string> out;
  for (const directory::RecordFields &r : records)
    out.push_back(directory::composeRecord(r));
  return out;
}

// One writing of a vdir: what is there, what was done, what is said.
struct VdirRun {
  std::string folder;
  VdirOptions options;
  Existing existing;
  std::vector<Outgoing> outgoing;
  std::vector<std::string> added, changed, sameNameJoined;
  std::size_t unchanged = 0;
  std::vector<std::string> gone, removed;
  // Per file: the cards to edit (with the person's index) or remove (-1).
  std::map<std::uint32_t, std::vector<std::pair<std::uint32_t, int>>> fileWork;
  std::string revision;
  console::FolderWrites writes;
  VdirResult result;
};

// The records of one initials and name in a row go to the cards of that
// name that hold their numbers: two cards of one name stay two persons. A
// record no such card holds goes to a card of the name that got none (its
// number changed), else with the record before it; with no card at all the
// records are one new person, or a person each when the name is unsure.
void pairGroup(VdirRun &run, const std::vector<directory::RecordFields> &group) {
  Existing &e = run.existing;
  std::vector<std::uint32_t> candidates = cardsNamed(e, group.front().name);
  bool unsure = nameIsUnsure(group.front().name);
  constexpr int NONE = -1;
  std::vector<int> cardOf(group.size(), NONE);
  std::set<std::uint32_t> holding;
  for (std::size_t i = 0; i < group.size(); ++i) {
    std::uint64_t number = hashOf(dialCharacters(group[i].number));
    for (std::uint32_t c : candidates)
      if (std::span<const std::uint64_t> held = e.numbersOf(e.cards[c]);
          std::binary_search(held.begin(), held.end(), number)) {
        cardOf[i] = static_cast<int>(c);
        holding.insert(c);
        break;
      }
  }
  for (std::size_t i = 0; i < group.size(); ++i) {
    if (cardOf[i] != NONE || unsure)
      continue;
    auto free = std::find_if(candidates.begin(), candidates.end(),
                             [&](std::uint32_t c) { return !holding.contains(c); });
    if (free != candidates.end()) {
      cardOf[i] = static_cast<int>(*free);
      holding.insert(*free);
    } else if (!candidates.empty()) {
      cardOf[i] = i > 0 ? cardOf[i - 1] : static_cast<int>(candidates.front());
      if (candidates.size() > 1)
        run.sameNameJoined.push_back(group[i].name);
    }
  }
  std::map<int, std::size_t> personOfCard;
  for (std::size_t i = 0; i < group.size(); ++i) {
    bool alone = cardOf[i] == NONE && unsure;
    auto [at, fresh] = personOfCard.try_emplace(cardOf[i], run.outgoing.size());
    if (fresh || alone) {
      run.outgoing.push_back(Outgoing{{}, cardOf[i]});
      at->second = run.outgoing.size() - 1;
    }
    run.outgoing[at->second].records.push_back(group[i]);
  }
  for (std::uint32_t c : holding)
    e.cards[c].paired = true;
  if (unsure && group.size() > 1)
    run.result.notes.push_back("the records of " + quoted(group.front().name) +
                               " are a card each but where a card holds their numbers: the name "
                               "lost characters on its way in and cannot tell one person from "
                               "another");
}

// A person no card of its name holds: a card whose numbers are all the
// person's, and no more, is the person's before a rename.
void pairRenamed(VdirRun &run) {
  Existing &e = run.existing;
  std::unordered_multimap<std::uint64_t, std::uint32_t> byNumbers;
  for (std::uint32_t i = 0; i < e.cards.size(); ++i)
    if (!e.cards[i].paired && e.cards[i].numbersCount > 0)
      byNumbers.emplace(numbersKey(e.numbersOf(e.cards[i])), i);
  for (Outgoing &o : run.outgoing) {
    if (o.card >= 0)
      continue;
    std::vector<std::uint64_t> numbers = numbersOf(composed(o.records));
    auto [first, last] = byNumbers.equal_range(numbersKey(numbers));
    for (auto it = first; it != last; ++it)
      if (std::span<const std::uint64_t> held = e.numbersOf(e.cards[it->second]);
          !e.cards[it->second].paired &&
          std::equal(held.begin(), held.end(), numbers.begin(), numbers.end())) {
        o.card = static_cast<int>(it->second);
        e.cards[it->second].paired = true;
        break;
      }
  }
}

std::string cardPath(const VdirRun &run, const SeenCard &card) {
  return run.folder + "/" + run.existing.files[card.file].name;
}

// What was asked of a paired card: nothing, an edit, or a line why not.
void settlePaired(VdirRun &run, std::size_t index) {
  const Outgoing &o = run.outgoing[index];
  SeenCard &card = run.existing.cards[static_cast<std::size_t>(o.card)];
  const SeenFile &file = run.existing.files[card.file];
  const std::string &name = o.records.front().name;
  std::vector<std::string> records = composed(o.records);
  if (card.records == recordsHash(records)) {
    ++run.unchanged;
    return;
  }
  if (file.link || file.tooBig) {
    run.result.losses.push_back(cardPath(run, card) +
                                (file.link ? ": a symbolic link" : ": too big to edit") +
                                ": left as it is, the changes of " + quoted(name) +
                                " not written");
    return;
  }
  if (!card.ours && !run.options.updateOthers) {
    std::vector<std::uint64_t> numbers = numbersOf(records);
    std::span<const std::uint64_t> held = run.existing.numbersOf(card);
    bool same = std::equal(held.begin(), held.end(), numbers.begin(), numbers.end());
    std::string what = same ? "what" : "the number";
    run.result.losses.push_back(quoted(name) + ": " + what +
                                " changed here is not written: the card is another program's; "
                                "--update-others writes it");
    return;
  }
  run.fileWork[card.file].emplace_back(card.ordinal, static_cast<int>(index));
}

// A new person's card, unless its file is another program's or no file.
// False (`error` set) when it cannot be written.
bool writeNewCard(VdirRun &run, const Outgoing &o, std::map<std::string, int> &earlier) {
  const std::string &name = o.records.front().name;
  Person p{{}, o.records};
  int &k = earlier[name];
  // A UID one of our cards holds is another person's now (one renamed in
  // place keeps its UID): not free.
  do {
    p.uid = personUid(name, k++);
  } while (run.existing.ourUids.contains(p.uid));
  std::string file = p.uid + ".vcf";
  const std::string path = run.folder + "/" + file;
  if (run.existing.hasFile(file)) {
    run.result.losses.push_back(path + ": written by another program: left as it is, " +
                                quoted(name) + " not written");
    return true;
  }
  // A card is a file: a device or FIFO of its name is no card to replace.
  console::FileKind kind = console::fileKind(run.writes, path);
  if ((kind != console::FileKind::Missing && kind != console::FileKind::Regular) ||
      console::isSymbolicLink(path)) {
    run.result.losses.push_back(path + ": not a file: left as it is, " + quoted(name) +
                                " not written");
    return true;
  }
  std::string text = personCard(p, run.options.version, run.options.home);
  std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t *>(text.data()),
                                      text.size());
  if (!console::writeFileAtomic(run.writes, path, bytes)) {
    run.result.error = path + ": cannot be written: " + errorText() +
                       " (the cards before it are written)";
    return false;
  }
  run.added.push_back(name);
  return true;
}

// Our cards of persons no longer in the directory (and with --update-others
// another program's): kept, or with --prune removed.
void settleGoneCards(VdirRun &run) {
  for (std::uint32_t i = 0; i < run.existing.cards.size(); ++i) {
    const SeenCard &card = run.existing.cards[i];
    if (card.paired || card.name.empty())
      continue;
    const SeenFile &file = run.existing.files[card.file];
    if (!card.ours && !run.options.prune)
      continue;
    if (!run.options.prune) {
      run.gone.push_back(card.name);
      continue;
    }
    if (!card.ours && !run.options.updateOthers) {
      run.result.losses.push_back(quoted(card.name) +
                                  ": removed here is not removed: the card is another "
                                  "program's; --update-others removes it");
      continue;
    }
    if (file.link || file.tooBig) {
      run.result.losses.push_back(cardPath(run, card) +
                                  (file.link ? ": a symbolic link" : ": too big to edit") +
                                  ": left as it is, the card of " + quoted(card.name) +
                                  " not removed");
      continue;
    }
    run.fileWork[card.file].emplace_back(card.ordinal, -1);
  }
}

std::string joined(const std::vector<std::string> &parts, const char *between) {
  std::string out;
  for (const std::string &p : parts)
    out += (out.empty() ? "" : between) + p;
  return out;
}

// The edits and removals of one file, written in one step. False (`error`
// set) when it cannot be written.
bool workOnFile(VdirRun &run, std::uint32_t fileIndex,
                const std::vector<std::pair<std::uint32_t, int>> &work) {
  const std::string path = run.folder + "/" + run.existing.files[fileIndex].name;
  std::optional<std::vector<std::uint8_t>> bytes = console::readFile(path, MAX_EDITED_FILE + 1);
  if (!bytes) {
    run.result.error = path + ": cannot be read: " + errorText();
    return false;
  }
  CardFile file =
      splitCardFile(std::string_view(reinterpret_cast<const char *>(bytes->data()), bytes->size()));
  std::vector<bool> drop(file.cards.size(), false);
  bool touched = false;
  for (const auto &[ordinal, person] : work) {
    if (ordinal >= file.cards.size())
      continue;
    Card &card = file.cards[ordinal];
    CardRecords read = recordsOfCard(card);
    bool ours = read.contact.prodid == ZAM_PRODID;
    if (person < 0) {
      std::string name = read.built.records.empty()
                             ? std::string()
                             : directory::recordFields(read.built.records[0]).name;
      std::vector<std::string> foreign = foreignProperties(card, ours);
      if (!foreign.empty()) {
        run.result.losses.push_back(path + ": kept the card of " + quoted(name) +
                                    ", no longer in the directory: it holds lines another "
                                    "program added (" + joined(foreign, ", ") + ")");
        continue;
      }
      drop[ordinal] = true;
      touched = true;
      run.removed.push_back(name);
      continue;
    }
    const Outgoing &o = run.outgoing[static_cast<std::size_t>(person)];
    CardEdit edit = editCard(card, o.records, CardEditOptions{ours, file.lineEnd, run.revision, run.options.home});
    const std::string &name = o.records.front().name;
    if (edit.outcome == CardEdit::Outcome::Same) {
      ++run.unchanged;
    } else if (edit.outcome == CardEdit::Outcome::CannotPair) {
      run.result.losses.push_back(path + ": the telephone lines of " + quoted(name) +
                                  "'s card cannot be paired with the records: left as it is");
    } else {
      card = std::move(edit.card);
      touched = true;
      run.changed.push_back(name);
      run.result.notes.push_back(quoted(name) + (ours ? "" : " (another program's card)") + ": " +
                                 joined(edit.changes, "; "));
    }
  }
  if (!touched)
    return true;
  CardFile kept;
  kept.between.push_back(file.between.front());
  for (std::size_t i = 0; i < file.cards.size(); ++i) {
    if (!drop[i])
      kept.cards.push_back(std::move(file.cards[i]));
    kept.between.back() += file.between[i + 1];
    if (!drop[i])
      kept.between.push_back({});
  }
  if (kept.cards.empty() && console::isBlank(joinCardFile(kept))) {
    if (!console::removeFile(run.writes, path)) {
      run.result.error = path + ": cannot be removed: " + errorText();
      return false;
    }
    return true;
  }
  std::string text = joinCardFile(kept);
  if (!console::writeFileAtomic(run.writes, path, std::span<const std::uint8_t>(
                                          reinterpret_cast<const std::uint8_t *>(text.data()),
                                          text.size()))) {
    run.result.error = path + ": cannot be written: " + errorText() +
                       " (the cards before it are written)";
    return false;
  }
  return true;
}

// The directory's persons in order, each paired or new.
void planPersons(VdirRun &run, const std::vector<directory::RecordFields> &records) {
  std::vector<directory::RecordFields> group;
  auto flush = [&] {
    if (!group.empty())
      pairGroup(run, group);
    group.clear();
  };
  for (const directory::RecordFields &r : records) {
    if (r.number.empty())
      continue;
    if (!group.empty() && (group.front().name != r.name || group.front().initials != r.initials))
      flush();
    group.push_back(r);
  }
  flush();
  pairRenamed(run);
}

bool writePersons(VdirRun &run) {
  std::map<std::string, int> earlier;
  for (std::size_t i = 0; i < run.outgoing.size(); ++i) {
    if (run.outgoing[i].card >= 0)
      settlePaired(run, i);
    else if (!writeNewCard(run, run.outgoing[i], earlier))
      return false;
  }
  settleGoneCards(run);
  for (const auto &[file, work] : run.fileWork)
    if (!workOnFile(run, file, work))
      return false;
  return true;
}

// What was done, for the notes.
void noteWhatWasDone(VdirRun &run) {
  std::vector<std::string> &notes = run.result.notes;
  notes.insert(notes.begin(), std::to_string(run.added.size()) + " card" +
                                  (run.added.size() == 1 ? "" : "s") + " added, " +
                                  std::to_string(run.changed.size()) + " changed, " +
                                  std::to_string(run.unchanged) + " as before");
  if (!run.sameNameJoined.empty())
    notes.push_back(counted(run.sameNameJoined,
                            "a number no card of its name holds was written to the card of the "
                            "record before it",
                            "numbers no card of their name holds were written to the card of "
                            "the record before them"));
  if (!run.removed.empty())
    notes.push_back(counted(run.removed, "removed the card of a person no longer in the directory",
                            "cards of persons no longer in the directory removed"));
  if (!run.gone.empty())
    notes.push_back(counted(run.gone, "kept the card of a person no longer in the directory "
                                      "(--prune removes it)",
                            "cards of persons no longer in the directory kept (--prune "
                            "removes them)"));
}

std::string revisionNow() {
  std::time_t now = std::time(nullptr);
  std::tm utc{};
  if (gmtime_r(&now, &utc) == nullptr)
    return {};
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
  return text;
}

} // namespace

VdirResult writeVdir(const std::vector<directory::RecordFields> &records, const std::string &folder,
                     const VdirOptions &options) {
  VdirRun run;
  run.folder = folder;
  while (run.folder.size() > 1 && run.folder.ends_with('/'))
    run.folder.pop_back();
  run.options = options;
  run.revision = revisionNow();
  run.writes = console::folderWrites(run.folder);
  if (!console::makeDirectory(folder)) {
    run.result.error = "cannot be made a folder: " + errorText();
  } else if (!existingCards(folder, run.existing)) {
    run.result.error = "cannot be read: " + errorText();
  } else {
    planPersons(run, records);
    if (writePersons(run))
      noteWhatWasDone(run);
  }
  return std::move(run.result);
}

} // namespace converter
