/*
 * Turns the settings record into 89 bytes and back, and reads or replaces those bytes at the head
 * of a file. Two tables of member pointers hold the layout, and encoding and decoding both walk
 * them, so the two directions stay in step. Decoding lays its input over an encoded complete
 * record, which is how a short file gets its defaults. The file functions build on this pair.
 */
#include "config_record/config_record.h"

#include "base/file_helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace config {
namespace {

struct TextField {
  std::size_t offset;
  std::size_t width;
  std::string ConfigRecord::*field;
};

// The order is the file layout: entry i lies at byte 2 * i, so spare14 (index 7) is at 14 and
// hotKey (index 13) at 26. Moving an entry would misread existing files.
constexpr std::int16_t ConfigRecord::*INT_FIELDS[] = {
    &ConfigRecord::generalColor,  &ConfigRecord::highlightColor, &ConfigRecord::editColor,
    &ConfigRecord::headerColor,   &ConfigRecord::keysColor,      &ConfigRecord::barColor,
    &ConfigRecord::caseSensitive, &ConfigRecord::spare14,        &ConfigRecord::logCalls,
    &ConfigRecord::comPort,       &ConfigRecord::toneFrequency,  &ConfigRecord::spare22,
    &ConfigRecord::showTime,      &ConfigRecord::hotKey,
};

// Texts start at 28, after the fourteen two-byte numbers. Each offset is the one before plus its
// width, ending at 85 + 4 = 89, the record size.
const TextField TEXT_FIELDS[] = {
    {28, 12, &ConfigRecord::directoryFile}, {40, 25, &ConfigRecord::initString},
    {65, 6, &ConfigRecord::accessCode},     {71, 6, &ConfigRecord::longDistanceCode},
    {77, 4, &ConfigRecord::dialCommand},    {81, 4, &ConfigRecord::baudRate},
    {85, 4, &ConfigRecord::logType},
};

std::string withoutTrailingBlanks(std::string text) {
  auto end = text.find_last_not_of(' ');
  text.erase(end == std::string::npos ? 0 : end + 1);
  return text;
}

} // namespace

void applyColorSet(ConfigRecord &record, const ColorSet &colors) {
  record.generalColor = colors.general;
  record.highlightColor = colors.highlight;
  record.editColor = colors.edit;
  record.headerColor = colors.header;
  record.keysColor = colors.keys;
  record.barColor = colors.bar;
}

ConfigRecord newConfigRecord(bool colorDisplay) {
  ConfigRecord record;
  applyColorSet(record, colorDisplay ? COLOR_SET : MONO_SET);
  record.toneFrequency = 200;
  record.showTime = -1;
  record.hotKey = 0x0839;
  record.directoryFile = "ZAM.DIR";
  record.dialCommand = "ATDT";
  record.baudRate = "1200";
  record.logType = "Both";
  return record;
}

// Text longer than its field is cut, shorter text is padded with blanks. Numbers go low byte
// first: 0x0839 is stored as 39 08, and -1 as FF FF.
std::array<std::uint8_t, CONFIG_RECORD_SIZE> encodeConfigRecord(const ConfigRecord &record) {
  std::array<std::uint8_t, CONFIG_RECORD_SIZE> bytes{};
  std::size_t at = 0;
  for (auto field : INT_FIELDS) {
    auto value = static_cast<std::uint16_t>(record.*field);
    bytes[at++] = static_cast<std::uint8_t>(value & 0xFF);
    bytes[at++] = static_cast<std::uint8_t>(value >> 8);
  }
  for (const auto &text : TEXT_FIELDS) {
    const std::string &value = record.*(text.field);
    for (std::size_t i = 0; i < text.width; ++i)
      bytes[text.offset + i] = i < value.size() ? static_cast<std::uint8_t>(value[i]) : ' ';
  }
  return bytes;
}

ConfigRecord decodeConfigRecord(std::span<const std::uint8_t> bytes,
                                const ConfigRecord &completion) {
  // A short input may end inside a field: 30 bytes replace all the numbers and two letters of
  // directoryFile, so "MY" over "ZAM.DIR" reads as "MYM.DIR".
  auto full = encodeConfigRecord(completion);
  std::copy_n(bytes.begin(), std::min(bytes.size(), full.size()), full.begin());

  ConfigRecord record;
  std::size_t at = 0;
  for (auto field : INT_FIELDS) {
    record.*field = static_cast<std::int16_t>(full[at] | (full[at + 1] << 8));
    at += 2;
  }
  for (const auto &text : TEXT_FIELDS) {
    std::string value(reinterpret_cast<const char *>(full.data() + text.offset), text.width);
    record.*(text.field) = withoutTrailingBlanks(std::move(value));
  }
  return record;
}

std::string configPath(const std::string &programDir) {
  return programDir + CONFIG_FILE_NAME;
}

std::optional<ConfigRecord> readConfigFile(const std::string &path) {
  return readConfigFileChecked(path).record;
}

ConfigFileRead readConfigFileChecked(const std::string &path) {
  auto bytes = console::readFile(path, CONFIG_RECORD_SIZE);
  if (bytes)
    return ConfigFileRead{decodeConfigRecord(*bytes, newConfigRecord(true)), false, {}};
  int err = console::lastError();
  // ENOTDIR counts as missing too: a path that runs through a non-directory can name no file.
  if (err == ENOENT || err == ENOTDIR)
    return ConfigFileRead{std::nullopt, true, {}};
  // The file layer refuses anything but a regular file (bar a directory) so.
  std::string reason = err == EINVAL ? "Not a regular file" : std::strerror(err);
  return ConfigFileRead{std::nullopt, false, std::move(reason)};
}

bool writeConfigFile(const std::string &path, const ConfigRecord &record) {
  std::vector<std::uint8_t> bytes;
  if (console::regularFileExists(path)) {
    auto old = console::readFile(path);
    if (!old)
      return false; // never replace a file whose tail we could not read
    bytes = std::move(*old);
  }
  auto encoded = encodeConfigRecord(record);
  // Only ever grows: a 200-byte file keeps its bytes 89 to 199, while a shorter one is extended so
  // that the copy below fits.
  if (bytes.size() < encoded.size())
    bytes.resize(encoded.size());
  std::copy(encoded.begin(), encoded.end(), bytes.begin());
  return console::writeFileAtomic(path, bytes);
}

} // namespace config
