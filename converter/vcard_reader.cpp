/*
 * Reads vCards from a stream of bytes into contacts. feedVcard gathers physical lines,
 * takePhysicalLine joins folded ones into a logical line, processLogical parses that into a
 * Property, and takeProperty stores it in the card being read until END hands the card to
 * finishCard. A logical line is acted on only when the next line shows that it is complete, so one
 * is still pending when the input ends. The state between calls is in VcardReader, so the input
 * may be fed in pieces cut anywhere; finishVcard must come last, as it takes the pending line and
 * moves the results out.
 */
#include "converter/vcard_reader.h"

#include "base/text.h"
#include "converter/record_rules.h"
#include "converter/text_encoding.h"

#include <algorithm>

namespace converter {
namespace {

// A logical line longer than this is not a text the directory could use.
constexpr std::size_t MAX_KEPT_LINE = 64 * 1024;

// `prefix` must be in capitals, since only the text is converted before they are compared.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         console::upperCase(text.substr(0, prefix.size())) == prefix;
}

// Splits at `sep` outside double quotes.
std::vector<std::string> splitOutsideQuotes(std::string_view text, char sep) {
  // Starts with one part, so even empty text gives one and callers may use the first without a
  // check. The quotes stay in the parts; unquote takes them off.
  std::vector<std::string> parts(1);
  bool quoted = false;
  for (char c : text) {
    if (c == '"')
      quoted = !quoted;
    if (c == sep && !quoted)
      parts.emplace_back();
    else
      parts.back() += c;
  }
  return parts;
}


// Undoes backslash escapes: "\n" and "\N" become a line break, any other escaped character stands
// for itself ("\," gives ","), and a lone backslash at the end is kept. Values with components
// must go through splitComponents first, or an escaped ";" would look like a separator.
std::string unescape(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] != '\\' || i + 1 == value.size()) {
      out += value[i];
      continue;
    }
    char next = value[++i];
    out += next == 'n' || next == 'N' ? '\n' : next;
  }
  return out;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9')
    return c - '0';
  if (c >= 'A' && c <= 'F')
    return c - 'A' + 10;
  if (c >= 'a' && c <= 'f')
    return c - 'a' + 10;
  return -1;
}

// "=42=C3=BCro" gives the bytes 42 C3 BC and "ro". An "=" without two hex digits after it is kept
// as it stands, unless it is the last character. The result is bytes in the property's own
// character set, still to be decoded.
std::string decodeQuotedPrintable(std::string_view value) {
  std::string out;
  for (std::size_t i = 0; i < value.size(); ++i) {
    int hi = i + 2 < value.size() ? hexValue(value[i + 1]) : -1;
    int lo = i + 2 < value.size() ? hexValue(value[i + 2]) : -1;
    if (value[i] == '=' && hi >= 0 && lo >= 0) {
      out += static_cast<char>(hi * 16 + lo);
      i += 2;
    } else if (value[i] == '=' && i + 1 == value.size()) {
      // A soft line break left at the very end.
    } else {
      out += value[i];
    }
  }
  return out;
}

// The label of an X-CUSTOM(...) type, decoded; false when it is not one.
bool customLabelOf(std::string_view param, std::string &label) {
  std::string trimmed = console::trimBoth(param);
  std::string_view inner = trimmed;
  if (!startsWithNoCase(inner, "X-CUSTOM(") || !inner.ends_with(')'))
    return false;
  // "X-CUSTOM(" is 9 characters, and the closing parenthesis makes the 10 taken off the length.
  inner = inner.substr(9, inner.size() - 10);
  std::string charset;
  bool quotedPrintable = false;
  std::string text;
  for (const std::string &part : splitOutsideQuotes(inner, ',')) {
    std::string upper = console::upperCase(console::trimBoth(part));
    if (upper.starts_with("CHARSET="))
      charset = console::trimBoth(part).substr(8);
    else if (upper == "ENCODING=QUOTED-PRINTABLE")
      quotedPrintable = true;
    else
      text += (text.empty() ? "" : ",") + part;
  }
  // Decoded only after the loop, because ENCODING may stand after the label's text. The character
  // set comes next, as it applies to the decoded bytes; if that conversion fails, asUtf8 below
  // still makes UTF-8 of them.
  if (quotedPrintable)
    text = decodeQuotedPrintable(text);
  std::string upperSet = console::upperCase(charset);
  if (!charset.empty() && upperSet != "UTF-8" && upperSet != "UTF8") {
    Decoded d = decodeCharset(text, charset);
    if (d.ok)
      text = d.text;
  }
  label = console::trimBoth(asUtf8(text).text);
  return true;
}

