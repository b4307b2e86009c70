#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "platform/files/paths.h"

// Files as the programs see them: names are looked up in their directory
// without regard to case, as on DOS; rewrites are atomic. Every failure sets
// lastError() to the errno it came from.
namespace platform {

// A regular file (after case-insensitive lookup) exists.
bool regularFileExists(const std::string &path);

// The file (after case-insensitive lookup, through a symbolic link) is there
// and made read-only: no write permission for anyone in its mode, or none for
// us. Root may write anything, so the mode bits are what tell it then.
bool fileIsReadOnly(const std::string &path);

// Regular files in `dir` whose names match `pattern` ("*" and "?" wildcards,
// any case), sorted by name. Names longer than `maxNameLength` are left out.
std::vector<std::string> listMatching(const std::string &dir, const std::string &pattern,
                                      std::size_t maxNameLength = 255);

// A directory (or a link to one) of exactly this name.
bool isDirectory(const std::string &path);
// Makes the directory (mode 0777 & ~umask) when it is missing; true when it
// is a directory afterwards.
bool makeDirectory(const std::string &path);
// Removes the regular file of exactly this name.
bool removeFile(const std::string &path);
// A symbolic link of exactly this name (wherever it leads).
bool isSymbolicLink(const std::string &path);

// A file opened for reading; closes itself. fd < 0 when the open failed;
// anything but a regular file fails too (EISDIR for a directory, EINVAL for a
// FIFO, device or socket), without waiting on it.
struct InputFile {
  int fd = -1;
  InputFile() = default;
  explicit InputFile(const std::string &path); // resolves case
  InputFile(const InputFile &) = delete;
  InputFile &operator=(const InputFile &) = delete;
  InputFile(InputFile &&other) noexcept;
  InputFile &operator=(InputFile &&other) noexcept;
  ~InputFile();
  bool isOpen() const { return fd >= 0; }
  // Up to buffer.size() bytes; 0 at end of file; -1 on error (EINTR retried).
  long read(std::span<std::uint8_t> buffer);
  // Reads exactly up to buffer.size() bytes at offset (short only at EOF).
  long readAt(std::uint64_t offset, std::span<std::uint8_t> buffer);
};

// Standard input as a file read in pieces (a pipe or a terminal too).
InputFile standardInput();
// Everything written to standard output or standard error; false on failure.
bool writeStandardOutput(std::span<const std::uint8_t> bytes);
bool writeStandardError(std::span<const std::uint8_t> bytes);

// Whole file, at most maxBytes; nullopt when it cannot be read.
std::optional<std::vector<std::uint8_t>> readFile(const std::string &path,
                                                  std::size_t maxBytes = SIZE_MAX);

// Writes `bytes` to a temporary file in the same directory and renames it over
// `path` (case-resolved), keeping the old file's permissions. False on any
// failure, with the old file untouched. The temporary file is
// ".NAME.<pid>.XXXXXX"; those of NAME left by a process that no longer runs
// (killed during a rewrite) are removed first.
bool writeFileAtomic(const std::string &path, std::span<const std::uint8_t> bytes);

// Many rewrites in one folder (a split's numbered files, a vdir's cards):
// the folder is read once, for the names that differ only in case and for
// the temporary files left by writers that are gone, instead of once for
// each file. What this process writes or removes there meanwhile is kept in
// step; a file another process makes there meanwhile is not seen.
struct FolderWrites {
  std::string dir; // with its trailing "/"
  bool read = false;
  // The folder's entries as (name in small letters, name): as read, sorted;
  // and those written or removed since.
  std::vector<std::pair<std::string, std::string>> names;
  std::set<std::pair<std::string, std::string>> added, removed;
  std::vector<std::string> staleTemps; // temporary files whose writer is gone
};
FolderWrites folderWrites(const std::string &dir);
// writeFileAtomic for a file of that folder (any other path: as alone).
bool writeFileAtomic(FolderWrites &folder, const std::string &path,
                     std::span<const std::uint8_t> bytes);
// removeFile for a file of that folder.
bool removeFile(FolderWrites &folder, const std::string &path);

// As writeFileAtomic with the bytes of `from`, and its permissions.
bool copyFileAtomic(const std::string &from, const std::string &to);

// Creates a new file (after case-insensitive lookup, never over an existing
// one: EEXIST then), writes `bytes` and syncs it to the disk. It takes the
// permissions of the file `permissionsOf` when that exists, else those of a
// new file. On failure nothing of it is left behind.
bool writeNewFile(const std::string &path, std::span<const std::uint8_t> bytes,
                  const std::string &permissionsOf = {});

// Appends, creating the file (mode 0666 & ~umask) when missing.
bool appendToFile(const std::string &path, std::span<const std::uint8_t> bytes);

// What a name (case-resolved, links followed) is; Other too when it cannot be
// asked (lastError set then).
enum class FileKind { Missing, Regular, Directory, CharacterDevice, Fifo, Other };
FileKind fileKind(const std::string &path);
// The same for a file of a folder read once (FolderWrites).
FileKind fileKind(FolderWrites &folder, const std::string &path);

// Writes `bytes` into an existing character device or FIFO (/dev/null, a
// terminal, a pipe's reader) as it stands, never replacing it; a FIFO waits
// for a reader. Anything else fails (EINVAL): a file is rewritten with
// writeFileAtomic instead.
bool writeIntoDevice(const std::string &path, std::span<const std::uint8_t> bytes);

} // namespace platform
