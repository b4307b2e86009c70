#include "converter/record_rules.h"

#include "base/text.h"
#include "converter/text_encoding.h"
#include "directory/record.h"

#include <algorithm>
#include <optional>

namespace converter {
namespace {

// The record's column widths as sizes, for the string arithmetic here.
constexpr auto INITIALS_WIDTH = static_cast<std::size_t>(directory::INITIALS_WIDTH);
constexpr auto NAME_WIDTH = static_cast<std::size_t>(directory::NAME_WIDTH);
constexpr auto REMARK_WIDTH = static_cast<std::size_t>(directory::REMARK_WIDTH);
constexpr auto NUMBER_WIDTH = static_cast<std::size_t>(directory::NUMBER_WIDTH);

// The hyphen counts as a break, so "Anna-Lena" yields two initials.
bool isWordBreak(char c) {
  return c == ' ' || c == '-' || c == '\t';
}

std::vector<std::string> wordsOf(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  // Going byte by byte is sound for UTF-8, whose multi-byte characters contain no ASCII bytes.
  // Several breaks in a row give no empty word, so callers may use front() on each.
  for (char c : text) {
    if (isWordBreak(c)) {
      if (!word.empty())
        words.push_back(word);
      word.clear();
    } else {
      word += c;
    }
  }
  if (!word.empty())
    words.push_back(word);
  return words;
}

// The capital of a CP437 letter; accented small letters without a CP437
// capital give their base letter's.
char capitalOf(char c) {
  // The value is a CP437 byte, not UTF-8: 0x84 (ä) becomes 0x8E (Ä), while 0x8A (è), which has no
  // capital there, becomes a plain E.
  switch (static_cast<unsigned char>(c)) {
  case 0x81: return static_cast<char>(0x9A);
  case 0x82: return static_cast<char>(0x90);
  case 0x84: return static_cast<char>(0x8E);
  case 0x86: return static_cast<char>(0x8F);
  case 0x87: return static_cast<char>(0x80);
  case 0x91: return static_cast<char>(0x92);
  case 0x94: return static_cast<char>(0x99);
  case 0xA4: return static_cast<char>(0xA5);
  case 0x83: case 0x85: case 0xA0: return 'A';
  case 0x88: case 0x89: case 0x8A: return 'E';
  case 0x8B: case 0x8C: case 0x8D: case 0xA1: return 'I';
  case 0x93: case 0x95: case 0xA2: return 'O';
  case 0x96: case 0x97: case 0xA3: return 'U';
  case 0x98: return 'Y';
  default: return console::upperCase(c);
  }
}

// The length follows from the first byte alone: 0xC3 begins a two-byte character. Where a word
// ends too early, the substr in addInitials takes what there is.
std::size_t utf8Length(unsigned char lead) {
  if (lead >= 0xF0)
    return 4;
  if (lead >= 0xE0)
    return 3;
  if (lead >= 0xC0)
    return 2;
  return 1;
}

// The first character of each word, as capitals; a word that begins with a
// character CP437 lacks (a CJK name, an emoji) gives none rather than "?".
void addInitials(std::string &initials, std::string_view utf8) {
  for (const std::string &word : wordsOf(utf8)) {
    if (initials.size() >= INITIALS_WIDTH)
      return;
    // The whole word first: a script's first letter alone may read otherwise.
    std::string_view start = word;
    Cp437Text first = toCp437(start.substr(0, utf8Length(word.front())));
    if (first.transliterated)
      first = toCp437(word);
    if (first.text.empty() || first.text.front() == '?' || (first.lossy && !first.transliterated))
      continue;
    initials += capitalOf(first.text.front());
  }
}

std::string firstLine(std::string_view text) {
  // Without a line break the position is npos and substr takes the whole text; a text that begins
  // with a break gives an empty line.
  std::size_t end = text.find_first_of("\r\n");
  return console::trimBoth(text.substr(0, end));
}

// Blanks of any kind, and control characters, which a dialled number
// cannot hold.
std::string withoutBlanks(std::string_view utf8) {
  std::string out;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    auto b = static_cast<unsigned char>(utf8[i]);
    // The comparison needs the unsigned byte: as a signed char, every byte of a multi-byte
    // character would be below a blank and be dropped.
    if (b <= ' ' || b == 0x7F)
      continue;
    // U+00A0, U+2007, U+2009, U+202F: the no-break and thin spaces.
    if (b == 0xC2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0xA0) {
      // Skips the second byte of the character; the loop itself steps over the first.
      ++i;
      continue;
    }
    if (b == 0xE2 && i + 2 < utf8.size() && static_cast<unsigned char>(utf8[i + 1]) == 0x80) {
      auto c = static_cast<unsigned char>(utf8[i + 2]);
      if (c == 0x87 || c == 0x89 || c == 0xAF) {
        i += 2;
        continue;
      }
    }
    out += static_cast<char>(b);
  }
  return out;
}

std::string quoted(std::string_view text) {
  return "\"" + std::string(text) + "\"";
}

// "WHO: this; that"
std::string reportLine(const std::string &who, const std::vector<std::string> &parts) {
  std::string line = who + ": ";
  for (std::size_t i = 0; i < parts.size(); ++i)
    line += (i ? "; " : "") + parts[i];
  return line;
}

// What every record of a contact shares.
struct ContactColumns {
  std::string who; // the contact as reports name it
  Cp437Text name;
  Cp437Text initials;
  // The remark of a number that brings none of its own.
  std::string baseRemark;
  const Phone *phones = nullptr; // the contact's first
};

ContactColumns contactColumns(const Contact &contact) {
  ContactColumns columns;
  columns.who = quoted(reportName(contact));
  columns.name = toCp437(directoryName(contact));
  columns.initials = !contact.initialsGiven ? Cp437Text{initialsOf(contact), false}
                                            : toCp437(console::trimBoth(contact.initials));
  columns.phones = contact.phones.data();
  columns.baseRemark = console::trimBoth(contact.remark);
  if (columns.baseRemark.empty())
    columns.baseRemark = console::trimBoth(contact.organisation);
  if (columns.baseRemark.empty())
    columns.baseRemark = console::trimBoth(contact.title);
  if (columns.baseRemark.empty())
    columns.baseRemark = firstLine(contact.note);
  return columns;
}

// A number of a contact as its others are compared with it; its key in the
// home country is read only when one is needed.
struct SeenNumber {
  std::string number;
  std::string dialled;
  std::optional<std::string> key;
  std::string label; // kept apart by it (Google's columns), else empty
};

const std::string &keyOf(SeenNumber &n, const directory::HomeCountry &home) {
  if (!n.key)
    n.key = directory::numberKey(n.number, home);
  return *n.key;
}

bool sameSeen(SeenNumber &a, SeenNumber &b, const directory::HomeCountry &home) {
  if (a.label != b.label)
    return false;
  if (a.dialled == b.dialled)
    return true;
  if (home.region.empty() || !directory::maybeSameNumber(a.number, b.number))
    return false;
  // One that may have an extension is read first: when it has one, a number
  // that cannot have one is another, unread.
  bool aMay = directory::mayHaveExtension(a.number);
  SeenNumber &first = aMay ? a : b;
  SeenNumber &second = aMay ? b : a;
  const std::string &key = keyOf(first, home);
  if (key.empty() ||
      (key.find(";ext=") != std::string::npos && !directory::mayHaveExtension(second.number)))
    return false;
  return key == keyOf(second, home);
}

// The numbers to write a record for, in order; blank ones left out.
std::vector<const Phone *> numbersToWrite(const Contact &contact,
                                          const directory::HomeCountry &home) {
  // "(0176) 123/45678" and "0176 12345678" are one number, and with a home
  // country "+49 176 12345678" too.
  std::vector<SeenNumber> seen;
  std::vector<const Phone *> phones;
  for (const Phone &phone : contact.phones) {
    if (withoutBlanks(phone.number).empty())
      continue;
    if (!phone.remarkGiven) {
      // Google's columns: the same number twice is one only under one label.
      SeenNumber number{phone.number, dialCharacters(phone.number), std::nullopt,
                        phone.keptApart ? phone.kind : std::string()};
      auto same = [&](SeenNumber &earlier) { return sameSeen(earlier, number, home); };
      if (std::any_of(seen.begin(), seen.end(), same))
        continue;
      seen.push_back(std::move(number));
    }
    phones.push_back(&phone);
  }
  return phones;
}

// A field cut to its width, the cut told in `cuts`.
void cutTo(std::string &field, std::size_t width, const char *what,
           std::vector<std::string> &cuts) {
  if (field.size() <= width)
    return;
  field = console::trimRight(field.substr(0, width));
  cuts.push_back(std::string(what) + " cut to " + std::to_string(width) + " characters");
}

// The record of one number, and a line for what it cuts; only the line when
// the number does not fit.
void addNumberRecord(BuiltRecords &built, const ContactColumns &columns, const Phone &phone,
                     bool severalNumbers, const directory::HomeCountry &home) {
  const std::string which = columns.who + " (" + shortened(phone.number) + ")";
  directory::RecordFields fields;
  RecordNumber number = recordNumber(phone.number, home);
  fields.number = number.number;
  if (fields.number.empty()) {
    built.reports.push_back(which + ": the number is longer than " +
                            std::to_string(NUMBER_WIDTH) + " characters: left out");
    return;
  }
  std::vector<std::string> cuts = std::move(number.notes);
  // A number's kind says which of several; a lone one's label of the user's
  // own only when the contact has nothing else to say.
  std::string remarkUtf8 = phone.remarkGiven                       ? phone.remark
                           : severalNumbers && !phone.kind.empty() ? phone.kind
                           : !columns.baseRemark.empty()           ? columns.baseRemark
                           : phone.ownLabel                        ? phone.kind
                                                                   : std::string();
  Cp437Text remark = toCp437(remarkUtf8);
  // A name reaching the remark would run into it.
  std::size_t nameWidth = console::isBlank(remark.text) ? NAME_WIDTH : NAME_WIDTH - 1;
  fields.name = directory::withControlsBlanked(columns.name.text);
  cutTo(fields.name, nameWidth, "name", cuts);
  fields.initials = directory::withControlsBlanked(columns.initials.text);
  cutTo(fields.initials, INITIALS_WIDTH, "initials", cuts);
  // A remark reaching the number would join it: zamn dials what follows
  // the last blank.
  std::size_t remarkWidth = fields.number.size() == NUMBER_WIDTH ? REMARK_WIDTH - 1 : REMARK_WIDTH;
  fields.remark = directory::withControlsBlanked(remark.text);
  cutTo(fields.remark, remarkWidth, "remark", cuts);
  if (remark.transliterated)
    cuts.push_back("remark written in Latin letters as \"" + fromCp437(fields.remark) + "\"");
  if (columns.name.lossy || remark.lossy || columns.initials.lossy)
    cuts.push_back("characters CP437 lacks written as \"?\"");
  built.records.push_back(directory::composeRecord(fields));
  built.phoneOf.push_back(static_cast<std::size_t>(&phone - columns.phones));
  if (!cuts.empty())
    built.reports.push_back(reportLine(which, cuts));
}

} // namespace

