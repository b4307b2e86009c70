/*
 * Collects repeated problems by their text and turns them into short report lines.
 */
#include "converter/problem_tally.h"

namespace converter {

void tallyProblem(ProblemTally &tally, std::string_view what, long line) {
  for (ProblemTally::Kind &k : tally.kinds) {
    if (k.what != what)
      continue;
    ++k.count;
    // The count goes on rising after the list of lines is full; the difference tells tallyLines
    // that places were left out.
    if (k.first.size() < TALLY_EXAMPLES)
      k.first.push_back(line);
    return;
  }
  tally.kinds.push_back(ProblemTally::Kind{std::string(what), 1, {line}});
}

std::vector<std::string> tallyLines(const ProblemTally &tally, std::string_view one,
                                    std::string_view many) {
  std::vector<std::string> lines;
  for (const ProblemTally::Kind &k : tally.kinds) {
    if (k.count == 1) {
      // tallyProblem stores a line with every new kind, so first[0] exists.
      lines.push_back(std::string(one) + " " + std::to_string(k.first[0]) + ": " + k.what);
      continue;
    }
    std::string where;
    for (long line : k.first)
      where += (where.empty() ? "" : ", ") + std::to_string(line);
    // Three problems list all their lines; a fourth adds the dots.
    if (k.count > static_cast<long>(k.first.size()))
      where += ", ...";
    lines.push_back(std::to_string(k.count) + " " + std::string(many) + ": " + k.what + " (lines " +
                    where + ")");
  }
  return lines;
}

} // namespace converter
