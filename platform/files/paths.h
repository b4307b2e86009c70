#pragma once
#include <string>

// The bottom of the file layer, under whole files: the last error, the
// program's own path and the DOS-like name lookup.
namespace platform {

// The errno of the last failed file operation.
int lastError();
void setLastError(int err);

// Full path of the running executable; empty when the host cannot tell.
std::string executablePath();

// Directory of the running executable, with a trailing "/"; empty if unknown.
// The programs' files live in data_dir.h's programDir(), which is often this.
std::string executableDir();

// The directory part of a path with its trailing "/" ("./" when there is none),
// and the last component.
std::string dirPart(const std::string &path);
std::string namePart(const std::string &path);

// The path of an existing entry whose last component matches `path`'s without
// regard to case (an exact match wins, else the first such name in byte
// order); `path` itself when nothing matches.
std::string resolvePath(const std::string &path);

} // namespace platform
