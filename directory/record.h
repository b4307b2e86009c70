#pragma once
#include <string>
#include <string_view>

// One record of a directory file: 74 characters (CP437) in four columns
// (1-based), its fields read out and put back, and the number a record dials.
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

// Where a field lies in a record.
struct FieldColumns {
  int first; // 1-based
  int width;
};
inline constexpr FieldColumns INITIALS_FIELD{INITIALS_COLUMN, INITIALS_WIDTH};
inline constexpr FieldColumns NAME_FIELD{NAME_COLUMN, NAME_WIDTH};
inline constexpr FieldColumns REMARK_FIELD{REMARK_COLUMN, REMARK_WIDTH};
inline constexpr FieldColumns NUMBER_FIELD{NUMBER_COLUMN, NUMBER_WIDTH};

// A field's characters as they stand, blanks and NULs kept; shorter, or
// empty, where the record ends inside or before the field.
std::string_view fieldText(std::string_view record, FieldColumns field);

// The record from a field's first column to its end (empty when it ends
// before): from the name on, the name, remark and number with the blanks
// between them.
std::string_view textFrom(std::string_view record, FieldColumns field);

// The fields of a record, blanks and NULs at either end removed.
struct RecordFields {
  std::string initials;
  std::string name;
  std::string remark;
  std::string number;
};
RecordFields recordFields(std::string_view record);

// A field's text with each control byte a blank and the blanks at either end
// removed: a line feed or Ctrl-Z inside a record would split it or end the
// file for zamn.
std::string withControlsBlanked(std::string text);

// The record from its fields: the initials, name and remark with their
// controls blanked, each cut or padded to its columns, and the number
// right-aligned in its own (its first 14 characters when longer).
std::string composeRecord(const RecordFields &fields);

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
// beyond the column. Words of the number column before that word join it
// while they and it are written like numbers (digits and + - ( ) . / * # , ;
// only): "030 1234567" is one number; a word with a letter ends it.
std::string entryNumber(std::string_view entry);

} // namespace directory
