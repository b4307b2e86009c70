#pragma once
#include <string>
#include <vector>

// A contact as the address-book readers hand it on: UTF-8 texts, the parts
// the directory needs, whatever format it came from.
namespace converter {

struct Phone {
  std::string number;
  // "mobile", "work", "home", "fax", another label, or empty.
  std::string kind;
  // The record's remark exactly, from a card we wrote (one TEL per record);
  // never merged with another number then.
  std::string remark;
  bool remarkGiven = false;
  // The kind is a label the user wrote ("Ferienhaus"), not a word of the
  // format's: a lone number keeps it too.
  bool ownLabel = false;
  // One of Google's phone columns: the same number under another label is
  // a record of its own.
  bool keptApart = false;
};

struct Contact {
  std::string given;
  std::string family;
  std::string formatted;
  std::string organisation;
  std::string title;
  std::string note;
  // Taken as they are when set (a CSV of our own columns, or a vCard we wrote).
  std::string initials;
  bool initialsGiven = false; // even when empty
  std::string remark;
  std::vector<Phone> phones;
  // A card's UID and PRODID, which tell a card this program wrote.
  std::string uid;
  std::string prodid;
  // Something the reader could not read whole (one line each), reported with
  // the contact's name.
  std::vector<std::string> problems;
};

// The name to report a contact by, in UTF-8.
std::string reportName(const Contact &c);

} // namespace converter
