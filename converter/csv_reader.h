#pragma once
#include "converter/contact.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

// Reads address-book CSV (Google, Outlook, Thunderbird, or our own
// Initials,Name,Remark,Number) through libcsv, a piece at a time. The first
// row names the columns; columns it does not know are passed over.
namespace converter {

struct CsvState; // the parser and the row being read

struct CsvReader {
  std::unique_ptr<CsvState> state;
  CsvReader();
  ~CsvReader();
  CsvReader(CsvReader &&) noexcept;
  CsvReader &operator=(CsvReader &&) noexcept;
};

void feedCsv(CsvReader &reader, std::string_view bytes);

// The contacts read so far, for the caller to take away (and clear).
std::vector<Contact> &takeCsvContacts(CsvReader &reader);

struct CsvResult {
  std::vector<Contact> contacts;
  std::vector<std::string> reports;
  // The input cannot be read as an address book; why, when set.
  std::string error;
};
CsvResult finishCsv(CsvReader &reader);

} // namespace converter
