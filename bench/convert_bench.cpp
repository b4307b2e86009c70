// zam-convert: reading a vCard heavy with photos, and a Google CSV, into
// records; a vdir of 10,000 contacts into .DIR files and a .DIR into a vdir;
// one vCard file of 100,000 contacts into split .DIR files.
// Each gives its speed and the peak memory of one run alone.
#include "converter/command_line.h"
#include "converter/convert.h"
#include "converter/csv_reader.h"
#include "converter/record_rules.h"
#include "converter/text_encoding.h"
#include "converter/vcard_reader.h"
#include "scratch_dir.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The peak resident size in MB of `work` run once in a child of its own.
double peakMegabytes(const std::function<void()> &work) {
  // A process's peak never goes down again, so measuring in the parent would include whatever
  // earlier benchmarks had reached. A child has its own figure.
  pid_t child = ::fork();
  // The child leaves through _exit, so it neither returns into the benchmark runner nor flushes
  // output buffers copied from the parent, which would print their contents twice.
  if (child == 0) {
    work();
    ::_exit(0);
  }
  int status = 0;
  struct rusage usage {};
  // wait4 gives the usage of this one child, where a total over children would mix in earlier
  // runs. A failed fork or wait gives -1.
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
    return -1;
  // Linux reports ru_maxrss in kilobytes.
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Parses the arguments on each call, so parsing is part of the time. Handing the status to
// DoNotOptimize keeps the result in use.
void convertOnce(const std::vector<std::string> &args) {
  converter::Arguments parsed = converter::parseArguments(args);
  benchmark::DoNotOptimize(converter::convert(parsed).status);
}

// 10,000 contacts as vdirsyncer keeps them: one card a file, two numbers each.
std::size_t writeVdir(const std::string &folder, int contacts) {
  std::filesystem::create_directories(folder);
  std::size_t bytes = 0;
  for (int i = 0; i < contacts; ++i) {
    // Adding 100000 and dropping the first digit pads with zeros to five digits: 42 becomes
    // 100042, then "00042". This holds for up to 100,000 contacts.
    std::string n = std::to_string(100000 + i).substr(1);
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nUID:card-" + n + "\r\nN:Nowak" + n +
                       ";Ewa;;;\r\nFN:Ewa Nowak" + n + "\r\nORG:Biuro " + n +
                       "\r\nEMAIL:ewa" + n + "@example.com\r\nTEL;TYPE=CELL:+48 601 2" + n +
                       "\r\nTEL;TYPE=WORK:+48 (22) 555-" + n + "\r\nEND:VCARD\r\n";
    // The stream is a temporary, so each file is flushed and closed before the next one is opened.
    std::ofstream(folder + "/card-" + n + ".vcf", std::ios::binary) << card;
    bytes += card.size();
  }
  return bytes;
}

// The transliteration setup and the writing of the vdir come before the loop and are not timed.
// The returned byte count is the input of one iteration, so it is multiplied by the iterations for
// the speed.
void BM_VdirOf10000IntoDirectory(benchmark::State &state) {
  converter::prepareTransliteration();
  ScratchDir scratch{"zambench"};
  std::size_t bytes = writeVdir(scratch.file("vdir"), 10000);
  std::vector<std::string> args = {"--split", scratch.file("vdir"), scratch.file("PHONE.DIR")};
  for (auto _ : state)
    convertOnce(args);
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 10000);
  state.counters["peak_MB"] = peakMegabytes([&] { convertOnce(args); });
}
BENCHMARK(BM_VdirOf10000IntoDirectory)->Unit(benchmark::kMillisecond);

// 100,000 contacts in one vCard file, their numbers written the ways address
// books write them: a mobile in international form, an office in national
// form, and for one in fourteen a number with an extension (52 of 735
// numbers in a real book had one).
std::size_t writeHundredThousandCards(const std::string &path) {
  std::ofstream out(path, std::ios::binary);
  std::size_t bytes = 0;
  for (int i = 0; i < 100000; ++i) {
    // Six digits this time: 42 becomes 1000042, then "000042".
    std::string n = std::to_string(1000000 + i).substr(1);
    // Counts down from 9999999 to 9900000, so each office number differs and keeps seven digits.
    std::string office = std::to_string(9999999 - i);
    std::string card = "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Weber" + n + ";Anna;;;\r\nFN:Anna Weber" +
                       n + "\r\nORG:Praxis " + n + "\r\nTEL;TYPE=CELL:+49 176 1" + n +
                       "\r\nTEL;TYPE=WORK:030 " + office + "\r\n";
    // For i = 14 this adds "+1 212 555 1518 x14": 14 * 37 is 518, and the extension is the last
    // two digits of n. The remainder keeps the last group between 1000 and 9999.
    if (i % 14 == 0)
      card += "TEL;TYPE=WORK:+1 212 555 " + std::to_string(1000 + i * 37 % 9000) + " x" +
              n.substr(4) + "\r\n";
    card += "END:VCARD\r\n";
    out << card;
    bytes += card.size();
  }
  return bytes;
}

