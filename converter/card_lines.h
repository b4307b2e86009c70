#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// A vCard file as its lines, so that a card can be edited one property at a
// time and every line it does not touch is written back byte for byte: its
// folding, its line ends, its order, the text between cards.
namespace converter {

// One content line as it stands in the file: its physical lines (folded
// ones too) with their line ends.
struct CardLine {
  std::string raw;
  std::string group; // in capitals, "ITEM1" for item1.X-ABLabel
  std::string name;  // in capitals
  // The unfolded line without its line end.
  std::string logical;
};

struct Card {
  std::vector<CardLine> lines; // BEGIN:VCARD to END:VCARD
};

// A file: the cards, and the text before, between and after them.
struct CardFile {
  std::vector<std::string> between; // cards.size() + 1 pieces
  std::vector<Card> cards;
  // The line end the file uses ("\r\n" unless it has none).
  std::string lineEnd = "\r\n";
};

CardFile splitCardFile(std::string_view text);
std::string joinCardFile(const CardFile &file);
std::string cardText(const Card &card);

// The line of a new property, folded at 75 bytes with the file's line end.
CardLine newCardLine(const std::string &logical, const std::string &lineEnd);

// The value after the first colon outside quotes, and what stands before it.
std::string_view valueOf(std::string_view logical);
std::string_view headOf(std::string_view logical);

} // namespace converter