std::string reportName(const Contact &c) {
  std::string name = directoryName(c);
  return name.empty() ? "(no name)" : shortened(name);
}

// Family and given name come first, then the formatted name, then the organisation. The ", " is
// written only when both parts exist, because nameParts splits there again.
std::string directoryName(const Contact &c) {
  std::string family = console::trimBoth(c.family);
  std::string given = console::trimBoth(c.given);
  if (!family.empty() && !given.empty())
    return family + ", " + given;
  if (!family.empty() || !given.empty())
    return family + given;
  std::string formatted = console::trimBoth(c.formatted);
  if (!formatted.empty())
    return formatted;
  return console::trimBoth(c.organisation);
}

std::string initialsOf(const Contact &c) {
  std::string initials;
  // The formatted name is used only when both name parts are blank, so no word is counted twice.
  if (!console::isBlank(c.given) || !console::isBlank(c.family)) {
    addInitials(initials, c.given);
    addInitials(initials, c.family);
  } else {
    addInitials(initials, c.formatted);
  }
  // Reached also when a name exists but each of its words begins with a character that CP437
  // lacks.
  if (initials.empty())
    addInitials(initials, c.organisation);
  return initials;
}

// Expects blanks to be gone already. "+49(0)171" has its country code at 1 to 2 and "(0)" right
// after it, and becomes "+49171". A number without "+" or "00" in front is returned as it is.
std::string withoutTrunkPrefix(std::string number) {
  // "+49 (0)171 ...", "0049(0)89-...": the 0 is dialled only at home.
  std::size_t at = number.starts_with('+') ? 1 : number.starts_with("00") ? 2 : 0;
  if (at == 0)
    return number;
  std::size_t digits = 0;
  // The loop may count a fourth digit, which is how a run too long for a country code is told from
  // one of three digits.
  while (at + digits < number.size() && digits <= 3 && number[at + digits] >= '0' &&
         number[at + digits] <= '9')
    ++digits;
  if (digits == 0 || digits > 3)
    return number;
  std::size_t mark = at + digits;
  bool separated = mark < number.size() && (number[mark] == '-' || number[mark] == '.');
  if (separated)
    ++mark;
  // mark is at most the length of the number, which compare accepts; a remainder shorter than
  // "(0)" simply does not match.
  if (number.compare(mark, 3, "(0)") != 0)
    return number;
  std::size_t after = mark + 3;
  // One separator each side of it stays one.
  if (separated && after < number.size() && (number[after] == '-' || number[after] == '.'))
    ++after;
  return number.substr(0, mark) + number.substr(after);
}

