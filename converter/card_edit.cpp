/*
 * Rewrites a vCard line by line until it yields a wanted set of directory records. editCard reads
 * the card's present records, pairs them with the wanted ones and lets buildEdit work on an Edit,
 * which keeps one slot of output lines for each original line. The slots are then joined into a
 * new card, which is turned to text and parsed again to compare its records with the wanted ones.
 * A first attempt relies on the reader's rules for remarks; a second writes them out in X-ZAM
 * lines. Records hold CP437 text and the card UTF-8, so values are converted on the way in.
 */
#include "converter/card_edit.h"

#include "base/text.h"
#include "converter/persons.h"
#include "converter/text_encoding.h"
#include "converter/vcard_reader.h"

#include <algorithm>

namespace converter {
namespace {

// The prefix must be given in upper case, since only the text is folded.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         console::upperCase(text.substr(0, prefix.size())) == prefix;
}

// The first VERSION line decides. Any value but 4.0, or no such line, counts as version 3.
VcardVersion versionOf(const Card &card) {
  for (const CardLine &line : card.lines)
    if (line.name == "VERSION")
      return console::trimBoth(valueOf(line.logical)) == "4.0" ? VcardVersion::V4
                                                                : VcardVersion::V3;
  return VcardVersion::V3;
}

// The search for the dot stops at the first semicolon, so a dot inside a parameter is not taken
// for a group: "item1.TEL;X=a.b" gives "item1.".
std::string groupPrefix(const CardLine &line) {
  std::string_view head = headOf(line.logical);
  std::size_t dot = head.substr(0, head.find(';')).rfind('.');
  return dot == std::string_view::npos ? std::string() : std::string(head.substr(0, dot + 1));
}

std::string quotedUtf8(const std::string &cp437) {
  return "\"" + fromCp437(cp437) + "\"";
}

// The card being edited: for each line of the card, the lines that stand in
// its place (itself, others, or none).
struct Edit {
  // Both are references, so the card and the options must outlive the edit.
  const Card &card;
  const CardEditOptions &options;
  VcardVersion version;
  // Indexed by the original line numbers, which therefore stay valid while lines are replaced,
  // removed or added. The lookups below search the original card and do not see what the slots
  // have become.
  std::vector<std::vector<CardLine>> at;
  std::vector<std::string> changes;

