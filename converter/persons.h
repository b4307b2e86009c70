#pragma once
#include "directory/record.h"

#include <string>
#include <string_view>
#include <vector>

// Directory records gathered into the persons other address books keep: the
// records of one initials and name in a row are one person, with one stable
// UID, so that exporting again names the same cards.
namespace converter {

struct Person {
  std::string uid;
  std::vector<directory::RecordFields> records; // CP437, in directory order
};

// A name that holds "?" lost characters on its way into the directory (an
// import before names were written in Latin letters): it cannot tell one
// person from another, so its records are a person each.
bool nameIsUnsure(std::string_view cp437Name);

// The persons of the records; `keptApart`, when given, gets the names whose
// records in a row were made a person each for that reason.
std::vector<Person> personsOf(const std::vector<directory::RecordFields> &records,
                              std::vector<std::string> *keptApart = nullptr);

// A UUID (version 8, name-based) from the name and how many persons of that
// name came before in the directory: the same directory gives the same UIDs.
std::string personUid(std::string_view name, int earlier);

// The kind of telephone a remark names: "cell", "work", "home", "fax",
// "pager", or empty when it names none.
std::string_view phoneKindOfRemark(std::string_view remark);

// "Family, Given" split as the directory writes a person; a name without
// ", " is all family name.
struct NameParts {
  std::string family;
  std::string given;
};
NameParts nameParts(const std::string &name);

} // namespace converter
