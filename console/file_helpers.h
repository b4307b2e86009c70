#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// File-system questions and the record-file routines. Failures set
// console::lastError() (the errno) instead of stopping the program.
namespace console {

int lastError();

// A regular file matches the name (wildcards "*" and "?" in the last part).
bool fileExists(const std::string &name);
int countFiles(const std::string &pattern);
// The matching names (no path), in listing order.
std::vector<std::string> listFiles(const std::string &pattern);

// Lines of the file: carriage returns, plus one for a last line without one
// (line feeds at the end looked past); 0 for an empty file; -1 when the file
// cannot be read or bufferSize < 256.
std::int32_t countLines(const std::string &name, std::size_t bufferSize = 4096);

// Full path of the running program; empty when the host cannot tell.
std::string programPath();

// Record files: a handle is -1 on failure; handles 0-4 are never closed.
bool fileCreate(const std::string &name);
int fileOpen(const std::string &name);
bool fileClose(int handle);
bool fileGetRecord(int handle, std::span<std::uint8_t> record, std::int32_t recordNumber);
bool filePutRecord(int handle, std::span<const std::uint8_t> record, std::int32_t recordNumber);

} // namespace console