  Edit(const Card &c, const CardEditOptions &o) : card(c), options(o), version(versionOf(c)) {
    for (const CardLine &line : c.lines)
      at.push_back({line});
  }
  CardLine line(const std::string &logical) const { return newCardLine(logical, options.lineEnd); }
  // Overwrites the whole slot, lines added to it earlier included.
  void replace(std::size_t i, const std::string &logical) { at[i] = {line(logical)}; }
  void remove(std::size_t i) { at[i].clear(); }
  bool has(std::string_view name) const {
    return std::any_of(card.lines.begin(), card.lines.end(),
                       [&](const CardLine &l) { return l.name == name; });
  }
  // Gives the line count when the name is absent; callers compare with it before using the index.
  std::size_t find(std::string_view name) const {
    for (std::size_t i = 0; i < card.lines.size(); ++i)
      if (card.lines[i].name == name)
        return i;
    return card.lines.size();
  }
  // The X-ZAM-REMARK that follows the TEL line i, if any.
  std::size_t remarkAfter(std::size_t i) const {
    // Only the very next line counts, because position is what ties a remark to its number.
    return i + 1 < card.lines.size() && card.lines[i + 1].name == "X-ZAM-REMARK" ? i + 1
                                                                                 : card.lines.size();
  }
  Card result() const {
    Card out;
    for (const auto &lines : at)
      out.lines.insert(out.lines.end(), lines.begin(), lines.end());
    return out;
  }
};

std::string remarkLine(const directory::RecordFields &r) {
  return "X-ZAM-REMARK:" + escapedValue(fromCp437(r.remark));
}

std::string telLineFor(const Edit &e, const directory::RecordFields &r) {
  return telephoneLine(fromCp437(r.number), phoneKindOfRemark(fromCp437(r.remark)), e.version,
                       e.options.home);
}

// A TEL line of another program's with a new number: its parameters and
// group kept.
std::string withNumber(const CardLine &tel, const std::string &number,
                       const directory::HomeCountry &home) {
  // The head carries group and parameters over unchanged. A value that was a tel: URI, by its text
  // or by its VALUE parameter, is written as one again.
  std::string_view head = headOf(tel.logical);
  bool uri = startsWithNoCase(console::trimBoth(valueOf(tel.logical)), "TEL:") ||
             console::upperCase(head).find("VALUE=URI") != std::string::npos;
  return std::string(head) + ":" + telephoneValue(number, uri, home);
}

void changeTelephone(Edit &e, std::size_t tel, const directory::RecordFields &was,
                     const directory::RecordFields &now) {
  // The texts are compared exactly, so a pair matched by its dial characters can still count as a
  // changed number.
  bool number = was.number != now.number;
  bool remark = was.remark != now.remark;
  if (number)
    e.changes.push_back("number " + fromCp437(was.number) + " changed to " + fromCp437(now.number));
  if (remark)
    e.changes.push_back("remark of " + fromCp437(now.number) + " changed to " +
                        quotedUtf8(now.remark));
  if (!number && !remark)
    return;
  // On our own card the phone kind is derived from the remark, so a new remark alone also rebuilds
  // the TEL line. On another program's card the line is touched only for a new number.
  if (e.options.ours)
    e.replace(tel, telLineFor(e, now));
  else if (number)
    e.replace(tel, withNumber(e.card.lines[tel], fromCp437(now.number), e.options.home));
  if (std::size_t r = e.remarkAfter(tel); r < e.card.lines.size() && remark)
    e.replace(r, remarkLine(now));
}

void removeTelephone(Edit &e, std::size_t tel, const directory::RecordFields &was) {
  e.changes.push_back("number " + fromCp437(was.number) + " removed");
  e.remove(tel);
  // The remark has to go with its number: left behind, it could end up right after another TEL
  // line and be taken for that one's.
  if (std::size_t r = e.remarkAfter(tel); r < e.card.lines.size())
    e.remove(r);
  const std::string &group = e.card.lines[tel].group;
  if (group.empty())
    return;
  // The label is tied to the number only by the group name, and may stand anywhere in the card.
  for (std::size_t i = 0; i < e.card.lines.size(); ++i)
    if (e.card.lines[i].group == group && e.card.lines[i].name == "X-ABLABEL")
      e.remove(i);
}

// The person's new numbers after the card's last TEL (or before its END).
void addTelephones(Edit &e, const std::vector<const directory::RecordFields *> &added,
                   bool withRemarks) {
  // Cannot wrap below zero, because editCard turns away cards of fewer than two lines.
  std::size_t after = e.card.lines.size() - 2; // the line before END
  for (std::size_t i = 0; i < e.card.lines.size(); ++i)
    if (e.card.lines[i].name == "TEL")
      after = e.remarkAfter(i) < e.card.lines.size() ? e.remarkAfter(i) : i;
  for (const directory::RecordFields *r : added) {
    e.changes.push_back("number " + fromCp437(r->number) + " added");
    e.at[after].push_back(e.line(telLineFor(e, *r)));
    if (withRemarks)
      e.at[after].push_back(e.line(remarkLine(*r)));
  }
}

void changeName(Edit &e, const directory::RecordFields &was, const directory::RecordFields &now) {
  if (was.name == now.name)
    return;
  e.changes.push_back("name changed from " + quotedUtf8(was.name));
  NameParts parts = nameParts(fromCp437(now.name));
  std::string formatted = parts.given.empty() ? parts.family : parts.given + " " + parts.family;
  std::size_t n = e.find("N");
  std::size_t fn = e.find("FN");
  if (n < e.card.lines.size()) {
    // Components after family and given name are carried over and padded to five: an old
    // "Doe;John;Q" becomes the new family and given name followed by ";Q;;". A longer list keeps
    // its extra components.
    std::vector<std::string> old = splitComponents(valueOf(e.card.lines[n].logical));
    std::string value = escapedValue(parts.family) + ";" + escapedValue(parts.given);
    for (std::size_t i = 2; i < std::max<std::size_t>(old.size(), 5); ++i)
      value += ";" + (i < old.size() ? old[i] : std::string());
    // Only the group survives from the old head; parameters of the N line are dropped, and so are
    // those of FN below.
    e.replace(n, groupPrefix(e.card.lines[n]) + "N:" + value);
  }
  // A missing FN or N goes into the first slot, right after the card's opening line.
  if (fn < e.card.lines.size())
    e.replace(fn, groupPrefix(e.card.lines[fn]) + "FN:" + escapedValue(formatted));
  else
    e.at[0].push_back(e.line("FN:" + escapedValue(formatted)));
  if (n == e.card.lines.size())
    e.at[0].push_back(e.line("N:" + escapedValue(parts.family) + ";" +
                             escapedValue(parts.given) + ";;;"));
}

// On our own card, the NOTE it wrote of the remarks, while no one changed it.
void changeNote(Edit &e, const std::vector<directory::RecordFields> &was,
                const std::vector<directory::RecordFields> &now) {
  // Both notes are derived from records, so the old one can be recognised in the card without
  // having been stored anywhere.
  std::string before = noteOfRecords(was);
  std::string after = noteOfRecords(now);
  if (!e.options.ours || before == after)
    return;
  std::size_t note = e.find("NOTE");
  if (note == e.card.lines.size()) {
    // Without a TEL line, find gives the line count and the last line, END, is taken instead.
    std::size_t tel = std::min(e.find("TEL"), e.card.lines.size() - 1);
    if (before.empty())
      e.at[tel].insert(e.at[tel].begin(), e.line("NOTE:" + after));
    return;
  }
  // A text that differs from the derived note was edited by someone, and stays.
  if (valueOf(e.card.lines[note].logical) != before)
    return;
  if (after.empty())
    e.remove(note);
  else
    e.replace(note, "NOTE:" + after);
}

void setInitials(Edit &e, const std::string &initials) {
  std::string text = "X-ZAM-INITIALS:" + escapedValue(fromCp437(initials));
  if (std::size_t i = e.find("X-ZAM-INITIALS"); i < e.card.lines.size()) {
    e.replace(i, text);
    return;
  }
  // The insertion is at the front of the slot, so it also works where the TEL line was removed.
  // buildEdit calls this after the telephone changes, because a later replace of that line would
  // wipe it out.
  std::size_t tel = e.find("TEL");
  std::size_t before = tel < e.card.lines.size() ? tel : e.card.lines.size() - 1;
  e.at[before].insert(e.at[before].begin(), e.line(text));
}

// Expects `wanted` already sorted. The card goes through its text form and the reader, so what is
// tested is what a later import would find.
bool readsBackAs(const Card &card, const std::vector<std::string> &wanted) {
  return sortedRecords(recordsOfCard(card).built.records) == wanted;
}

// Which old record each of the person's records takes the place of: the
// same number first, then what is left in order (a number changed); -1 for
// a new one.
std::vector<int> pairRecords(const std::vector<directory::RecordFields> &was,
                             const std::vector<directory::RecordFields> &person) {
  // Exact matches are settled for everyone before leftovers are handed out; otherwise a changed
  // number could take the old record of a later, unchanged one. Old 5550100 and 5550101 against
  // new 5550101 and 5550102 give {1, 0}: 5550102 replaces 5550100.
  std::vector<int> oldFor(person.size(), -1);
  std::vector<bool> used(was.size(), false);
  for (std::size_t j = 0; j < person.size(); ++j)
    for (std::size_t i = 0; i < was.size(); ++i)
      if (!used[i] && dialCharacters(was[i].number) == dialCharacters(person[j].number)) {
        oldFor[j] = static_cast<int>(i);
        used[i] = true;
        break;
      }
  // One index serves the whole loop, since a used record never becomes free again. Old records
  // still unused at the end are the removed ones.
  for (std::size_t j = 0, i = 0; j < person.size(); ++j) {
    if (oldFor[j] >= 0)
      continue;
    while (i < was.size() && used[i])
      ++i;
    if (i < was.size()) {
      oldFor[j] = static_cast<int>(i);
      used[i] = true;
    }
  }
  return oldFor;
}

// What is known of the card before its edit.
struct Before {
  std::vector<std::size_t> tels; // the TEL lines, in order
  // The phones read are parallel to `tels`, and phoneOf leads from a record to its phone. `was`
  // has the order of the records built, `oldFor` that of the person's records.
  CardRecords read;
  std::vector<directory::RecordFields> was;
  std::vector<int> oldFor;
};

// The edit of the lines this program owns. With `everyRemark`, every TEL
// line keeps its record's remark (and the card its initials) in X-ZAM lines,
// for when the rules alone do not give them back; false when a TEL line
// gives none of the person's records then.
bool buildEdit(Edit &e, const Before &b, const std::vector<directory::RecordFields> &person,
               bool everyRemark) {
  const std::vector<directory::RecordFields> &was = b.was;
  // The first record stands for the person's name and initials, so `person` must not be empty. A
  // card that gave no records is compared with a blank name.
  changeName(e, was.empty() ? directory::RecordFields{} : was.front(), person.front());
  changeNote(e, was, person);
  std::vector<bool> kept(was.size(), false);
  // For each TEL line the index of the person's record it now carries, -1 while none is known, or
  // -2 once removed.
  std::vector<int> recordOfTel(b.tels.size(), -1);
  std::vector<const directory::RecordFields *> added;
  for (std::size_t j = 0; j < person.size(); ++j) {
    if (b.oldFor[j] < 0) {
      added.push_back(&person[j]);
      continue;
    }
    auto i = static_cast<std::size_t>(b.oldFor[j]);
    kept[i] = true;
    std::size_t phone = b.read.built.phoneOf[i];
    recordOfTel[phone] = static_cast<int>(j);
    changeTelephone(e, b.tels[phone], was[i], person[j]);
  }
  for (std::size_t i = 0; i < was.size(); ++i)
    if (!kept[i]) {
      std::size_t phone = b.read.built.phoneOf[i];
      recordOfTel[phone] = -2; // removed
      removeTelephone(e, b.tels[phone], was[i]);
    }
  // New numbers get a remark line where the card is ours or already uses such lines, and on the
  // second attempt.
  addTelephones(e, added, e.options.ours || e.has("X-ZAM-REMARK") || everyRemark);
  bool initialsChanged = !was.empty() && was.front().initials != person.front().initials;
  if (initialsChanged && (e.options.ours || e.has("X-ZAM-INITIALS")))
    e.changes.push_back("initials changed to " + quotedUtf8(person.front().initials));
  // On the second attempt the initials are written even if unchanged, and on a card that has no
  // line for them.
  if (everyRemark || (initialsChanged && (e.options.ours || e.has("X-ZAM-INITIALS"))))
    setInitials(e, person.front().initials);
  // A card without REV does not gain one, and an empty revision leaves the old value.
  if (std::size_t rev = e.find("REV"); rev < e.card.lines.size() && !e.options.revision.empty())
    e.replace(rev, "REV:" + e.options.revision);
  if (!everyRemark)
    return true;
  for (std::size_t k = 0; k < b.tels.size(); ++k) {
    if (recordOfTel[k] == -2)
      continue;
    // The line's phone produced no record, so there is no remark to write for it.
    if (recordOfTel[k] < 0)
      return false;
    std::size_t tel = b.tels[k];
    std::string text = remarkLine(person[static_cast<std::size_t>(recordOfTel[k])]);
    if (std::size_t r = e.remarkAfter(tel); r < e.card.lines.size())
      e.replace(r, text);
    else
      e.at[tel].push_back(e.line(text));
  }
  return true;
}

} // namespace

