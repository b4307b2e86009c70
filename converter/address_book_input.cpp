#include "converter/address_book_input.h"

#include "base/file_helpers.h"
#include "base/text.h"
#include "converter/contact_reader.h"

#include <array>
#include <cstring>
#include <memory>

namespace converter {
namespace {

constexpr std::size_t CHUNK = 64 * 1024;

// The first bytes decide for a name that does not: a vCard begins so.
Format sniff(std::string_view start) {
  // The mark and leading white space are skipped before the comparison, which ignores case;
  // whatever does not match counts as CSV.
  if (start.starts_with("\xEF\xBB\xBF"))
    start.remove_prefix(3);
  while (!start.empty() && (start.front() == ' ' || start.front() == '\r' || start.front() == '\n' ||
                            start.front() == '\t'))
    start.remove_prefix(1);
  return console::upperCase(start.substr(0, 11)) == "BEGIN:VCARD" ? Format::Vcard : Format::Csv;
}

std::string cannotBeRead() {
  return "cannot be read: " + std::string(std::strerror(console::lastError()));
}

// A pipe may hand over the first bytes in pieces: the mark and the format
// are judged on enough of them, which then go to the reader chosen.
constexpr std::size_t JUDGED_BYTES = 16;

// One address book on its way to its reader.
struct Judged {
  Format from = Format::Unknown;
  std::string head; // the first bytes, until judged
  std::unique_ptr<ContactReader> reader; // once judged
  std::size_t total = 0;
};

// Empty when the first bytes went to the reader of their format, else why
// the book cannot be read.
std::string judge(Judged &book, const TakeContact &take) {
  if (book.head.starts_with("\xFF\xFE") || book.head.starts_with("\xFE\xFF"))
    return "is UTF-16 text: save it as UTF-8";
  if (book.from == Format::Unknown)
    book.from = sniff(book.head);
  book.reader = contactReaderFor(book.from);
  book.reader->feed(book.head, take);
  book.head.clear();
  return {};
}

// The file to its end through the reader; empty when it could be read, else
// why not.
std::string readThrough(console::InputFile &file, Judged &book, const TakeContact &take) {
  std::array<std::uint8_t, CHUNK> chunk{};
  for (;;) {
    long n = file.read(chunk);
    if (n < 0)
      return cannotBeRead();
    if (n == 0)
      break;
    std::string_view bytes(reinterpret_cast<const char *>(chunk.data()), static_cast<std::size_t>(n));
    book.total += bytes.size();
    if (book.reader) {
      book.reader->feed(bytes, take);
      continue;
    }
    book.head += bytes;
    if (book.head.size() < JUDGED_BYTES)
      continue;
    if (std::string why = judge(book, take); !why.empty())
      return why;
  }
  if (!book.reader && !book.head.empty())
    return judge(book, take);
  return {};
}

} // namespace

AddressBook readAddressBook(const std::string &name, Format from) {
  std::vector<Contact> contacts;
  AddressBook out = readAddressBook(name, from, [&](Contact &&c) { contacts.push_back(std::move(c)); });
  // The other overload leaves contacts empty, so the collected ones are moved in here, including
  // those read before an error.
  out.contacts = std::move(contacts);
  return out;
}

AddressBook readAddressBook(const std::string &name, Format from,
                            const std::function<void(Contact &&)> &take) {
  AddressBook out;
  console::InputFile file = name == "-" ? console::standardInput() : console::InputFile(name);
  if (!file.isOpen()) {
    out.error = cannotBeRead();
    return out;
  }
  Judged book;
  book.from = from;
  out.error = readThrough(file, book, take);
  if (out.error.empty() && book.total == 0)
    out.error = "is empty";
  if (!out.error.empty())
    return out;
  ReaderEnd end = book.reader->finish(take);
  out.reports = std::move(end.reports);
  out.error = std::move(end.error);
  return out;
}

} // namespace converter
