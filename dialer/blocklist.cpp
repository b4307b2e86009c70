/*
 * Turns the text of the block list into entries, matches callers against them, and edits the text
 * by adding or removing lines. readBlocklist and withLinesRemoved both walk the text with
 * eachLine, so a line number stored in an entry names the same line when it is taken out. Matching
 * goes through entryBlocks, both for the question whether a caller is blocked and for finding the
 * caller's own lines. Nothing here touches a file: the caller reads and writes it.
 */
#include "dialer/blocklist.h"

#include "base/text.h"
#include "directory/number_match.h"

#include <algorithm>

namespace dialer {
namespace {

constexpr std::string_view WITHHELD_WORD = "private";
constexpr std::string_view UNAVAILABLE_WORD = "unavailable";

bool isSpace(char c) {
  // Counting the carriage return as a blank lets lines ending in CR LF read like those ending in
  // LF.
  return c == ' ' || c == '\t' || c == '\r';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isSpace(text.front()))
    text.remove_prefix(1);
  while (!text.empty() && isSpace(text.back()))
    text.remove_suffix(1);
  return text;
}

// What a telephone number is written with: digits, a leading "+", and the
// separators people put between the groups.
bool isNumberText(std::string_view text) {
  if (text.starts_with('+'))
    text.remove_prefix(1);
  // At least one digit is required, so a lone "+" or a row of dashes is no number.
  bool digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9')
      digit = true;
    else if (c != ' ' && c != '-' && c != '(' && c != ')' && c != '.' && c != '/')
      return false;
  }
  return digit;
}

std::optional<BlockEntry> readEntry(std::string_view text, int line) {
  std::string word = console::lowerCase(text);
  if (word == WITHHELD_WORD)
    return BlockEntry{BlockKind::Withheld, {}, line};
  if (word == UNAVAILABLE_WORD)
    return BlockEntry{BlockKind::Unavailable, {}, line};
  // The star is taken off and the rest trimmed before the test, so "0900 *" is a prefix too. A
  // lone "*" leaves no digit and is refused, so it cannot block every number.
  if (text.ends_with('*') && isNumberText(trimmed(text.substr(0, text.size() - 1))))
    return BlockEntry{BlockKind::Prefix, std::string(text), line};
  if (isNumberText(text))
    return BlockEntry{BlockKind::Number, std::string(text), line};
  return std::nullopt;
}

// A prefix read as the numbers of the home country are written: the
// caller's number in E.164 for a "+" prefix, in the national form for any
// other.
bool prefixFitsInPlan(std::string_view prefix, std::string_view number,
                      const directory::HomeCountry &home) {
  std::string e164 = directory::e164Form(number, home);
  if (e164.empty())
    return false;
  // The number is put in the notation of the prefix before digits are compared: for "+1900*" a
  // caller's +19005550123 is compared as E.164, for "0900*" in the form dialForm gives.
  std::string written = prefix.starts_with('+') ? e164 : directory::dialForm(e164, home);
  std::string wanted = directory::numberDigits(prefix);
  // Every string starts with an empty one, so a prefix without digits must be ruled out first.
  return !wanted.empty() && directory::numberDigits(written).starts_with(wanted);
}

bool entryBlocks(const BlockEntry &entry, const Caller &caller,
                 const directory::HomeCountry &home) {
  switch (entry.kind) {
  case BlockKind::Withheld:
    return caller.status == CallerNumber::Withheld;
  case BlockKind::Unavailable:
    return caller.status == CallerNumber::Unavailable;
  case BlockKind::Number:
    return caller.status == CallerNumber::Given &&
           directory::sameNumber(entry.pattern, caller.number, home);
  case BlockKind::Prefix:
    break;
  }
  // Only a prefix gets here. It may match the number as received or, failing that, as the home
  // country's plan writes it.
  return caller.status == CallerNumber::Given &&
         (directory::numberFitsPattern(entry.pattern, caller.number) ||
          prefixFitsInPlan(entry.pattern, caller.number, home));
}

// Each line of the text with its ending, the last one also without one.
template <typename Visit> void eachLine(std::string_view text, Visit visit) {
  int number = 0;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    visit(text.substr(0, length), ++number);
    text.remove_prefix(length);
  }
}

} // namespace

Blocklist readBlocklist(std::string_view text) {
  Blocklist list;
  eachLine(text, [&list](std::string_view line, int number) {
    // The entry ends at the comment or the newline: "5550147 # shop\r\n" gives "5550147". Blank
    // lines and pure comments are neither entries nor unread lines, though they are counted.
    std::string_view entry = trimmed(line.substr(0, line.find_first_of("#\n")));
    if (entry.empty())
      return;
    if (auto read = readEntry(entry, number))
      list.entries.push_back(*read);
    else
      list.unreadLines.push_back(number);
  });
  return list;
}

const BlockEntry *blockingEntry(const Blocklist &list, const Caller &caller,
                                const directory::HomeCountry &home) {
  auto found =
      std::find_if(list.entries.begin(), list.entries.end(),
                   [&](const BlockEntry &e) { return entryBlocks(e, caller, home); });
  // The pointer leads into list.entries and is good only until the list is changed or replaced, as
  // refreshBlocklist may do.
  return found == list.entries.end() ? nullptr : &*found;
}

std::string withEntryAdded(std::string_view text, std::string_view entry) {
  std::string out(text);
  // Without this newline, "private" added after a last line "5550147" would make the single line
  // "5550147private".
  if (!out.empty() && !out.ends_with('\n'))
    out += '\n';
  out += entry;
  out += '\n';
  return out;
}

std::string withLinesRemoved(std::string_view text, const std::vector<int> &lines) {
  std::string out;
  // Numbers count the lines of the original text, so removing several in one pass shifts none of
  // the others.
  eachLine(text, [&](std::string_view line, int number) {
    if (std::find(lines.begin(), lines.end(), number) == lines.end())
      out += line;
  });
  return out;
}

std::vector<int> ownEntryLines(const Blocklist &list, const Caller &caller,
                               const directory::HomeCountry &home) {
  std::vector<int> lines;
  // A caller whom a prefix also covers therefore stays blocked after these lines are removed.
  for (const BlockEntry &entry : list.entries)
    if (entry.kind != BlockKind::Prefix && entryBlocks(entry, caller, home))
      lines.push_back(entry.line);
  return lines;
}

std::string entryFor(const Caller &caller) {
  switch (caller.status) {
  case CallerNumber::Withheld:
    return std::string(WITHHELD_WORD);
  case CallerNumber::Unavailable:
    return std::string(UNAVAILABLE_WORD);
  case CallerNumber::Given:
    break;
  }
  return caller.number;
}

std::string unreadLinesNotice(const Blocklist &list) {
  if (list.unreadLines.empty())
    return {};
  std::string text = std::string(BLOCKLIST_FILE_NAME) + ": line " +
                     std::to_string(list.unreadLines.front()) + " skipped";
  if (list.unreadLines.size() > 1)
    text += " (+" + std::to_string(list.unreadLines.size() - 1) + ")";
  return text;
}

} // namespace dialer
