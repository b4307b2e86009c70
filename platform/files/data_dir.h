#pragma once
#include <optional>
#include <string>

// Where the programs keep their files (ZAM.CNF, the directory files, ZAM.LOG,
// the COM links): $ZAM_HOME when set; for an installed program (in a
// bin/ whose sibling share/zam/ holds the default ZAM.CNF) the user's own
// ${XDG_DATA_HOME:-$HOME/.local/share}/zam, made on first use with that
// default copied in; otherwise the program's own directory.
namespace platform {

struct DataDirectory {
  bool ok = false;
  std::string path;  // with a trailing "/"
  std::string error; // when not ok: one line naming the path and what is wrong
};

// What the choice depends on; an unset variable is nullopt.
struct DataDirectoryInputs {
  std::optional<std::string> zamHome;
  std::optional<std::string> xdgDataHome;
  std::optional<std::string> home;
  std::string executableDir; // with a trailing "/"
};

// The name of the configuration file an installed program's default has.
inline constexpr const char *DEFAULT_CONFIG_NAME = "ZAM.CNF";

// Decides, and for an installed program makes the directory and copies the
// default configuration in when it has none (in $ZAM_HOME too, which must
// exist).
DataDirectory resolveDataDirectory(const DataDirectoryInputs &inputs);

// This process's data directory, from its environment and its executable:
// settled on first use, the same answer afterwards.
const DataDirectory &dataDirectory();

// dataDirectory()'s path; empty when it could not be settled.
std::string programDir();

} // namespace platform
