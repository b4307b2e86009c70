// zam-convert on big inputs: the peak memory (and time) of the program run
// alone on each kind of generated input, to show it stays bounded by what
// is kept, not by the input.
//   build/bench/convert_memory_report        inputs of 1024 MB each
//   build/bench/convert_memory_report 64     inputs of 64 MB each
//   build/bench/convert_memory_report vdir   a vdir of 100,000 cards in and out
// The inputs are written into a temporary folder and removed at the end.
#include "scratch_dir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

// Writes records from `next` until the file holds `bytes`.
template <typename Next> void writeUntil(const std::string &name, std::size_t bytes, Next next) {
  std::ofstream out(name, std::ios::binary);
  std::string buffer;
  std::size_t written = 0;
  for (std::size_t i = 0; written < bytes; ++i) {
    buffer += next(i);
    if (buffer.size() >= (1u << 20)) {
      out << buffer;
      written += buffer.size();
      buffer.clear();
    }
  }
  out << buffer;
}

// A number from 0 to n-1 for each i, out of order, so that the names do not
// come sorted.
std::size_t scrambled(std::size_t i) {
  return (i * 2654435761u) % 10000000u;
}

std::string digits7(std::size_t n) {
  char text[16];
  std::snprintf(text, sizeof text, "%07zu", n % 10000000u);
  return text;
}

struct Run {
  double peakMegabytes = -1;
  double seconds = 0;
  int status = -1;
};

