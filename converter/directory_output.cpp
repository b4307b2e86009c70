/*
 * Gathers records for a directory, puts them in zamn's order and divides them into files, without
 * writing any. startDirectory checks the name and loads what is to be merged, addRecord takes one
 * record at a time, and finishDirectory turns the gathered records into a plan from which
 * directoryFileBytes makes the text of each file. With split all records are kept; without it a
 * heap holds a limited number, so memory does not grow with the input. readDirectory is separate
 * and reads an existing file into fields.
 */
#include "converter/directory_output.h"

#include "base/file_helpers.h"
#include "base/text.h"
#include "converter/record_rules.h"
#include "converter/text_encoding.h"
#include "directory/directory_file.h"
#include "directory/sort.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <numeric>

namespace converter {
namespace {

constexpr std::size_t MAX_STEM = 8;

// Two records count as the same when name and number key agree; initials and remark do not matter.
// The line break keeps the end of the name from running into the number.
std::string sameKey(std::string_view record, const directory::HomeCountry &home) {
  directory::RecordFields f = directory::recordFields(record);
  return f.name + '\n' + sameNumberKey(f.number, home);
}

std::string describe(std::string_view record) {
  directory::RecordFields f = directory::recordFields(record);
  return "\"" + fromCp437(f.name) + "\" (" + fromCp437(f.number) + ")";
}

constexpr std::size_t WIDTH = static_cast<std::size_t>(directory::ENTRY_LENGTH);

// The i-th record of the plan in zamn's order.
std::string_view sortedRecord(const DirectoryPlan &plan, std::size_t i) {
  return std::string_view(plan.records).substr(plan.order[i] * WIDTH, WIDTH);
}

// The records of a file, blank ones left out; whether the load cut some.
bool loadRecords(const std::string &path, std::vector<std::string> &records) {
  directory::Directory dir;
  bool cut = directory::loadDirectory(dir, path).cut;
  for (int i = 0; i < dir.count; ++i)
    if (!console::isBlank(directory::recordAt(dir, i)))
      records.emplace_back(directory::recordAt(dir, i));
  return cut;
}

// Zamn's order: the sort key, then the order they came in.
bool rankedBefore(const GatheredRecords::Ranked &a, const GatheredRecords::Ranked &b) {
  int key = std::memcmp(a.record.data() + directory::SORT_KEY_OFFSET,
                        b.record.data() + directory::SORT_KEY_OFFSET, directory::SORT_KEY_LENGTH);
  return key != 0 ? key < 0 : a.order < b.order;
}

// Without --split only what can be written or named as left out is kept:
// past that the last in name order falls out.
void keep(GatheredRecords &g, std::string record) {
  if (g.options.split) {
    g.all += console::fitWidth(record, WIDTH);
    return;
  }
  // The records beyond the first MAX_RECORDS are kept only to be named as losses.
  const std::size_t capacity = static_cast<std::size_t>(directory::MAX_RECORDS) + NAMED_LEFT_OUT;
  GatheredRecords::Ranked ranked{console::fitWidth(record, WIDTH), g.arrived++};
  // The heap has the record that comes last in order at its front. A newcomer that ranks after it
  // is dropped at once; otherwise it takes that one's place. One record is lost either way, so
  // passedOver goes up before the comparison.
  if (g.best.size() == capacity) {
    ++g.passedOver;
    if (!rankedBefore(ranked, g.best.front()))
      return;
    std::pop_heap(g.best.begin(), g.best.end(), rankedBefore);
    g.best.pop_back();
  }
  g.best.push_back(std::move(ranked));
  std::push_heap(g.best.begin(), g.best.end(), rankedBefore);
}

} // namespace

std::string splitName(const std::string &path, int n) {
  std::size_t slash = path.rfind('/');
  std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
  std::size_t dot = path.rfind('.');
  if (dot == std::string::npos || dot < nameStart)
    dot = path.size();
  std::string digits = std::to_string(n);
  std::string stem = path.substr(nameStart, dot - nameStart);
  // Shortens the stem to leave room for the number within 8 characters, but keeps at least one:
  // TELEPHONE.DIR gives TELEPHO2.DIR as file 2 and TELEPH12.DIR as file 12. PHONE.DIR is short
  // enough and gives PHONE2.DIR.
  stem = stem.substr(0, MAX_STEM - std::min(MAX_STEM - 1, digits.size()));
  return path.substr(0, nameStart) + stem + digits + path.substr(dot);
}

GatheredRecords startDirectory(const std::string &path, const DirectoryOptions &options) {
  GatheredRecords g;
  g.path = path;
  g.options = options;
  GatheredRecords &plan = g; // the checks below set plan.error
  // A name ending in a digit is also the name of a later file of the split:
  // one would overwrite the other.
  if (options.split && path != "-") {
    // Compares each name with all the earlier ones, because shortening can make them meet: for
    // TELEPHO2.DIR the second file would be TELEPHO2.DIR again.
    for (int n = 2; n <= 99; ++n)
      for (int before = 1; before < n; ++before)
        if (splitName(path, n) == (before == 1 ? path : splitName(path, before))) {
          plan.error = "--split would write " + splitName(path, n) + " twice: as file " +
                       std::to_string(before) + " and as file " + std::to_string(n) +
                       "; give a name that does not end in a digit";
          return plan;
        }
    // Even when they do not collide, PHONE2.DIR would be followed by PHONE22.DIR, ...,
    // PHONE212.DIR: names of another split's files.
    std::size_t nameStart = path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1;
    std::size_t dot = path.rfind('.');
    std::string stem = path.substr(nameStart, dot == std::string::npos || dot < nameStart
                                                  ? std::string::npos
                                                  : dot - nameStart);
    if (!stem.empty() && stem.back() >= '0' && stem.back() <= '9') {
      plan.error = "--split numbers its files after the name (" + splitName(path, 2) + ", " +
                   splitName(path, 3) + ", ...), and this one ends in a digit already; give a "
                   "name that does not end in a digit";
      return plan;
    }
  }
  if (options.merge && path != "-" && console::regularFileExists(path)) {
    // What a previous --split wrote: the numbered files as well.
    std::vector<std::string> there;
    // The first file is always loaded, the numbered ones only with split and only up to the first
    // number that is missing.
    for (int n = 1;; ++n) {
      std::string name = n == 1 ? path : splitName(path, n);
      if (n > 1 && (!options.split || !console::regularFileExists(name)))
        break;
      // All files are loaded before any record is kept. A cut file stops the merge, since writing
      // the result under the same name would lose the lines that were cut.
      if (loadRecords(name, there)) {
        g.error = (n == 1 ? std::string() : name + " ") +
                  "holds lines zamn would cut (past the 74th character or the 800th line) "
                  "or could not be read whole: not merged";
        return g;
      }
    }
    // These go in ahead of new records, so they come first where sort keys are equal. The result
    // of the insert is not looked at: records that were already there twice stay. The key is taken
    // before the record is moved.
    for (std::string &r : there) {
      g.keys.insert(sameKey(r, options.home));
      keep(g, std::move(r));
    }
  }
  return g;
}

void addRecord(GatheredRecords &g, std::string record) {
  if (g.options.merge) {
    // The key of a new record is remembered too, so a repeat within the new records is also
    // skipped and counted as already there.
    if (!g.keys.insert(sameKey(record, g.options.home)).second) {
      ++g.already;
      return;
    }
  }
  keep(g, std::move(record));
}

DirectoryPlan finishDirectory(GatheredRecords &&g) {
  DirectoryPlan plan;
  if (g.already > 0)
    plan.notes.push_back(std::to_string(g.already) + " record" +
                         (g.already == 1 ? " was" : "s were") + " there already and not added again");
  const std::size_t perFile = static_cast<std::size_t>(directory::MAX_RECORDS);
  if (g.options.split) {
    // Sorted by index, 4 bytes a record (a file of 4 billion records is
    // not read), the same order as the record editor's with ties as they came.
    plan.records = std::move(g.all);
    plan.order.resize(plan.records.size() / WIDTH);
    std::iota(plan.order.begin(), plan.order.end(), 0u);
    const char *text = plan.records.data();
    // Moves only the indexes and leaves the text where it is. Being stable, it keeps records with
    // equal keys in the order they came.
    std::stable_sort(plan.order.begin(), plan.order.end(), [text](std::uint32_t a, std::uint32_t b) {
      return std::memcmp(text + a * WIDTH + directory::SORT_KEY_OFFSET,
                         text + b * WIDTH + directory::SORT_KEY_OFFSET,
                         directory::SORT_KEY_LENGTH) < 0;
    });
  } else {
    // A heap is not in sorted order, so it is sorted now. The records are then laid out in that
    // order, and the index simply counts up.
    std::sort(g.best.begin(), g.best.end(), rankedBefore);
    for (GatheredRecords::Ranked &r : g.best)
      plan.records += r.record;
    plan.order.resize(g.best.size());
    std::iota(plan.order.begin(), plan.order.end(), 0u);
  }
  if (plan.order.empty()) {
    plan.error = "nothing to write: no contact with a telephone number";
    return plan;
  }
  std::size_t kept = plan.order.size();
  if (!g.options.split && kept > perFile) {
    // Has to run before order is shortened, as sortedRecord looks the records up through it. Those
    // counted in passedOver are no longer at hand and get one line together.
    for (std::size_t i = perFile; i < kept; ++i)
      plan.losses.push_back(describe(sortedRecord(plan, i)) + ": past the " +
                            std::to_string(perFile) +
                            " records a directory holds: left out (--split writes more files)");
    kept = perFile;
    plan.order.resize(kept);
  }
  if (g.passedOver > 0)
    plan.losses.push_back(std::to_string(g.passedOver) + " more records past the " +
                          std::to_string(perFile) +
                          " a directory holds: left out (--split writes more files)");
  const std::string &path = g.path;
  // Each file is a range of positions in order. If a file holds 800 records, 1700 give 0 to 799,
  // 800 to 1599 and a last one of 100.
  for (std::size_t from = 0, n = 1; from < kept; from += perFile, ++n) {
    std::size_t count = std::min(perFile, kept - from);
    std::string name = n == 1 ? path : splitName(path, static_cast<int>(n));
    // startDirectory compared names only up to file 99; this covers any number of files. The list
    // is emptied on a clash, so the plan does not name half a set.
    auto same = [&](const DirectoryFile &f) { return f.path == name; };
    if (std::any_of(plan.files.begin(), plan.files.end(), same)) {
      plan.files.clear();
      plan.error = "--split would write " + name + " twice: as an earlier file and as file " +
                   std::to_string(n) + "; give a name that does not end in a digit";
      return plan;
    }
    plan.files.push_back(DirectoryFile{name, from, count});
  }
  return plan;
}

// The file's range counts positions in the sorted order, not in the text of plan.records. Its
// count is at most MAX_RECORDS, as finishDirectory divides them.
std::string directoryFileBytes(const DirectoryPlan &plan, const DirectoryFile &file) {
  directory::Directory dir;
  dir.count = static_cast<int>(file.count);
  for (int i = 0; i < dir.count; ++i)
    directory::storeRecord(dir, i, sortedRecord(plan, file.from + static_cast<std::size_t>(i)));
  return directory::directoryFileText(dir);
}

DirectoryRead readDirectory(const std::string &path) {
  DirectoryRead read;
  {
    // loadRecords tells only whether something was cut, so opening the file first is what gives a
    // reason when it cannot be read. The block closes the probe before the file is loaded.
    console::InputFile probe(path);
    if (!probe.isOpen()) {
      read.error = std::string("cannot be read: ") + std::strerror(console::lastError());
      return read;
    }
  }
  std::vector<std::string> records;
  if (loadRecords(path, records))
    read.losses.push_back("some lines are longer than 74 characters, past the 800th, or after "
                          "an end-of-file mark: cut as zamn cuts them");
  for (const std::string &record : records)
    read.records.push_back(directory::recordFields(record));
  return read;
}

} // namespace converter
