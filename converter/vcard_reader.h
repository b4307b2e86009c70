#pragma once
#include "converter/contact.h"
#include "converter/problem_tally.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

// Reads vCard 2.1, 3.0 and 4.0 as it arrives, a piece at a time, keeping
// only what the directory needs: a file of photos stays small in memory.
// Written here because Debian's vCard libraries fall short: libbelcard
// rejects whole 2.1 and 3.0 files and keeps escapes ("\,") in values;
// libvformat ignores CHARSET, keeps 3.0 escapes, cuts tel: URIs at ";",
// leaves TYPE= unparsed and takes minutes over a 50 MB file of photos.
namespace converter {

struct VcardReader {
  // The physical line being gathered, the logical (unfolded) line before it.
  std::string physical;
  std::string logical;
  bool haveLogical = false;
  bool logicalIsQuotedPrintable = false;
  bool logicalSkipped = false; // a photo, sound or key: its data not kept
  bool atStart = true;
  bool sawNul = false;
  bool sawCard = false;
  bool inCard = false;
  long lineNumber = 0;  // physical lines so far
  long logicalLine = 0; // where the logical line being gathered began
  long cardLine = 0;   // where the card began
  bool cardGuessed = false; // some text of the card was not UTF-8
  ProblemTally tally;
  Contact card;
  // Item groups of the card: the label (X-ABLabel) of each, and which phones
  // belong to which group.
  std::map<std::string, std::string> groupLabels;
  std::vector<std::pair<std::size_t, std::string>> phoneGroups;
  // X-ZAM-REMARK of a card we wrote: the remark of each TEL, in order.
  std::vector<std::string> zamRemarks;
  std::vector<Contact> contacts;
  std::vector<std::string> reports;
};

void feedVcard(VcardReader &reader, std::string_view bytes);

struct VcardResult {
  std::vector<Contact> contacts;
  // About the file as a whole, or a card that could not be read.
  std::vector<std::string> reports;
  // There was no BEGIN:VCARD at all: not a vCard file.
  bool notVcard = false;
};
VcardResult finishVcard(VcardReader &reader);

// A structured value split at its unescaped semicolons (escapes kept).
std::vector<std::string> splitComponents(std::string_view value);

} // namespace converter