// The program run once in a child of its own, its standard error dropped.
Run runProgram(const std::vector<std::string> &args) {
  auto start = std::chrono::steady_clock::now();
  pid_t child = ::fork();
  if (child == 0) {
    std::FILE *quiet = std::freopen("/dev/null", "w", stderr);
    (void)quiet;
    std::vector<char *> argv;
    std::string program = ZAM_CONVERT_PATH;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string &a : copies)
      argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  Run run;
  int status = 0;
  struct rusage usage {};
  if (child < 0 || ::wait4(child, &status, 0, &usage) != child)
    return run;
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

void report(const char *what, const std::string &input, const std::vector<std::string> &args) {
  double inputMegabytes = static_cast<double>(std::filesystem::file_size(input)) / (1024.0 * 1024.0);
  Run run = runProgram(args);
  std::printf("%-44s input %7.0f MB  peak %8.1f MB  %6.1f s  exit %d\n", what, inputMegabytes,
              run.peakMegabytes, run.seconds, run.status);
  std::fflush(stdout);
}

// A vdir as vdirsyncer keeps one: one card a file, two numbers and an
// address each, written by another program.
void writeVdir(const std::string &folder, std::size_t contacts) {
  std::filesystem::create_directories(folder);
  for (std::size_t i = 0; i < contacts; ++i) {
    std::string n = digits7(scrambled(i));
    std::ofstream(folder + "/card-" + n + ".vcf", std::ios::binary)
        << "BEGIN:VCARD\r\nVERSION:3.0\r\nPRODID:-//Other//EN\r\nUID:card-" << n
        << "\r\nN:Nowak" << n << ";Ewa;;;\r\nFN:Ewa Nowak" << n << "\r\nORG:Biuro " << n
        << "\r\nEMAIL:ewa" << n << "@example.com\r\nADR;TYPE=WORK:;;ul. Prosta " << n
        << ";Warszawa;;00-850;PL\r\nTEL;TYPE=CELL:+48 601 " << n
        << "\r\nTEL;TYPE=WORK:+48 (22) 5" << n << "\r\nEND:VCARD\r\n";
  }
}

void reportFolder(const char *what, const std::vector<std::string> &args) {
  Run run = runProgram(args);
  std::printf("%-44s peak %8.1f MB  %6.1f s  exit %d\n", what, run.peakMegabytes, run.seconds,
              run.status);
  std::fflush(stdout);
}

// 100,000 cards into .DIR files, and a directory back into that vdir.
int reportVdir() {
  ScratchDir scratch{"zammem"};
  if (scratch.path.empty()) {
    std::perror("convert_memory_report: a temporary folder");
    return 1;
  }
  writeVdir(scratch.file("vdir"), 100000);
  std::filesystem::create_directory(scratch.file("split"));
  reportFolder("vdir of 100,000 cards, --split", {"--split", scratch.file("vdir"),
                                                  scratch.file("split/CARDS.DIR")});
  reportFolder("vdir of 100,000 cards, 800 into .DIR", {scratch.file("vdir"),
                                                        scratch.file("CARDS.DIR")});
  // The 800 as the dialer changed them: a new number each, into the vdir
  // of 100,000 again.
  std::string bytes;
  {
    std::ifstream in(scratch.file("CARDS.DIR"), std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  for (std::size_t at = 0; at + 76 <= bytes.size(); at += 76)
    bytes[at + 73] = bytes[at + 73] == '9' ? '0' : static_cast<char>(bytes[at + 73] + 1);
  std::ofstream(scratch.file("CHANGED.DIR"), std::ios::binary) << bytes;
  reportFolder(".DIR of 800 into the vdir of 100,000", {scratch.file("CHANGED.DIR"), "--to",
                                                        "vdir", scratch.file("vdir")});
  reportFolder("the same .DIR into it again", {scratch.file("CHANGED.DIR"), "--to", "vdir",
                                               scratch.file("vdir")});
  // Their cards edited line by line: 800 files rewritten.
  reportFolder("the same, --update-others", {"--update-others", scratch.file("CHANGED.DIR"),
                                             "--to", "vdir", scratch.file("vdir")});
  return 0;
}

} // namespace

int main(int argc, char **argv) {
  if (argc > 1 && std::string(argv[1]) == "vdir")
    return reportVdir();
  std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1024;
  if (megabytes == 0) {
    std::fprintf(stderr, "usage: convert_memory_report [MEGABYTES]\n");
    return 2;
  }
  const std::size_t bytes = megabytes << 20;
  ScratchDir scratch{"zammem"};
  if (scratch.path.empty()) {
    std::perror("convert_memory_report: a temporary folder");
    return 1;
  }

  std::string huge = scratch.file("huge.csv");
  {
    std::ofstream out(huge, std::ios::binary);
    out << "Name,Number,Notes\r\nBig Field,555 0100,\"";
    std::string piece(1u << 20, 'x');
    for (std::size_t done = 0; done < bytes; done += piece.size())
      out << piece;
    out << "\"\r\nAfter It,555 0101,small\r\n";
  }
  report("CSV, one quoted field as big as the file", huge, {huge, scratch.file("HUGE.DIR")});
  std::filesystem::remove(huge);

  std::string rows = scratch.file("rows.csv");
  writeUntil(rows, bytes, [](std::size_t i) {
    if (i == 0)
      return std::string("Name,Number\r\n");
    std::string n = digits7(scrambled(i));
    return "Person " + n + ",555 " + n + "\r\n";
  });
  report("CSV, short rows (800 written)", rows, {rows, scratch.file("ROWS.DIR")});
  std::filesystem::remove(rows);

  std::string cards = scratch.file("cards.vcf");
  writeUntil(cards, bytes, [](std::size_t i) {
    std::string n = digits7(scrambled(i));
    return "BEGIN:VCARD\r\nVERSION:3.0\r\nN:Person" + n + ";Pat;;;\r\nFN:Pat Person" + n +
           "\r\nTEL;TYPE=CELL:555 " + n + "\r\nEND:VCARD\r\n";
  });
  report("vCard, small contacts (800 written)", cards, {cards, scratch.file("CARDS.DIR")});
  std::filesystem::create_directory(scratch.file("split"));
  report("vCard, small contacts, --split (all written)", cards,
         {"--split", cards, scratch.file("split/CARDS.DIR")});
  return 0;
}