std::string fitNumber(std::string_view number) {
  // The trunk prefix must go before the brackets are erased below, or "(0)" would leave a 0 to be
  // dialled.
  std::string fitted = toCp437(withoutTrunkPrefix(withoutBlanks(number))).text;
  // Punctuation is given up in steps and only while the number is too wide, so a number that fits
  // keeps its form and dashes last the longest.
  if (fitted.size() > NUMBER_WIDTH)
    std::erase_if(fitted, [](char c) { return c == '.' || c == '/' || c == '(' || c == ')'; });
  if (fitted.size() > NUMBER_WIDTH)
    std::erase(fitted, '-');
  // Empty rather than cut, since a shortened number would reach someone else. buildRecords reports
  // it as too long.
  if (fitted.size() > NUMBER_WIDTH)
    return {};
  return fitted;
}

std::string sameNumberKey(std::string_view number, const directory::HomeCountry &home) {
  std::string key = directory::numberKey(number, home);
  return key.empty() ? dialCharacters(number) : key;
}

RecordNumber recordNumber(std::string_view number, const directory::HomeCountry &home) {
  RecordNumber out;
  directory::NumberAndExtension split = directory::splitExtension(number, home);
  std::string main = split.number;
  // Without a home country letters stay as they were always written.
  if (!home.region.empty() && directory::hasVanityLetters(main)) {
    main = directory::withKeypadDigits(main);
    out.notes.push_back("letters written as the keypad's digits");
  }
  out.number = fitNumber(main);
  if (split.extension.empty() || out.number.empty())
    return out;
  // The comma survives fitNumber, which only drops blanks and separators.
  std::string withExtension = fitNumber(main + "," + split.extension);
  if (withExtension.empty() && !split.national.empty())
    withExtension = fitNumber(split.national + "," + split.extension);
  if (!withExtension.empty()) {
    out.number = withExtension;
    return out;
  }
  out.notes.push_back("extension " + split.extension + " left off: it does not fit with the number");
  return out;
}

