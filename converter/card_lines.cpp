/*
 * Cuts vCard text into cards made of content lines and joins them again to the same bytes.
 * splitCardFile puts each physical line either into a card or into the text between cards, and
 * adds a continuation to the content line before it. A CardLine holds both forms: raw is what
 * cardText and joinCardFile write, while group, name and value are read from logical. An edit that
 * changes logical alone is therefore not written.
 */
#include "converter/card_lines.h"

#include "base/text.h"
#include "converter/vcard_writer.h"

namespace converter {
namespace {

// The prefix has to be in capitals already, as only the text is converted.
bool startsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         console::upperCase(text.substr(0, prefix.size())) == prefix;
}

// The physical lines of the text, each with its line end.
std::vector<std::string_view> physicalLines(std::string_view text) {
  std::vector<std::string_view> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    end = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(start, end - start));
    start = end;
  }
  return lines;
}

std::string_view withoutLineEnd(std::string_view line) {
  if (line.ends_with('\n'))
    line.remove_suffix(1);
  if (line.ends_with('\r'))
    line.remove_suffix(1);
  return line;
}

// In TEL;X="a:b":123 the colon at index 8 is quoted, so 11 is returned.
std::size_t valueColon(std::string_view logical) {
  bool quoted = false;
  for (std::size_t i = 0; i < logical.size(); ++i) {
    if (logical[i] == '"')
      quoted = !quoted;
    else if (logical[i] == ':' && !quoted)
      return i;
  }
  return std::string_view::npos;
}

void nameTheLine(CardLine &line) {
  std::string_view head = headOf(line.logical);
  // Parameters are cut off before the dot is looked for, so a dot inside one makes no group.
  std::string_view name = head.substr(0, head.find(';'));
  std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) {
    line.group = console::upperCase(name.substr(0, dot));
    name = name.substr(dot + 1);
  }
  line.name = console::upperCase(console::trimBoth(name));
}

// vCard 2.1's quoted-printable values go on after a line ending in "=".
bool continuesQuotedPrintable(const CardLine &line) {
  // A base64 value can end in "=" too, so the head has to name the encoding.
  return line.logical.ends_with('=') &&
         console::upperCase(headOf(line.logical)).find("QUOTED-PRINTABLE") != std::string::npos;
}

} // namespace

std::string_view valueOf(std::string_view logical) {
  std::size_t colon = valueColon(logical);
  return colon == std::string_view::npos ? std::string_view() : logical.substr(colon + 1);
}

std::string_view headOf(std::string_view logical) {
  return logical.substr(0, valueColon(logical));
}

CardFile splitCardFile(std::string_view text) {
  CardFile file;
  file.between.emplace_back();
  if (text.find("\r\n") == std::string_view::npos && text.find('\n') != std::string_view::npos)
    file.lineEnd = "\n";
  // Null outside a card. It points into file.cards, which grows only while this is null, so growth
  // cannot leave it dangling.
  Card *card = nullptr;
  for (std::string_view physical : physicalLines(text)) {
    std::string_view bare = withoutLineEnd(physical);
    bool folded = !bare.empty() && (bare[0] == ' ' || bare[0] == '\t');
    if (card != nullptr && !card->lines.empty() &&
        (folded || continuesQuotedPrintable(card->lines.back()))) {
      CardLine &last = card->lines.back();
      last.raw += physical;
      if (folded) {
        last.logical += bare.substr(1);
      } else {
        // "Caf=C3=" followed by "=A9" becomes "Caf=C3=A9".
        last.logical.pop_back(); // the soft line break's "="
        last.logical += bare;
      }
      continue;
    }
    if (card == nullptr) {
      if (!startsWithNoCase(console::trimBoth(bare), "BEGIN:VCARD")) {
        file.between.back() += physical;
        continue;
      }
      file.cards.emplace_back();
      card = &file.cards.back();
    }
    CardLine line;
    line.raw = physical;
    line.logical = bare;
    nameTheLine(line);
    card->lines.push_back(std::move(line));
    // Read from the stored line, as `line` has been moved from.
    if (card->lines.back().name == "END" &&
        console::upperCase(console::trimBoth(valueOf(card->lines.back().logical))) == "VCARD") {
      card = nullptr;
      file.between.emplace_back();
    }
  }
  // No piece was added after this card, so between.back() is the text before it; dropping the card
  // restores one piece more than there are cards.
  if (card != nullptr) // a card without its END stays text as it was
    file.between.back() += cardText(file.cards.back()), file.cards.pop_back();
  return file;
}

std::string cardText(const Card &card) {
  std::string out;
  for (const CardLine &line : card.lines)
    out += line.raw;
  return out;
}

// Whoever adds or removes a card must do the same with a piece of between, or the index i + 1 goes
// wrong.
std::string joinCardFile(const CardFile &file) {
  std::string out = file.between.front();
  for (std::size_t i = 0; i < file.cards.size(); ++i)
    out += cardText(file.cards[i]) + file.between[i + 1];
  return out;
}

CardLine newCardLine(const std::string &logical, const std::string &lineEnd) {
  CardLine line;
  line.raw = foldedLine(logical);
  if (lineEnd != "\r\n") {
    std::string raw;
    // Drops a "\r" only where "\n" follows; any other stays in the value.
    for (std::size_t i = 0; i < line.raw.size(); ++i)
      if (!(line.raw[i] == '\r' && i + 1 < line.raw.size() && line.raw[i + 1] == '\n'))
        raw += line.raw[i];
    line.raw = raw;
  }
  line.logical = logical;
  nameTheLine(line);
  return line;
}

} // namespace converter