// One logical line taken apart. `types` and `writtenTypes` grow together, so the same index means
// the same type in both; kindOfTypes relies on that.
struct Property {
  std::string group;
  std::string name; // in capitals
  std::vector<std::string> types; // in capitals
  std::vector<std::string> writtenTypes; // the same as written
  std::string charset;
  bool quotedPrintable = false;
  bool uri = false;
  // Samsung's own label: TEL;X-CUSTOM(CHARSET=UTF-8,ENCODING=QUOTED-PRINTABLE,=42=C3=BCro)
  std::string customLabel;
  std::string value; // raw, after the colon
};

std::string unquote(std::string_view text) {
  std::string s = console::trimBoth(text);
  if (s.size() >= 2 && s.front() == '"' && s.back() == '"')
    s = s.substr(1, s.size() - 2);
  return s;
}

bool parseProperty(std::string_view line, Property &p) {
  // The first colon outside quotes ends the name and its parameters.
  std::size_t colon = std::string_view::npos;
  // A quoted parameter may hold a colon of its own, which must not end the head of the line.
  bool quoted = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '"')
      quoted = !quoted;
    else if (line[i] == ':' && !quoted) {
      colon = i;
      break;
    }
  }
  if (colon == std::string_view::npos)
    return false;
  p.value = std::string(line.substr(colon + 1));
  std::vector<std::string> head = splitOutsideQuotes(line.substr(0, colon), ';');
  std::string name = console::trimBoth(head[0]);
  std::size_t dot = name.rfind('.');
  // A group ties lines together: "item1.TEL" gives the group "ITEM1" and the name "TEL". In
  // capitals, so that a TEL and its X-ABLABEL match however each is written.
  if (dot != std::string::npos) {
    p.group = console::upperCase(name.substr(0, dot));
    name = name.substr(dot + 1);
  }
  p.name = console::upperCase(name);
  for (std::size_t i = 1; i < head.size(); ++i) {
    std::string param = head[i];
    // Tried before the search for "=", because a custom label holds "=" signs itself and would be
    // cut apart there.
    if (customLabelOf(param, p.customLabel))
      continue;
    std::size_t eq = param.find('=');
    std::string key = console::upperCase(console::trimBoth(param.substr(0, eq)));
    std::string val = eq == std::string::npos ? std::string() : unquote(param.substr(eq + 1));
    if (eq == std::string::npos) {
      // vCard 2.1 names bare values: TEL;CELL;PREF, QUOTED-PRINTABLE.
      if (key == "QUOTED-PRINTABLE") {
        p.quotedPrintable = true;
      } else {
        p.types.push_back(key);
        p.writtenTypes.push_back(console::trimBoth(param));
      }
    } else if (key == "TYPE") {
      // `val` has lost its outer quotes already, so TYPE="work,voice" splits into two types just
      // as TYPE=work,voice does.
      for (const std::string &t : splitOutsideQuotes(val, ',')) {
        p.types.push_back(console::upperCase(unquote(t)));
        p.writtenTypes.push_back(unquote(t));
      }
    } else if (key == "ENCODING") {
      p.quotedPrintable = console::upperCase(val) == "QUOTED-PRINTABLE";
    } else if (key == "CHARSET") {
      p.charset = val;
    } else if (key == "VALUE") {
      p.uri = console::upperCase(val) == "URI";
    }
  }
  return true;
}

// `type` must be in capitals, as p.types are.
bool hasType(const Property &p, std::string_view type) {
  return std::find(p.types.begin(), p.types.end(), type) != p.types.end();
}

