#pragma once
#include "dialer/caller_id.h"
#include "directory/phone_number.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// ZAM.BLK, the callers the dialer refuses: a text file, one entry a line,
// "#" starting a comment. An entry is a number (any notation of it blocks
// it), a prefix ending in "*" ("0900*", "+1900*"), "private" (the number
// withheld) or "unavailable" (none sent, out of area), the words in any
// case. A line that is none of these is skipped and its number kept, so the
// user can be told. The rules here are plain text in, entries out.
namespace dialer {

inline constexpr std::string_view BLOCKLIST_FILE_NAME = "ZAM.BLK";
// What is read of the file at most; the rest is not looked at.
inline constexpr std::size_t BLOCKLIST_MAX_BYTES = 1 << 20;

enum class BlockKind { Number, Prefix, Withheld, Unavailable };

struct BlockEntry {
  BlockKind kind = BlockKind::Number;
  std::string pattern; // Number and Prefix: as written, the "*" kept
  int line = 0;        // 1-based, in the file
};

struct Blocklist {
  std::vector<BlockEntry> entries;
  std::vector<int> unreadLines; // 1-based: lines that are no entry
};

Blocklist readBlocklist(std::string_view text);

// The first entry that blocks the caller, if any. A number blocks the same
// number as caller ID finds it (with a home country: in any notation of its
// plan); a prefix blocks a number whose digits begin with the prefix's as
// written, or, with a home country, as the number is written in E.164 (for
// a "+" prefix) or in the home's national form (for any other).
const BlockEntry *blockingEntry(const Blocklist &list, const Caller &caller,
                                const directory::HomeCountry &home = {});

// The text after the file's last line that adds `number` (or "private",
// "unavailable") as an entry of its own.
std::string withEntryAdded(std::string_view text, std::string_view entry);

// The text without the given lines (1-based); the others kept byte for byte.
std::string withLinesRemoved(std::string_view text, const std::vector<int> &lines);

// The lines of the entries that name this caller itself: its number, or
// "private" / "unavailable" for a caller without one. Prefixes are left out:
// they name more callers than this one.
std::vector<int> ownEntryLines(const Blocklist &list, const Caller &caller,
                               const directory::HomeCountry &home = {});

// How the entry for this caller is written: its number, or "private",
// "unavailable".
std::string entryFor(const Caller &caller);

// The status row's word on the lines skipped: "ZAM.BLK: line 4 skipped",
// with " (+2)" when more lines were; empty when none were.
std::string unreadLinesNotice(const Blocklist &list);

} // namespace dialer
