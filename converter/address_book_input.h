#pragma once
#include "converter/command_line.h"
#include "converter/contact.h"

#include <string>
#include <vector>

// One address book read whole: a vCard or CSV file, or standard input ("-"),
// its format named or judged from its first bytes.
namespace converter {

struct AddressBook {
  std::vector<Contact> contacts;
  // About the file as a whole, or a contact that could not be read.
  std::vector<std::string> reports;
  // It cannot be read at all; why.
  std::string error;
};

AddressBook readAddressBook(const std::string &name, Format from);

} // namespace converter