// The types that say how a line is used rather than which one it is.
bool isAttributeType(std::string_view type) {
  for (std::string_view t : {"PREF", "VOICE", "MSG", "TEXT", "INTERNET", "X-SYNCED"})
    if (type == t)
      return true;
  return false;
}

// The standard types that name a kind of telephone but not one of the five.
std::string_view labelOfStandardType(std::string_view type) {
  static constexpr std::pair<std::string_view, std::string_view> LABELS[] = {
      {"CAR", "car"},     {"ISDN", "ISDN"},   {"VIDEO", "video"},     {"BBS", "BBS"},
      {"MODEM", "modem"}, {"PCS", "PCS"},     {"TEXTPHONE", "TTY/TDD"}, {"MAIN", "main"},
      {"OTHER", "other"}};
  for (const auto &[written, label] : LABELS)
    if (type == written)
      return label;
  return {};
}

// An empty `text` means that no kind was found; `ownLabel` marks wording of the user's own rather
// than one of the known words.
struct Kind {
  std::string text;
  bool ownLabel = false;
};

// The kind the types give: one of the five, a standard type's word, or the
// first type of the user's own as written ("Ferienhaus", Android's bare
// "X-Werkstatt" without its "X-").
Kind kindOfTypes(const Property &p) {
  // The order decides when several types are given: WORK with FAX is "fax", and HOME with CELL is
  // "mobile", because the sort of device is tested before the place.
  if (hasType(p, "FAX"))
    return {"fax"};
  if (hasType(p, "CELL") || hasType(p, "IPHONE") || hasType(p, "MOBILE"))
    return {"mobile"};
  if (hasType(p, "PAGER"))
    return {"pager"};
  if (hasType(p, "WORK"))
    return {"work"};
  if (hasType(p, "HOME"))
    return {"home"};
  for (const std::string &t : p.types)
    if (std::string_view label = labelOfStandardType(t); !label.empty())
      return {std::string(label)};
  for (std::size_t i = 0; i < p.types.size(); ++i) {
    if (isAttributeType(p.types[i]) || p.writtenTypes[i].empty())
      continue;
    // The capitals in `types` serve for comparing; the label itself keeps the user's spelling. A
    // bare "X-" is not stripped, which would leave nothing.
    std::string written = p.writtenTypes[i];
    if (p.types[i].starts_with("X-") && written.size() > 2)
      written = written.substr(2);
    return {asUtf8(written).text, true};
  }
  return {};
}

// Apple's labels: "_$!<Mobile>!$_" for its own (a word in small letters),
// the user's text as written for others.
Kind kindOfLabel(std::string_view label) {
  std::string text = console::trimBoth(label);
  bool apples = text.starts_with("_$!<") && text.ends_with(">!$_");
  // The marks are 4 characters at each end: "_$!<Mobile>!$_" has 14, so 6 are kept, "Mobile". The
  // two marks cannot overlap, so the size is at least 8 here.
  if (apples)
    text = text.substr(4, text.size() - 8);
  std::string lower = console::lowerCase(console::trimBoth(text));
  // Found anywhere in the label, so "Work Fax" is a fax; the words for a mobile must be the whole
  // label.
  if (lower.find("fax") != std::string::npos)
    return {"fax"};
  if (lower == "mobile" || lower == "iphone" || lower == "cell")
    return {"mobile"};
  return apples ? Kind{lower} : Kind{text, !text.empty()};
}

// The value as UTF-8 text, escapes not yet undone.
std::string decodedValue(VcardReader &r, const Property &p) {
  // The order matters: quoted-printable hides the bytes that the character set applies to. When
  // the named set cannot be used, the card gets a problem line and the bytes go on to asUtf8,
  // which may guess in turn.
  std::string bytes = p.quotedPrintable ? decodeQuotedPrintable(p.value) : p.value;
  std::string upperSet = console::upperCase(p.charset);
  if (!p.charset.empty() && upperSet != "UTF-8" && upperSet != "UTF8") {
    Decoded d = decodeCharset(bytes, p.charset);
    if (d.ok)
      return d.text;
    r.card.problems.push_back(p.name + " in the unknown character set " + p.charset +
                              " read as UTF-8");
  }
  AsUtf8 text = asUtf8(bytes);
  // Only noted here; finishCard tallies it once for the card, however many values were guessed.
  if (text.guessed)
    r.cardGuessed = true;
  return text.text;
}