// Duplicates are kept, so a number held twice does not compare equal to one held once.
std::vector<std::string> sortedRecords(std::vector<std::string> records) {
  std::sort(records.begin(), records.end());
  return records;
}

// Works from the card's text, so an edited card is read just like one from a file. Only the first
// contact counts; if none is read, the records are built from an empty one.
CardRecords recordsOfCard(const Card &card) {
  VcardReader reader;
  feedVcard(reader, cardText(card));
  VcardResult read = finishVcard(reader);
  CardRecords out;
  if (!read.contacts.empty())
    out.contact = std::move(read.contacts.front());
  out.built = buildRecords(out.contact);
  return out;
}

CardEdit editCard(const Card &card, const std::vector<directory::RecordFields> &person,
                  const CardEditOptions &options) {
  CardEdit result;
  result.card = card;
  std::vector<std::string> wanted;
  for (const directory::RecordFields &r : person)
    wanted.push_back(directory::composeRecord(r));
  wanted = sortedRecords(std::move(wanted));
  Before b;
  b.read = recordsOfCard(card);
  // The outcome is still Same here, and the card goes back as it came.
  if (sortedRecords(b.read.built.records) == wanted)
    return result;
  // Set ahead of the checks, so each early return below reports failure with the original card and
  // no changes.
  result.outcome = CardEdit::Outcome::CannotPair;
  for (std::size_t i = 0; i < card.lines.size(); ++i)
    if (card.lines[i].name == "TEL")
      b.tels.push_back(i);
  // The k-th TEL line is taken for the k-th phone, which holds only if the reader made one phone
  // of each line. With unequal counts an edit could hit the wrong number.
  if (b.tels.size() != b.read.contact.phones.size() || person.empty() || card.lines.size() < 2)
    return result;
  for (const std::string &r : b.read.built.records)
    b.was.push_back(directory::recordFields(r));
  b.oldFor = pairRecords(b.was, person);
  // Each round starts from a fresh Edit, so neither lines nor change phrases of a failed first
  // attempt carry over.
  for (bool everyRemark : {false, true}) {
    // The rules alone may not give the remarks back (a label changed here):
    // then the card keeps them in X-ZAM lines, as ours do.
    Edit e(card, options);
    if (!buildEdit(e, b, person, everyRemark))
      return result;
    Card edited = e.result();
    if (readsBackAs(edited, wanted)) {
      result.outcome = CardEdit::Outcome::Edited;
      result.card = std::move(edited);
      result.changes = std::move(e.changes);
      return result;
    }
  }
  return result;
}

std::vector<std::string> foreignProperties(const Card &card, bool ours) {
  // PRODID and UID count as owned although an edit leaves them alone. X-ABLABEL is not listed and
  // so is reported, though removing a number can take its label along.
  static constexpr std::string_view OWNED[] = {"BEGIN", "END", "VERSION", "PRODID", "UID", "N",
                                               "FN", "TEL", "X-ZAM-REMARK", "X-ZAM-INITIALS",
                                               "REV"};
  CardRecords read = recordsOfCard(card);
  std::vector<directory::RecordFields> records;
  for (const std::string &r : read.built.records)
    records.push_back(directory::recordFields(r));
  // Rebuilt from the card's own records: a NOTE on our card is passed over only while it still
  // equals this text.
  std::string ourNote = noteOfRecords(records);
  std::vector<std::string> foreign;
  for (const CardLine &line : card.lines) {
    if (std::find(std::begin(OWNED), std::end(OWNED), line.name) != std::end(OWNED))
      continue;
    if (ours && line.name == "NOTE" && valueOf(line.logical) == ourNote)
      continue;
    if (std::find(foreign.begin(), foreign.end(), line.name) == foreign.end())
      foreign.push_back(line.name);
  }
  return foreign;
}

} // namespace converter
