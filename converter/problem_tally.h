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

// "ONE 4: WHAT", or "12 MANY: WHAT (lines 4, 9, 10, ...)": ONE is "line" or
// "the card at line", MANY "lines" or "cards".
std::vector<std::string> tallyLines(const ProblemTally &tally, std::string_view one,
                                    std::string_view many);

} // namespace converter