void finishCard(VcardReader &r) {
  // A whole file from an old Windows program: one line for all its cards.
  if (r.cardGuessed)
    tallyProblem(r.tally, "not UTF-8, read as Windows-1252", r.cardLine);
  r.cardGuessed = false;
  // Done at the end of the card because the label may stand before or after its TEL. A kind
  // already found from the types or a custom label is not replaced.
  for (const auto &[index, group] : r.phoneGroups) {
    auto label = r.groupLabels.find(group);
    if (label != r.groupLabels.end() && r.card.phones[index].kind.empty()) {
      Kind kind = kindOfLabel(label->second);
      r.card.phones[index].kind = kind.text;
      r.card.phones[index].ownLabel = kind.ownLabel;
    }
  }
  // Only while every TEL still has its remark: a card another program
  // changed since falls back to the rules.
  if (!r.zamRemarks.empty() && r.zamRemarks.size() == r.card.phones.size())
    for (std::size_t i = 0; i < r.zamRemarks.size(); ++i) {
      r.card.phones[i].remark = r.zamRemarks[i];
      r.card.phones[i].remarkGiven = true;
    }
  r.contacts.push_back(std::move(r.card));
  // A moved-from contact has no defined content, so a fresh one is set; the lists beside it are
  // emptied too, since their indexes and groups belong to the finished card.
  r.card = Contact{};
  r.groupLabels.clear();
  r.phoneGroups.clear();
  r.zamRemarks.clear();
  r.inCard = false;
}

void takeTelephone(VcardReader &r, const Property &p) {
  std::string value = console::trimBoth(unescape(decodedValue(r, p)));
  if (p.uri || startsWithNoCase(value, "TEL:")) {
    if (startsWithNoCase(value, "TEL:"))
      value = value.substr(4);
    // Parameters of a tel: URI are no part of the number: "tel:+1555;ext=12" leaves "+1555", and
    // the extension 12 is named in the card's problems.
    std::size_t params = value.find(';');
    if (params != std::string::npos) {
      std::string rest = value.substr(params + 1);
      value = value.substr(0, params);
      if (startsWithNoCase(rest, "EXT="))
        r.card.problems.push_back("extension " + shortened(rest.substr(4)) + " of " +
                                  shortened(value) + " left off");
    }
  }
  // The phone is added further down, so the present size is the index it will get; finishCard uses
  // that index to find it again.
  if (!p.group.empty())
    r.phoneGroups.emplace_back(r.card.phones.size(), p.group);
  Kind kind = kindOfTypes(p);
  // A label the user wrote wins over whatever the types say.
  if (!p.customLabel.empty())
    kind = Kind{p.customLabel, true};
  r.card.phones.push_back(Phone{value, kind.text, {}, false, kind.ownLabel});
}

