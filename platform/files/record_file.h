#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "platform/files/paths.h"

// Files read and written in place by record position. Names are resolved without regard to case, as in platform/files/paths.h;
// every failure sets lastError() to the errno it came from.
namespace platform {

// Creates the file, or cuts an existing one to 0 bytes (its permissions stay).
bool createEmptyFile(const std::string &path);

// Opens an existing regular file for reading and writing; the descriptor, or
// -1.
int openReadWrite(const std::string &path);

// Flushes what was written to the disk and closes; false if either failed
// (the descriptor is closed in every case).
bool closeReadWrite(int fd);

// Transfers up to buffer.size() bytes at offset, retrying after signals and
// short transfers; the count done (short only at end of file for reads), or -1.
long readAtOffset(int fd, std::uint64_t offset, std::span<std::uint8_t> buffer);
long writeAtOffset(int fd, std::uint64_t offset, std::span<const std::uint8_t> bytes);

} // namespace platform
