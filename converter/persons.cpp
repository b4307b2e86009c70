/*
 * Records with equal name and initials that follow one another become one person, whose UID is
 * hashed from the name and a running count. personsOf makes one pass and compares a record only
 * with the person added last, so the order of the records decides both grouping and UIDs.
 */
#include "converter/persons.h"

#include "base/text.h"

#include <cstdint>
#include <map>

namespace converter {
namespace {

std::uint64_t fnv1a(std::string_view bytes, std::uint64_t basis) {
  constexpr std::uint64_t PRIME = 0x100000001B3ULL;
  std::uint64_t h = basis;
  // Through unsigned char, or a CP437 byte above 0x7F could sign-extend and change the hash.
  for (char c : bytes) {
    h ^= static_cast<unsigned char>(c);
    h *= PRIME;
  }
  return h;
}

std::string hex(std::uint64_t value, int digits) {
  static constexpr char DIGITS[] = "0123456789abcdef";
  std::string out(static_cast<std::size_t>(digits), '0');
  for (int i = digits - 1; i >= 0; --i, value >>= 4)
    out[static_cast<std::size_t>(i)] = DIGITS[value & 0xF];
  return out;
}

} // namespace

std::string personUid(std::string_view name, int earlier) {
  // Changing this text in any way changes every UID.
  std::string key = "zam-convert person\n" + std::string(name) + "\n" + std::to_string(earlier);
  std::uint64_t high = fnv1a(key, 0xCBF29CE484222325ULL);
  // The same basis with its 32-bit halves swapped, for a second 64 bits from one key.
  std::uint64_t low = fnv1a(key, 0x84222325CBF29CE4ULL);
  // Version 8 in the 13th digit, the RFC variant in the 17th.
  high = (high & ~0xF000ULL) | 0x8000ULL;
  low = (low & ~(0x3ULL << 62)) | (0x2ULL << 62);
  return hex(high >> 32, 8) + "-" + hex((high >> 16) & 0xFFFF, 4) + "-" + hex(high & 0xFFFF, 4) +
         "-" + hex(low >> 48, 4) + "-" + hex(low & 0xFFFFFFFFFFFFULL, 12);
}

bool nameIsUnsure(std::string_view cp437Name) {
  return cp437Name.find('?') != std::string_view::npos;
}

std::vector<Person> personsOf(const std::vector<directory::RecordFields> &records,
                              std::vector<std::string> *keptApart) {
  std::vector<Person> persons;
  std::map<std::string, int> seen;
  for (const directory::RecordFields &r : records) {
    if (!persons.empty() && persons.back().records.front().name == r.name &&
        persons.back().records.front().initials == r.initials) {
      if (!nameIsUnsure(r.name)) {
        persons.back().records.push_back(r);
        continue;
      }
      if (keptApart != nullptr && (keptApart->empty() || keptApart->back() != r.name))
        keptApart->push_back(r.name);
    }
    // Counted by name alone, since the UID leaves out initials: records A, B, A give A with 0, B
    // with 0, A with 1.
    int &earlier = seen[r.name];
    persons.push_back(Person{personUid(r.name, earlier), {r}});
    ++earlier;
  }
  return persons;
}

std::string_view phoneKindOfRemark(std::string_view remark) {
  std::string kind = console::lowerCase(console::trimBoth(remark));
  if (kind == "mobile" || kind == "cell")
    return "cell";
  // Returns a view of a literal, which outlives `kind`.
  for (std::string_view k : {"work", "home", "fax", "pager"})
    if (kind == k)
      return k;
  return {};
}

NameParts nameParts(const std::string &name) {
  // Splits at the first ", ": "Smith, John, Jr" gives "Smith" and "John, Jr".
  std::size_t comma = name.find(", ");
  if (comma == std::string::npos)
    return NameParts{name, {}};
  return NameParts{name.substr(0, comma), name.substr(comma + 2)};
}

} // namespace converter
