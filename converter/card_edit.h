#pragma once
#include "converter/card_lines.h"
#include "converter/contact.h"
#include "converter/record_rules.h"
#include "converter/vcard_writer.h"
#include "directory/record.h"

#include <string>
#include <vector>

// A card brought to a person's records by changing only the lines this
// program owns (N, FN, TEL, its X-ZAM lines, REV, and on its own cards a
// NOTE it wrote), so that every other line (EMAIL, ADR, BDAY, PHOTO, groups,
// unknown X- lines) stays as it was, in its place. An edit is kept only when
// the card then reads back as exactly the person's records.
namespace converter {

// What a card gives: the contact read from it and its records.
struct CardRecords {
  Contact contact;
  BuiltRecords built;
};
CardRecords recordsOfCard(const Card &card);

struct CardEditOptions {
  bool ours = false; // a card this program wrote (its PRODID)
  std::string lineEnd = "\r\n";
  std::string revision; // REV's new value, for a card that has one
  directory::HomeCountry home = {}; // the tel: URIs of 4.0 cards are read in it
};

struct CardEdit {
  enum class Outcome { Same, Edited, CannotPair };
  Outcome outcome = Outcome::Same;
  Card card;
  // What changed, one phrase each ("number 5550100 changed to 5550101").
  std::vector<std::string> changes;
};

// The person's records: CP437, each with a number.
CardEdit editCard(const Card &card, const std::vector<directory::RecordFields> &person,
                  const CardEditOptions &options);

// The properties of the card no part of this program writes (EMAIL, ADR,
// NOTE on another's card, ...), each name once, in order.
std::vector<std::string> foreignProperties(const Card &card, bool ours);

// The records as 74-character texts, in an order that does not depend on
// the order they came in.
std::vector<std::string> sortedRecords(std::vector<std::string> records);

} // namespace converter
