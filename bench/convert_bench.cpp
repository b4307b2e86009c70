// zam-convert: reading a vCard heavy with photos, and a Google CSV, into records.
#include "converter/csv_reader.h"
#include "converter/record_rules.h"
#include "converter/text_encoding.h"
#include "converter/vcard_reader.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

// 48 cards, each with a 108 KB photo folded over 1400 lines (about 5 MB).
const std::string &photoCards() {
  static const std::string text = [] {
    std::string photo;
    for (int i = 0; i < 1400; ++i)
      photo += " " + std::string(74, 'A') + "\r\n";
    std::string all;
    for (int n = 0; n < 48; ++n)
      all += "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person" + std::to_string(n) +
             ";Pat;;;\r\nPHOTO;ENCODING=b;TYPE=JPEG:/9j/\r\n" + photo +
             "TEL;TYPE=CELL:555 0100\r\nEND:VCARD\r\n";
    return all;
  }();
  return text;
}

void BM_VcardWithPhotos(benchmark::State &state) {
  const std::string &text = photoCards();
  for (auto _ : state) {
    converter::VcardReader reader;
    for (std::size_t at = 0; at < text.size(); at += 64 * 1024)
      converter::feedVcard(reader, std::string_view(text).substr(at, 64 * 1024));
    auto result = converter::finishVcard(reader);
    benchmark::DoNotOptimize(result.contacts.size());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_VcardWithPhotos);

void BM_GoogleCsvIntoRecords(benchmark::State &state) {
  converter::prepareTransliteration();
  std::string csv = "Name,Given Name,Family Name,Organization 1 - Name,Phone 1 - Type,"
                    "Phone 1 - Value,Phone 2 - Type,Phone 2 - Value\r\n";
  for (int i = 0; i < 800; ++i)
    csv += "Łukasz Wójcik,Łukasz,Wójcik" + std::to_string(i) +
           ",\"Biuro Podróży, Sp. z o.o.\",Mobile,+48 601 234 567,Work,+48 22 555 01 02\r\n";
  for (auto _ : state) {
    converter::CsvReader reader;
    converter::feedCsv(reader, csv);
    auto result = converter::finishCsv(reader);
    std::size_t records = 0;
    for (const auto &c : result.contacts)
      records += converter::buildRecords(c).records.size();
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 800);
}
BENCHMARK(BM_GoogleCsvIntoRecords);

} // namespace

BENCHMARK_MAIN();
