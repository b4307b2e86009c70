#include "converter/directory_output.h"

#include "console/file_helpers.h"
#include "console/records.h"
#include "console/text.h"
#include "converter/text_encoding.h"
#include "dialer/directory_buffer.h"
#include "dialer/directory_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <span>

namespace converter {
namespace {

constexpr std::size_t MAX_STEM = 8;

std::string sameKey(std::string_view record) {
  RecordFields f = recordFields(record);
  std::erase(f.number, ' ');
  return f.name + '\n' + f.number;
}

std::string describe(std::string_view record) {
  RecordFields f = recordFields(record);
  return "\"" + fromCp437(f.name) + "\" (" + fromCp437(f.number) + ")";
}

// Sorts by the record editor's key with its routine, records of the same key
// kept in their order: each carries its place after the key, so that an
// exported directory comes back in the same order.
void sortAsEditor(std::vector<std::string> &records) {
  constexpr std::size_t PLACE_BYTES = 4;
  constexpr std::size_t KEY = dialer::SORT_KEY_LENGTH + PLACE_BYTES;
  constexpr std::size_t SIZE = KEY + dialer::ENTRY_LENGTH;
  constexpr std::size_t MOST_SORTED_AT_ONCE = 32767;
  std::string block;
  block.reserve(records.size() * SIZE);
  for (std::size_t i = 0; i < records.size(); ++i) {
    std::string record = console::fitWidth(records[i], dialer::ENTRY_LENGTH);
    block += record.substr(dialer::SORT_KEY_OFFSET, dialer::SORT_KEY_LENGTH);
    for (std::size_t b = PLACE_BYTES; b-- > 0;)
      block += static_cast<char>((i >> (8 * b)) & 0xFF);
    block += record;
  }
  if (records.size() <= MOST_SORTED_AT_ONCE) {
    console::sortRecords(std::span<std::uint8_t>(reinterpret_cast<std::uint8_t *>(block.data()),
                                                 block.size()),
                         static_cast<int>(records.size()), false, static_cast<int>(SIZE), 0,
                         static_cast<int>(KEY));
    for (std::size_t i = 0; i < records.size(); ++i)
      records[i] = block.substr(i * SIZE + KEY, dialer::ENTRY_LENGTH);
    return;
  }
  // More than the routine takes at once: the same order (the keys differ).
  std::stable_sort(records.begin(), records.end(), [](const std::string &a, const std::string &b) {
    return std::memcmp(a.data() + dialer::SORT_KEY_OFFSET, b.data() + dialer::SORT_KEY_OFFSET,
                       dialer::SORT_KEY_LENGTH) < 0;
  });
}

std::string fileText(const std::vector<std::string> &records, std::size_t from, std::size_t count) {
  dialer::DirectoryBuffer dir;
  dialer::clearDirectory(dir);
  dir.endSlot = dialer::endSlotFor(static_cast<int>(count));
  for (std::size_t i = 0; i < count; ++i)
    dialer::storeRecord(dir, dialer::firstRecordSlot() + static_cast<int>(i), records[from + i]);
  return dialer::directoryFileText(dir);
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
  stem = stem.substr(0, MAX_STEM - std::min(MAX_STEM - 1, digits.size()));
  return path.substr(0, nameStart) + stem + digits + path.substr(dot);
}

DirectoryPlan planDirectory(std::vector<std::string> records, const std::string &path,
                            const DirectoryOptions &options) {
  DirectoryPlan plan;
  // A name ending in a digit is also the name of a later file of the split:
  // one would overwrite the other.
  if (options.split && path != "-") {
    for (int n = 2; n <= 99; ++n)
      for (int before = 1; before < n; ++before)
        if (splitName(path, n) == (before == 1 ? path : splitName(path, before))) {
          plan.error = "--split would write " + splitName(path, n) + " twice: as file " +
                       std::to_string(before) + " and as file " + std::to_string(n) +
                       "; give a name that does not end in a digit";
          return plan;
        }
  }
  std::vector<std::string> all;
  if (options.merge && path != "-" && console::regularFileExists(path)) {
    // What a previous --split wrote: the numbered files as well.
    for (int n = 1;; ++n) {
      std::string name = n == 1 ? path : splitName(path, n);
      if (n > 1 && (!options.split || !console::regularFileExists(name)))
        break;
      dialer::DirectoryBuffer dir;
      if (dialer::loadDirectory(dir, name).cut) {
        plan.error = (n == 1 ? std::string() : name + " ") +
                     "holds lines zamn would cut (past the 74th character or the 800th line) "
                     "or could not be read whole: not merged";
        return plan;
      }
      for (int slot = dialer::firstRecordSlot(); slot <= dialer::lastRecordSlot(dir.endSlot);
           ++slot)
        if (!console::isBlank(dialer::recordText(dir, slot)))
          all.emplace_back(dialer::recordText(dir, slot));
    }
    std::vector<std::string> keys;
    for (const std::string &r : all)
      keys.push_back(sameKey(r));
    std::size_t already = 0;
    for (std::string &r : records) {
      std::string key = sameKey(r);
      if (std::find(keys.begin(), keys.end(), key) != keys.end()) {
        ++already;
        continue;
      }
      keys.push_back(key);
      all.push_back(std::move(r));
    }
    if (already > 0)
      plan.notes.push_back(std::to_string(already) + " record" + (already == 1 ? " was" : "s were") +
                           " there already and not added again");
  } else {
    all = std::move(records);
  }
  if (all.empty()) {
    plan.error = "nothing to write: no contact with a telephone number";
    return plan;
  }

  sortAsEditor(all);
  const std::size_t perFile = static_cast<std::size_t>(dialer::MAX_RECORDS);
  std::size_t kept = all.size();
  if (!options.split && all.size() > perFile) {
    kept = perFile;
    for (std::size_t i = perFile; i < all.size(); ++i)
      plan.losses.push_back(describe(all[i]) + ": past the " + std::to_string(perFile) +
                            " records a directory holds: left out (--split writes more files)");
  }
  for (std::size_t from = 0, n = 1; from < kept; from += perFile, ++n) {
    std::size_t count = std::min(perFile, kept - from);
    std::string name = n == 1 ? path : splitName(path, static_cast<int>(n));
    auto same = [&](const DirectoryFile &f) { return f.path == name; };
    if (std::any_of(plan.files.begin(), plan.files.end(), same)) {
      plan.files.clear();
      plan.error = "--split would write " + name + " twice: as an earlier file and as file " +
                   std::to_string(n) + "; give a name that does not end in a digit";
      return plan;
    }
    plan.files.push_back(DirectoryFile{name, fileText(all, from, count)});
  }
  return plan;
}

DirectoryRead readDirectory(const std::string &path) {
  DirectoryRead read;
  {
    console::InputFile probe(path);
    if (!probe.isOpen()) {
      read.error = std::string("cannot be read: ") + std::strerror(console::lastError());
      return read;
    }
  }
  dialer::DirectoryBuffer dir;
  if (dialer::loadDirectory(dir, path).cut)
    read.losses.push_back("some lines are longer than 74 characters, past the 800th, or after "
                          "an end-of-file mark: cut as zamn cuts them");
  for (int slot = dialer::firstRecordSlot(); slot <= dialer::lastRecordSlot(dir.endSlot); ++slot) {
    std::string_view text = dialer::recordText(dir, slot);
    if (!console::isBlank(text))
      read.records.push_back(recordFields(text));
  }
  return read;
}

} // namespace converter