// The first benchmark argument chooses --split and the second the home country.
void BM_HundredThousandContactsIntoDirectories(benchmark::State &state) {
  converter::prepareTransliteration();
  ScratchDir scratch{"zambench"};
  std::size_t bytes = writeHundredThousandCards(scratch.file("all.vcf"));
  // 0: the first 800 in name order into one file; 1: --split, all of them.
  std::vector<std::string> args = {scratch.file("all.vcf"), scratch.file("PHONE.DIR")};
  if (state.range(0) != 0)
    args.insert(args.begin(), "--split");
  // Parsed once, because the home country is set on the parsed arguments afterwards. The local
  // convertOnce hides the function of that name and so times the conversion without the parsing.
  converter::Arguments parsed = converter::parseArguments(args);
  // Without a home country, or read in Germany's numbering plan.
  parsed.home = directory::HomeCountry{state.range(1) == 0 ? "" : "DE"};
  auto convertOnce = [&] { benchmark::DoNotOptimize(converter::convert(parsed).status); };
  for (auto _ : state)
    convertOnce();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(bytes));
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 100000);
  state.counters["peak_MB"] = peakMegabytes(convertOnce);
}
// Runs all four combinations of the two arguments. The iteration count is fixed at three instead
// of being chosen from the running time.
BENCHMARK(BM_HundredThousandContactsIntoDirectories)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"split", "home"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// The 400 contacts carry two numbers each, which makes the 800 of the name. The items counted are
// contacts, so the rate is per contact.
void BM_DirectoryOf800IntoNewVdir(benchmark::State &state) {
  converter::prepareTransliteration();
  ScratchDir scratch{"zambench"};
  writeVdir(scratch.file("vdir"), 400);
  convertOnce({scratch.file("vdir"), scratch.file("PHONE.DIR")});
  int run = 0;
  // Each call names a new output folder, out0, then out1 and so on, so no iteration finds the
  // files of an earlier one. A call made inside the forked child advances only the child's copy of
  // run.
  auto args = [&] {
    return std::vector<std::string>{scratch.file("PHONE.DIR"), "--to", "vdir",
                                    scratch.file("out" + std::to_string(run++))};
  };
  for (auto _ : state)
    convertOnce(args());
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 400);
  state.counters["peak_MB"] = peakMegabytes([&] { convertOnce(args()); });
}
BENCHMARK(BM_DirectoryOf800IntoNewVdir)->Unit(benchmark::kMillisecond);

void BM_DirectoryOf800IntoTheSameVdirAgain(benchmark::State &state) {
  converter::prepareTransliteration();
  ScratchDir scratch{"zambench"};
  writeVdir(scratch.file("vdir"), 400);
  convertOnce({scratch.file("vdir"), scratch.file("PHONE.DIR")});
  std::vector<std::string> args = {scratch.file("PHONE.DIR"), "--to", "vdir", scratch.file("out")};
  // This untimed run fills the output folder, so the first timed iteration already meets existing
  // files, like the later ones.
  convertOnce(args);
  for (auto _ : state)
    convertOnce(args);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 400);
  state.counters["peak_MB"] = peakMegabytes([&] { convertOnce(args); });
}
BENCHMARK(BM_DirectoryOf800IntoTheSameVdirAgain)->Unit(benchmark::kMillisecond);

// 48 cards, each with a 108 KB photo folded over 1400 lines (about 5 MB).
const std::string &photoCards() {
  // Built on the first call and kept, so later calls return the same string without paying for it
  // again.
  static const std::string text = [] {
    std::string photo;
    // The leading blank marks a line as the continuation of the one before. Each line is 77 bytes
    // with its ending, and 1400 of them make 107,800 bytes.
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

// Feeds the text in pieces of 64 KB, which end wherever they fall, so the reader has to carry
// unfinished lines and cards from one piece to the next. substr shortens the last piece by itself.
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
  // Repeats the reading with a reader of its own in the child; the text is already built by then,
  // so the child does not build it again.
  state.counters["peak_MB"] = peakMegabytes([&] {
    converter::VcardReader reader;
    for (std::size_t at = 0; at < text.size(); at += 64 * 1024)
      converter::feedVcard(reader, std::string_view(text).substr(at, 64 * 1024));
    benchmark::DoNotOptimize(converter::finishVcard(reader).contacts.size());
  });
}
BENCHMARK(BM_VcardWithPhotos);

// Times both the reading of the CSV and the building of records from its contacts. The
// organization is quoted because it contains a comma, and the names hold letters outside ASCII.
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
    // The sum gives the built records a use, so that the work cannot be dropped.
    std::size_t records = 0;
    for (const auto &c : result.contacts)
      records += converter::buildRecords(c).records.size();
    benchmark::DoNotOptimize(records);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * 800);
}
BENCHMARK(BM_GoogleCsvIntoRecords);

} // namespace

// Supplies the main function that runs the benchmarks registered above; --benchmark_filter picks
// some of them by name.
BENCHMARK_MAIN();