void takeProperty(VcardReader &r, const Property &p) {
  if (p.name == "BEGIN" && console::upperCase(console::trimBoth(p.value)) == "VCARD") {
    // A card still open here never had its END: it is reported and dropped with its labels, groups
    // and remarks, so that none of them reach the card that begins now.
    if (r.inCard) {
      r.reports.push_back("\"" + reportName(r.card) + "\": no END:VCARD: left out");
      r.card = Contact{};
      r.groupLabels.clear();
      r.phoneGroups.clear();
      r.zamRemarks.clear();
    }
    r.inCard = true;
    r.sawCard = true;
    r.cardGuessed = false;
    r.cardLine = r.logicalLine;
    return;
  }
  // Lines before the first BEGIN and between cards are passed over.
  if (!r.inCard)
    return;
  if (p.name == "END") {
    finishCard(r);
  } else if (p.name == "N") {
    // Split first and unescaped after: "Doe\;Roe;Jo" gives "Doe\;Roe" and "Jo", and the family
    // name then becomes "Doe;Roe". There is at least one part, so parts[0] needs no check.
    std::vector<std::string> parts = splitComponents(decodedValue(r, p));
    r.card.family = console::trimBoth(unescape(parts[0]));
    if (parts.size() > 1)
      r.card.given = console::trimBoth(unescape(parts[1]));
  } else if (p.name == "FN") {
    r.card.formatted = console::trimBoth(unescape(decodedValue(r, p)));
  } else if (p.name == "ORG") {
    r.card.organisation = console::trimBoth(unescape(splitComponents(decodedValue(r, p))[0]));
  } else if (p.name == "TITLE") {
    r.card.title = console::trimBoth(unescape(decodedValue(r, p)));
  } else if (p.name == "NOTE") {
    r.card.note = unescape(decodedValue(r, p));
  } else if (p.name == "TEL") {
    takeTelephone(r, p);
  } else if (p.name == "X-ABLABEL" && !p.group.empty()) {
    r.groupLabels[p.group] = unescape(decodedValue(r, p));
  } else if (p.name == "UID") {
    r.card.uid = console::trimBoth(unescape(decodedValue(r, p)));
  } else if (p.name == "PRODID") {
    r.card.prodid = console::trimBoth(unescape(decodedValue(r, p)));
  } else if (p.name == "X-ZAM-REMARK") {
    // Kept in the order of the lines; finishCard gives the first remark to the first TEL, and so
    // on. An empty remark must be kept as well, or the counts would differ.
    r.zamRemarks.push_back(console::trimBoth(unescape(decodedValue(r, p))));
  } else if (p.name == "X-ZAM-INITIALS") {
    r.card.initials = console::trimBoth(unescape(decodedValue(r, p)));
    // Set even when the value is empty, which tells a line with empty initials from no line at
    // all.
    r.card.initialsGiven = true;
  }
}

void processLogical(VcardReader &r) {
  if (!r.haveLogical)
    return;
  // Cleared before anything else, so that a second call without a new line does nothing.
  r.haveLogical = false;
  if (r.logicalSkipped)
    return;
  Property p;
  if (parseProperty(r.logical, p))
    takeProperty(r, p);
}

// Pictures, sounds and keys can be very large; known by name from their first line, also behind a
// group as in "item1.PHOTO", they are never gathered.
bool isSkippedName(std::string_view line) {
  std::size_t end = line.find_first_of(";:");
  std::string name = console::upperCase(line.substr(0, end));
  std::size_t dot = name.rfind('.');
  if (dot != std::string::npos)
    name = name.substr(dot + 1);
  return name == "PHOTO" || name == "LOGO" || name == "SOUND" || name == "KEY";
}

bool namesQuotedPrintable(std::string_view line) {
  // Only the part before the colon counts, so a value that mentions quoted-printable does not make
  // the next line a continuation.
  std::size_t colon = line.find(':');
  return console::upperCase(line.substr(0, colon)).find("QUOTED-PRINTABLE") != std::string::npos;
}

void appendKept(VcardReader &r, std::string_view text) {
  if (r.logicalSkipped)
    return;
  if (r.logical.size() + text.size() > MAX_KEPT_LINE) {
    if (r.inCard) {
      // When the very first piece is too long nothing has been kept yet, so the property's name is
      // taken from that piece instead.
      std::string_view start = r.logical.empty() ? text : std::string_view(r.logical);
      std::size_t end = start.find_first_of(";:");
      r.card.problems.push_back(console::upperCase(start.substr(0, end)) + " longer than " +
                                std::to_string(MAX_KEPT_LINE / 1024) + " KB left out");
    }
    // The logical line stays open but skipped: its further folds are still recognised and
    // swallowed, and processLogical then drops it.
    r.logicalSkipped = true;
    r.logical.clear();
    return;
  }
  r.logical.append(text);
}

