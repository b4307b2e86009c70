#pragma once
#include "converter/command_line.h"
#include "converter/contact.h"

#include <functional>
#include <string>
#include <vector>

// One address book: a vCard or CSV file, or standard input ("-"),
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

// The same, each contact handed to `take` as soon as it is read instead of
// kept (`contacts` stays empty): a big file is never held whole.
AddressBook readAddressBook(const std::string &name, Format from,
                            const std::function<void(Contact &&)> &take);

} // namespace converter
