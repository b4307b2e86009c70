/*
 * Puts the vCard and CSV parsers behind the one ContactReader interface. Each feed gives the bytes
 * to the parser and at once hands on the contacts it has completed; finish hands on the rest or
 * returns an error.
 */
#include "converter/contact_reader.h"

#include "converter/csv_reader.h"
#include "converter/vcard_reader.h"

namespace converter {
namespace {

void handOn(std::vector<Contact> &contacts, const TakeContact &take) {
  for (Contact &c : contacts)
    take(std::move(c));
  // The moved-from contacts must go, or the next feed would hand them on again.
  contacts.clear();
}

struct VcardContactReader final : ContactReader {
  VcardReader reader;

  void feed(std::string_view bytes, const TakeContact &take) override {
    feedVcard(reader, bytes);
    handOn(reader.contacts, take);
  }

  ReaderEnd finish(const TakeContact &take) override {
    VcardResult r = finishVcard(reader);
    // Tested before handOn, so that an error comes with no contacts.
    if (r.notVcard)
      return ReaderEnd{{}, "holds no BEGIN:VCARD: not a vCard file"};
    handOn(r.contacts, take);
    return ReaderEnd{std::move(r.reports), {}};
  }
};

struct CsvContactReader final : ContactReader {
  CsvReader reader;

  void feed(std::string_view bytes, const TakeContact &take) override {
    feedCsv(reader, bytes);
    // handOn clears the very list that takeCsvContacts refers to.
    handOn(takeCsvContacts(reader), take);
  }

  ReaderEnd finish(const TakeContact &take) override {
    CsvResult r = finishCsv(reader);
    if (!r.error.empty())
      return ReaderEnd{{}, std::move(r.error)};
    handOn(r.contacts, take);
    return ReaderEnd{std::move(r.reports), {}};
  }
};

} // namespace

// Format::Unknown gets the CSV reader too, so the format has to be settled before this call.
std::unique_ptr<ContactReader> contactReaderFor(Format format) {
  if (format == Format::Vcard)
    return std::make_unique<VcardContactReader>();
  return std::make_unique<CsvContactReader>();
}

} // namespace converter
