#include "converter/address_book_input.h"

#include "base/file_helpers.h"
#include "base/text.h"
#include "converter/csv_reader.h"
#include "converter/vcard_reader.h"

#include <array>
#include <cstring>

namespace converter {
namespace {

constexpr std::size_t CHUNK = 64 * 1024;

// The first bytes decide for a name that does not: a vCard begins so.
Format sniff(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF"))
    start.remove_prefix(3);
  while (!start.empty() && (start.front() == ' ' || start.front() == '\r' || start.front() == '\n' ||
                            start.front() == '\t'))
    start.remove_prefix(1);
  return console::upperCase(start.substr(0, 11)) == "BEGIN:VCARD" ? Format::Vcard : Format::Csv;
}

} // namespace

AddressBook readAddressBook(const std::string &name, Format from) {
  std::vector<Contact> contacts;
  AddressBook out = readAddressBook(name, from, [&](Contact &&c) { contacts.push_back(std::move(c)); });
  out.contacts = std::move(contacts);
  return out;
}

AddressBook readAddressBook(const std::string &name, Format from,
                            const std::function<void(Contact &&)> &take) {
  AddressBook out;
  console::InputFile file = name == "-" ? console::standardInput() : console::InputFile(name);
  if (!file.isOpen()) {
    out.error = "cannot be read: " + std::string(std::strerror(console::lastError()));
    return out;
  }
  VcardReader vcard;
  CsvReader csv;
  std::array<std::uint8_t, CHUNK> chunk{};
  std::size_t total = 0;
  // A pipe may hand over the first bytes in pieces: the mark and the format
  // are judged on enough of them, which then go to the reader chosen.
  constexpr std::size_t JUDGED_BYTES = 16;
  std::string head;
  bool judged = false;
  auto handOn = [&](std::vector<Contact> &contacts) {
    for (Contact &c : contacts)
      take(std::move(c));
    contacts.clear();
  };
  auto feed = [&](std::string_view bytes) {
    if (from == Format::Vcard) {
      feedVcard(vcard, bytes);
      handOn(vcard.contacts);
    } else {
      feedCsv(csv, bytes);
      handOn(takeCsvContacts(csv));
    }
  };
  auto judge = [&]() {
    judged = true;
    if (head.starts_with("\xFF\xFE") || head.starts_with("\xFE\xFF")) {
      out.error = "is UTF-16 text: save it as UTF-8";
      return false;
    }
    if (from == Format::Unknown)
      from = sniff(head);
    feed(head);
    head.clear();
    return true;
  };
  for (;;) {
    long n = file.read(chunk);
    if (n < 0) {
      out.error = "cannot be read: " + std::string(std::strerror(console::lastError()));
      return out;
    }
    if (n == 0)
      break;
    std::string_view bytes(reinterpret_cast<const char *>(chunk.data()), static_cast<std::size_t>(n));
    total += bytes.size();
    if (judged) {
      feed(bytes);
      continue;
    }
    head += bytes;
    if (head.size() >= JUDGED_BYTES && !judge())
      return out;
  }
  if (!judged && !head.empty() && !judge())
    return out;
  if (total == 0) {
    out.error = "is empty";
    return out;
  }
  if (from == Format::Vcard) {
    VcardResult r = finishVcard(vcard);
    if (r.notVcard) {
      out.error = "holds no BEGIN:VCARD: not a vCard file";
      return out;
    }
    handOn(r.contacts);
    out.reports = std::move(r.reports);
  } else {
    CsvResult r = finishCsv(csv);
    if (!r.error.empty()) {
      out.error = r.error;
      return out;
    }
    handOn(r.contacts);
    out.reports = std::move(r.reports);
  }
  return out;
}


} // namespace converter
