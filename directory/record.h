#pragma once
#include <string>
#include <string_view>

// One record of a directory file: 74 characters in four columns (1-based),
// and the number a record dials.
namespace directory {

inline constexpr int ENTRY_LENGTH = 74;

inline constexpr int INITIALS_COLUMN = 1;
inline constexpr int INITIALS_WIDTH = 6;
inline constexpr int NAME_COLUMN = INITIALS_COLUMN + INITIALS_WIDTH;
inline constexpr int NAME_WIDTH = 27;
inline constexpr int REMARK_COLUMN = NAME_COLUMN + NAME_WIDTH;
inline constexpr int REMARK_WIDTH = 27;
inline constexpr int NUMBER_COLUMN = REMARK_COLUMN + REMARK_WIDTH;
inline constexpr int NUMBER_WIDTH = 14;
static_assert(NAME_COLUMN == 7 && REMARK_COLUMN == 34 && NUMBER_COLUMN == 61);
static_assert(NUMBER_COLUMN + NUMBER_WIDTH - 1 == ENTRY_LENGTH);

// What a directory holds at most.
inline constexpr int MAX_RECORDS = 800;

// The one record of a directory whose file is not there.
inline constexpr std::string_view SAMPLE_ENTRY =
    "VX    Veltrix Corporation        Tech Support               1-555-555-0199";
static_assert(SAMPLE_ENTRY.size() == ENTRY_LENGTH);

// The number a record dials. A record that ends in a blank has its number
// where it was typed: the last word inside the number column, empty when that
// column is blank. Any other record has it at its end: what follows its last
// blank (all of it when it has none), so a right-aligned number may run back
// beyond the column.
std::string entryNumber(std::string_view entry);

} // namespace directory
