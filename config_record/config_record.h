#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace config {

// The one settings record both programs share, stored as the first 89 bytes
// of "ZAM.CNF". Integers are 16-bit little-endian; texts are fixed-width,
// blank-padded, with trailing blanks removed when read.
inline constexpr std::size_t CONFIG_RECORD_SIZE = 89;
inline constexpr const char *CONFIG_FILE_NAME = "ZAM.CNF";

struct ConfigRecord {
  std::int16_t generalColor = 0;
  std::int16_t highlightColor = 0;
  std::int16_t editColor = 0;
  std::int16_t headerColor = 0;
  std::int16_t keysColor = 0;
  std::int16_t barColor = 0;
  std::int16_t caseSensitive = 0;
  std::int16_t spare14 = 0;
  std::int16_t logCalls = 0;
  std::int16_t comPort = 0;
  std::int16_t toneFrequency = 0;
  std::int16_t spare22 = 0;
  std::int16_t showTime = 0;
  std::int16_t hotKey = 0;
  std::string directoryFile;    // 12
  std::string initString;       // 25
  std::string accessCode;       // 6
  std::string longDistanceCode; // 6
  std::string dialCommand;      // 4
  std::string baudRate;         // 4
  std::string logType;          // 4
};

struct ColorSet {
  std::int16_t general, highlight, edit, header, keys, bar;
};
inline constexpr ColorSet COLOR_SET{23, 27, 112, 48, 30, 127};
inline constexpr ColorSet MONO_SET{7, 15, 112, 112, 15, 112};

void applyColorSet(ConfigRecord &record, const ColorSet &colors);

// A new record: the colour set for a colour display, else the monochrome set.
ConfigRecord newConfigRecord(bool colorDisplay);

std::array<std::uint8_t, CONFIG_RECORD_SIZE> encodeConfigRecord(const ConfigRecord &record);

// Reads a record from `bytes`; bytes beyond the end of a short input come from
// `completion` (normally a new record), so a damaged file still reads sanely.
// Bytes after the first 89 are ignored.
ConfigRecord decodeConfigRecord(std::span<const std::uint8_t> bytes,
                                const ConfigRecord &completion);

// "ZAM.CNF" in the given directory (which ends in "/" or is empty).
std::string configPath(const std::string &programDir);

// nullopt when no such regular file exists (or it cannot be read); a short
// file is completed from the colour-set defaults.
std::optional<ConfigRecord> readConfigFile(const std::string &path);

// What reading the configuration file gave: the record, or why there is none.
struct ConfigFileRead {
  std::optional<ConfigRecord> record;
  // Without a record: no file of that name at all (a dangling link counts as
  // none), or else one that is there but cannot be read, for `reason` (the
  // host's text, e.g. "Permission denied", "Is a directory").
  bool missing = false;
  std::string reason;
};

// As readConfigFile, telling a missing file from an unreadable one. A FIFO or
// device of that name is never opened for long: it is not a regular file.
ConfigFileRead readConfigFileChecked(const std::string &path);

// Replaces record 1, keeping any bytes after it; the rewrite is atomic.
bool writeConfigFile(const std::string &path, const ConfigRecord &record);

} // namespace config
