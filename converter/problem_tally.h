#pragma once
#include <string>
#include <string_view>
#include <vector>

// Problems that recur row after row (a whole file in Windows-1252), told as
// one line per kind: how many, and the first few where.
namespace converter {

struct ProblemTally {
  struct Kind {
    std::string what;
    long count = 0;
    std::vector<long> first;
  };
  std::vector<Kind> kinds; // in the order first met
};

inline constexpr std::size_t TALLY_EXAMPLES = 3;

void tallyProblem(ProblemTally &tally, std::string_view what, long line);

// "line 4: WHAT", or "12 lines: WHAT (lines 4, 9, 10, ...)".
std::vector<std::string> tallyLines(const ProblemTally &tally);

} // namespace converter
