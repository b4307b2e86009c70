#pragma once
#include "platform/files/data_dir.h"
#include "platform/files/files.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

// File-system questions and whole files. Failures set
// console::lastError() (the errno) instead of stopping the program.
namespace console {

int lastError();

// A regular file matches the name (wildcards "*" and "?" in the last part).
bool fileExists(const std::string &name);
int countFiles(const std::string &pattern);
// The matching names (no path), in listing order.
std::vector<std::string> listFiles(const std::string &pattern);

// Regular files in `dir` whose names match `pattern` (any case, names of
// any length), sorted by name; empty with lastError set when `dir` cannot be
// listed.
std::vector<std::string> listFilesIn(const std::string &dir, const std::string &pattern);
// Folders: exactly the name given, no case lookup.
bool isDirectory(const std::string &path);
bool makeDirectory(const std::string &path);
// Removes a regular file of exactly this name.
bool removeFile(const std::string &path);
// A symbolic link of exactly this name.
bool isSymbolicLink(const std::string &path);

// Lines of the file: a carriage return, a CR LF pair and a line feed alone
// each end one, plus one for a last line without an ending; 0 for an empty
// file; -1 when the file cannot be read or bufferSize < 256.
std::int32_t countLines(const std::string &name, std::size_t bufferSize = 4096);

// Full path of the running program; empty when the host cannot tell.
std::string programPath();

// The data directory, where the programs keep their files (ZAM.CNF, the
// directory files, ZAM.LOG, the COM1/COM2 links): $ZAM_HOME when set; for an
// installed program ${XDG_DATA_HOME:-$HOME/.local/share}/zam, made on first
// use with the installed default ZAM.CNF copied in; otherwise the program's
// own directory. Settled once; a program checks `ok` before its session starts
// and, when it is false, prints `error` on standard error and ends with 1.
using platform::DataDirectory;
const DataDirectory &dataDirectory();
// The data directory's path with a trailing "/"; empty when it could not be
// settled.
std::string programDir();

// Whole files. Names are looked up without regard to case, as on DOS.

// A regular file of this name exists; "*" and "?" stand for themselves.
bool regularFileExists(const std::string &path);
// The file is there and made read-only (no write bit in its mode, or no
// write permission for us): not to be replaced.
bool fileIsReadOnly(const std::string &path);
// The file's bytes, at most maxBytes; nullopt when it cannot be read.
std::optional<std::vector<std::uint8_t>> readFile(const std::string &path,
                                                  std::size_t maxBytes = SIZE_MAX);
// Replaces the file in one step, keeping its permissions: a failure (false)
// leaves the old file as it was.
bool writeFileAtomic(const std::string &path, std::span<const std::uint8_t> bytes);
// Many rewrites in one folder, which is read once for them all instead of
// once for each (platform::FolderWrites).
using platform::FolderWrites;
FolderWrites folderWrites(const std::string &dir);
bool writeFileAtomic(FolderWrites &folder, const std::string &path,
                     std::span<const std::uint8_t> bytes);
bool removeFile(FolderWrites &folder, const std::string &path);
// Copies the file's bytes and permissions over `to` in one step (as
// writeFileAtomic): a failure (false, lastError ENOENT when `from` is
// missing) leaves `to` as it was.
bool copyFileAtomic(const std::string &from, const std::string &to);
// Writes the bytes to a file that did not exist before: `base`, or when that
// is taken base + ".1", ".2", ...; synced to the disk, with the permissions of
// `permissionsOf` when that file exists. The name used; nothing when it failed.
std::optional<std::string> writeNewFileBeside(const std::string &base,
                                              std::span<const std::uint8_t> bytes,
                                              const std::string &permissionsOf = {});
// What a name is (links followed): a device or FIFO must never be replaced
// by writeFileAtomic's rename, only written into with writeIntoDevice.
using platform::FileKind;
FileKind fileKind(const std::string &path);
FileKind fileKind(FolderWrites &folder, const std::string &path);
bool writeIntoDevice(const std::string &path, std::span<const std::uint8_t> bytes);
// Appends to the file, creating it when missing.
bool appendToFile(const std::string &path, std::span<const std::uint8_t> bytes);

// A file read from the start in pieces; it closes itself. The programs read
// files through these helpers, not the host.
using platform::InputFile;

// The standard streams, for programs run from the shell.
using platform::standardInput;
using platform::writeStandardError;
using platform::writeStandardOutput;

} // namespace console
