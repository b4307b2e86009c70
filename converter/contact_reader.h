#pragma once
#include "converter/command_line.h"
#include "converter/contact.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// What reading an address book needs of a format's reader: the bytes fed in
// pieces as they arrive, each contact handed on as soon as it is read, then
// the end told. The vCard and CSV readers both stand behind it.
namespace converter {

using TakeContact = std::function<void(Contact &&)>;

struct ReaderEnd {
  // About the file as a whole, or a contact that could not be read.
  std::vector<std::string> reports;
  // The input cannot be read in this format at all; why. Nothing else is
  // said then, and no contact is handed on at the end.
  std::string error;
};

struct ContactReader {
  virtual ~ContactReader() = default;
  // The next piece of the input; the contacts it completes go to `take`.
  virtual void feed(std::string_view bytes, const TakeContact &take) = 0;
  // The input has ended: the contacts still held go to `take`.
  virtual ReaderEnd finish(const TakeContact &take) = 0;
};

// The reader of a format: vCard's for Format::Vcard, else CSV's.
std::unique_ptr<ContactReader> contactReaderFor(Format format);

} // namespace converter
