#pragma once
#include "dialer/dialer_state.h"
#include "dialer/window.h"

#include <functional>
#include <optional>
#include <string_view>

namespace dialer {

// F3 searches the initials (a record's first 4 characters), F4 the text after
// them; the kind stays fixed for one search.
enum class SearchMode { Initials, Text };

enum class ScanDirection { Down, Up };

// The record's first 4 characters equal the 4-character field, blanks and
// all; case-insensitive raises a-z of the record only (the editor has raised
// the field already).
bool initialsMatch(std::string_view record, std::string_view field, bool caseSensitive);

// The text occurs in the record at column 7 or later; case-insensitive raises
// a-z of the record only. An empty text matches nothing.
bool textMatch(std::string_view record, std::string_view text, bool caseSensitive);

// The first record slot after `from` in the direction that satisfies the
// predicate, wrapping round the directory and ending with `from` itself.
std::optional<int> findHit(const DirectoryBuffer &dir, int from, ScanDirection direction,
                           const std::function<bool(int slot)> &isHit);

// Test one slot against the search key; a hit becomes the current record on
// the bar and sets windowDrawn.
bool matchInitials(Dialer &d, int slot, std::string_view field);
bool matchText(Dialer &d, int slot, std::string_view text);

// The search's key line on row 25, key names highlighted.
void showSearchKeyLine(Dialer &d);

// One search, from the browse loop's F3 or F4, until Esc (back to the
// browse screen), F10 (the search's mode word and key line left on screen)
// or a hang-up.
void searchDirectory(Dialer &d, SearchMode mode);

// F5: searches switch between case-sensitive and not (in memory only).
void toggleCaseSensitivity(Dialer &d);

} // namespace dialer