void takePhysicalLine(VcardReader &r, std::string_view line) {
  if (!line.empty() && line.back() == '\r')
    line.remove_suffix(1);
  if (r.atStart) {
    r.atStart = false;
    if (line.starts_with("\xEF\xBB\xBF"))
      line.remove_prefix(3);
  }
  bool continues = !line.empty() && (line[0] == ' ' || line[0] == '\t');
  // Just one blank is the fold mark; more belong to the text. "NOTE:Hel" followed by " lo" gives
  // "NOTE:Hello".
  if (r.haveLogical && continues) {
    appendKept(r, line.substr(1));
    return;
  }
  // vCard 2.1's quoted-printable soft line break: "=" at the end.
  if (r.haveLogical && r.logicalIsQuotedPrintable && !r.logicalSkipped && !r.logical.empty() &&
      r.logical.back() == '=') {
    r.logical.pop_back();
    appendKept(r, line);
    return;
  }
  // Two files joined without a line break between them: END:VCARDBEGIN:VCARD.
  if (startsWithNoCase(line, "END:VCARD") && line.size() > 9) {
    std::string_view rest = line.substr(9);
    if (startsWithNoCase(console::trimBoth(rest), "BEGIN:VCARD")) {
      std::string next(rest);
      // Handled as two lines. The first is exactly 9 characters long, so it does not come back
      // into this branch.
      takePhysicalLine(r, "END:VCARD");
      takePhysicalLine(r, next);
      return;
    }
  }
  // The line continues nothing, so the logical line before it is complete and must be processed
  // before its text and flags are overwritten below.
  processLogical(r);
  if (console::isBlank(line))
    return;
  r.haveLogical = true;
  r.logicalLine = r.lineNumber;
  r.logical.clear();
  // Both flags must be set before appendKept, which looks at logicalSkipped to decide whether to
  // keep the text.
  r.logicalSkipped = isSkippedName(line);
  r.logicalIsQuotedPrintable = namesQuotedPrintable(line);
  appendKept(r, line);
}

} // namespace

std::vector<std::string> splitComponents(std::string_view value) {
  std::vector<std::string> parts(1);
  for (std::size_t i = 0; i < value.size(); ++i) {
    if (value[i] == '\\' && i + 1 < value.size()) {
      // The backslash and the character after it are copied together, so an escaped ";" does not
      // split and unescape can still undo it later.
      parts.back() += value.substr(i, 2);
      ++i;
    } else if (value[i] == ';') {
      parts.emplace_back();
    } else {
      parts.back() += value[i];
    }
  }
  return parts;
}

void feedVcard(VcardReader &r, std::string_view bytes) {
  // A physical line keeps two bytes more than MAX_KEPT_LINE, so that one too long still exceeds
  // appendKept's limit after a CR or a fold's blank is taken off, and is left out rather than used
  // in part.
  for (char c : bytes) {
    if (c == '\0') {
      r.sawNul = true;
      continue;
    }
    if (c == '\n') {
      ++r.lineNumber;
      takePhysicalLine(r, r.physical);
      r.physical.clear();
      continue;
    }
    // A physical line too long to keep still folds on: only its start counts.
    if (r.physical.size() < MAX_KEPT_LINE + 2)
      r.physical += c;
  }
}

VcardResult finishVcard(VcardReader &r) {
  // The last line may have no line break after it.
  if (!r.physical.empty()) {
    ++r.lineNumber;
    takePhysicalLine(r, r.physical);
    r.physical.clear();
  }
  // An END:VCARD on the last line is still pending here; without this call its card would be taken
  // for an unfinished one below.
  processLogical(r);
  VcardResult result;
  if (r.inCard) {
    r.reports.push_back("\"" + reportName(r.card) + "\": no END:VCARD at the end: left out");
    r.inCard = false;
  }
  for (std::string &line : tallyLines(r.tally, "the card at line", "cards"))
    r.reports.push_back(std::move(line));
  // Put in front, as it concerns the whole input rather than one card.
  if (r.sawNul)
    r.reports.insert(r.reports.begin(), "NUL bytes in the input were left out");
  result.notVcard = !r.sawCard;
  // Moved, not copied: the reader has given up its contacts and reports after this.
  result.contacts = std::move(r.contacts);
  result.reports = std::move(r.reports);
  return result;
}

} // namespace converter