// The form in which numbers are compared, not the one stored: "+49 (0)171 12-34" gives
// "+491711234". "+49" and "0049" are not made equal, so the same line written both ways counts as
// two numbers.
std::string dialCharacters(std::string_view number) {
  std::string plain = withoutTrunkPrefix(withoutBlanks(number));
  std::string dialled;
  for (char c : plain) {
    bool digit = c >= '0' && c <= '9';
    bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (digit || letter || c == '+' || c == '*' || c == '#' || c == ',' || c == '!' || c == '@' ||
        c == ';')
      dialled += console::upperCase(c);
  }
  return dialled;
}

BuiltRecords buildRecords(const Contact &contact, const directory::HomeCountry &home) {
  BuiltRecords built;
  const ContactColumns columns = contactColumns(contact);
  if (!contact.problems.empty())
    built.reports.push_back(reportLine(columns.who, contact.problems));
  std::vector<const Phone *> phones = numbersToWrite(contact, home);
  if (phones.empty()) {
    built.reports.push_back(columns.who + ": no telephone number: left out");
    return built;
  }
  if (columns.name.transliterated)
    built.reports.push_back(columns.who + ": name written in Latin letters as \"" +
                            fromCp437(columns.name.text) + "\"");
  for (const Phone *phone : phones)
    addNumberRecord(built, columns, *phone, phones.size() > 1, home);
  return built;
}

} // namespace converter
