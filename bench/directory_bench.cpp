// Loading directory files: the usual size, the largest that loads whole, and a
// 200 MB file of which only the first 800 lines are read; sorting and searching
// a full directory; finding a caller's record in it.
#include "dialer/record_editor.h"
#include "dialer/search.h"
#include "dialer/window.h"
#include "directory/directory_file.h"
#include "directory/phone_number.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace {

// `lineLength` leaves out the CRLF, so 74 gives 76 bytes a line. An existing file of that name is
// overwritten, and the stream is closed by the time the caller uses the path.
std::string makeFile(const std::string &name, std::size_t lines, std::size_t lineLength) {
  auto path = (std::filesystem::temp_directory_path() / name).string();
  std::ofstream out(path, std::ios::binary);
  std::string line(lineLength, 'x');
  line += "\r\n";
  for (std::size_t i = 0; i < lines; ++i)
    out << line;
  return path;
}

void loadFile(benchmark::State &state, const std::string &path) {
  // The same object takes every load, so later rounds load over a directory that is already
  // filled.
  directory::Directory dir;
  for (auto _ : state) {
    directory::loadDirectory(dir, path);
    benchmark::DoNotOptimize(dir.count);
  }
  // The rate uses the size of the file on disk. For the 200 MB file, where reading stops early, it
  // is therefore not the speed of the bytes actually read.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(std::filesystem::file_size(path)));
}

void BM_Load300Records(benchmark::State &state) {
  // The library may call this function several times while it settles the iteration count; the
  // static makes the file only once.
  static std::string path = makeFile("zam-bench-300.dir", 300, 74);
  loadFile(state, path);
}
BENCHMARK(BM_Load300Records);

void BM_Load800Records(benchmark::State &state) {
  static std::string path = makeFile("zam-bench-800.dir", 800, 74);
  loadFile(state, path);
}
BENCHMARK(BM_Load800Records);

void BM_Load200MegabyteFile(benchmark::State &state) {
  // 1000 characters and a CRLF make 1002 bytes, so the division gives 209,296 lines.
  static std::string path = makeFile("zam-bench-200mb.dir", 200u * 1024 * 1024 / 1002, 1000);
  loadFile(state, path);
}
BENCHMARK(BM_Load200MegabyteFile)->Unit(benchmark::kMillisecond);

void BM_SaveText800Records(benchmark::State &state) {
  static std::string path = makeFile("zam-bench-800s.dir", 800, 74);
  directory::Directory dir;
  // Loaded once outside the loop; only building the file's text is timed.
  directory::loadDirectory(dir, path);
  for (auto _ : state)
    benchmark::DoNotOptimize(directory::directoryFileText(dir));
}
BENCHMARK(BM_SaveText800Records);

// A full directory, names in reverse order so the sort has work to do.
dialer::DirectoryBuffer fullDirectory() {
  dialer::DirectoryBuffer dir;
  dialer::clearDirectory(dir);
  dir.records.count = directory::MAX_RECORDS;
  for (int i = 0; i < directory::MAX_RECORDS; ++i) {
    std::string record = "P" + std::to_string(i);
    // resize pads with spaces to fixed columns: the name starts at offset 6 and the number at 60.
    record.resize(6, ' ');
    record += "Person " + std::to_string(directory::MAX_RECORDS - i);
    record.resize(60, ' ');
    record += "555-" + std::to_string(1000 + i);
    // Records start at slot 4, which is also where the search below begins.
    dialer::storeRecord(dir, 4 + i, record);
  }
  return dir;
}

void BM_Sort800Records(benchmark::State &state) {
  const dialer::DirectoryBuffer full = fullDirectory();
  for (auto _ : state) {
    // Sorting changes the directory in place, so each round needs a fresh unsorted copy; without
    // it, later rounds would sort sorted data. The pause keeps the copying out of the time.
    state.PauseTiming();
    dialer::DirectoryBuffer dir = full;
    state.ResumeTiming();
    dialer::sortDirectory(dir);
    benchmark::DoNotOptimize(dir.records.places.data());
  }
}
BENCHMARK(BM_Sort800Records)->Unit(benchmark::kMicrosecond);

// A text search that finds nothing tests every record once, both cases.
void BM_Search800RecordsWithoutAHit(benchmark::State &state) {
  const dialer::DirectoryBuffer dir = fullDirectory();
  const bool caseSensitive = state.range(0) != 0;
  for (auto _ : state) {
    // The names all read "Person" and a number, so "NOBODY" never matches in either case mode and
    // no hit ends the scan early.
    auto hit = dialer::findHit(dir, 4, dialer::ScanDirection::Down, [&](int slot) {
      return dialer::textMatch(dialer::recordText(dir, slot), "NOBODY", caseSensitive);
    });
    benchmark::DoNotOptimize(hit);
  }
}
BENCHMARK(BM_Search800RecordsWithoutAHit)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Caller ID in a full directory: a number that no record has (every record
// is compared), and one the last record has in another notation; without a
// home country (the digit rule) and with Germany (the number engine).
void BM_CallerIdIn800Records(benchmark::State &state) {
  directory::Directory dir;
  dir.count = directory::MAX_RECORDS;
  for (int i = 0; i < directory::MAX_RECORDS; ++i) {
    std::string record = "P" + std::to_string(i);
    record.resize(6, ' ');
    record += "Person " + std::to_string(i);
    record.resize(60, ' ');
    std::string number = "030 " + std::to_string(2000000 + i * 37);
    record += std::string(14 - number.size(), ' ') + number;
    directory::storeRecord(dir, i, record);
  }
  const std::string caller = state.range(0) == 0 ? "+49301999999" : "+49302029563";
  const directory::HomeCountry home{state.range(1) == 0 ? "" : "DE"};
  for (auto _ : state)
    benchmark::DoNotOptimize(directory::recordForNumber(dir, caller, home));
}
BENCHMARK(BM_CallerIdIn800Records)
    ->ArgsProduct({{0, 1}, {0, 1}})
    ->ArgNames({"found", "home"})
    ->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char **argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  // These names must match those given to makeFile. A file that was never made, as when a filter
  // skips its benchmark, is no error for remove.
  for (const char *name :
       {"zam-bench-300.dir", "zam-bench-800.dir", "zam-bench-200mb.dir", "zam-bench-800s.dir"})
    std::filesystem::remove(std::filesystem::temp_directory_path() / name);
  return 0;
}
