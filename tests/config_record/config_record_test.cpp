/*
 * Checks how the configuration record becomes bytes and comes back, and how those bytes reach a
 * file. The layout tests stay in memory: they encode a record, compare fixed offsets, then decode
 * full, short and empty input. The file tests each work in a temporary directory, planting or
 * inspecting raw contents through the two byte helpers and using the encoder as the reference for
 * a written file. Short input is completed from a second record, while a rewrite must leave alone
 * whatever follows the record.
 */
#include "config_record/config_record.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::string bytesText(const std::array<std::uint8_t, config::CONFIG_RECORD_SIZE> &bytes,
                      std::size_t from, std::size_t width) {
  return std::string(reinterpret_cast<const char *>(bytes.data() + from), width);
}

using test_support::TempDir;

// A file that cannot be opened gives an empty vector, so the size checks catch a missing file too.
std::vector<std::uint8_t> fileBytes(const std::string &path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Opening truncates, so the file holds exactly these bytes; the stream closes on return, before
// the code under test opens the path.
void writeBytes(const std::string &path, const std::vector<std::uint8_t> &bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char *>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

} // namespace

TEST(ConfigRecordLayout, NewRecordEncodesToTheDocumentedBytes) {
  auto bytes = config::encodeConfigRecord(config::newConfigRecord(true));
  // Fourteen 16-bit values, low byte first: C8 00 is 200, FF FF is -1 and 39 08 is 0x0839. They
  // fill offsets 0 to 27, so the texts start at 28.
  const std::uint8_t ints[] = {23, 0, 27, 0, 112, 0, 48,   0,    30, 0, 127,  0,    0,    0,
                               0,  0, 0,  0, 0,   0, 0xC8, 0x00, 0,  0, 0xFF, 0xFF, 0x39, 0x08};
  for (std::size_t i = 0; i < sizeof ints; ++i)
    EXPECT_EQ(bytes[i], ints[i]) << "offset " << i;
  EXPECT_EQ(bytesText(bytes, 28, 12), "ZAM.DIR     ");
  EXPECT_EQ(bytesText(bytes, 40, 25), std::string(25, ' '));
  EXPECT_EQ(bytesText(bytes, 65, 6), std::string(6, ' '));
  EXPECT_EQ(bytesText(bytes, 71, 6), std::string(6, ' '));
  // Three adjacent four-byte texts: ATDT at 77, 1200 at 81 and Both at 85, which ends the record
  // at 89.
  EXPECT_EQ(bytesText(bytes, 77, 12), "ATDT1200Both");
}

TEST(ConfigRecordLayout, MonochromeSetForAMonochromeDisplay) {
  auto r = config::newConfigRecord(false);
  EXPECT_EQ(r.generalColor, 7);
  EXPECT_EQ(r.highlightColor, 15);
  EXPECT_EQ(r.editColor, 112);
  EXPECT_EQ(r.headerColor, 112);
  EXPECT_EQ(r.keysColor, 15);
  EXPECT_EQ(r.barColor, 112);
}

TEST(ConfigRecordLayout, TextsArePaddedCutAndReadBackWithoutTrailingBlanks) {
  auto r = config::newConfigRecord(true);
  r.baudRate = "300";
  r.initString = std::string(30, 'X');
  r.accessCode = " 9,";
  auto bytes = config::encodeConfigRecord(r);
  EXPECT_EQ(bytesText(bytes, 81, 4), "300 ");
  EXPECT_EQ(bytesText(bytes, 40, 25), std::string(25, 'X'));

  // The input has its full length, so the plain record given as fallback has nothing to fill in.
  auto back = config::decodeConfigRecord(bytes, config::ConfigRecord{});
  EXPECT_EQ(back.baudRate, "300");
  EXPECT_EQ(back.initString, std::string(25, 'X'));
  EXPECT_EQ(back.accessCode, " 9,"); // leading blanks stay
  EXPECT_EQ(back.directoryFile, "ZAM.DIR");
  EXPECT_EQ(back.hotKey, 0x0839);
  EXPECT_EQ(back.showTime, -1);
}

TEST(ConfigRecordLayout, ShortInputIsCompletedFromTheGivenRecord) {
  auto defaults = config::newConfigRecord(true);
  // Only the first colour survives; a damaged file still gives readable colours.
  std::vector<std::uint8_t> shortBytes = {0x4F, 0x00, 0x01};
  auto r = config::decodeConfigRecord(shortBytes, defaults);
  EXPECT_EQ(r.generalColor, 0x4F);
  // The third byte is the low half of highlightColor; the high half comes from the defaults. With
  // 27 as default that is 1 | 0, so 1.
  EXPECT_EQ(r.highlightColor, 1 | (defaults.highlightColor & 0xFF00));
  EXPECT_EQ(r.headerColor, 48);
  EXPECT_EQ(r.logType, "Both");

  auto empty = config::decodeConfigRecord({}, defaults);
  // Comparing the encoded forms covers the whole stored record in one check.
  EXPECT_EQ(config::encodeConfigRecord(empty), config::encodeConfigRecord(defaults));
}

TEST(ConfigFile, MissingFileReadsAsNothing) {
  TempDir dir;
  EXPECT_FALSE(config::readConfigFile(config::configPath(dir.path.string() + "/")).has_value());
  // A directory under the right name also reads as nothing, not as an error the caller could tell
  // apart here.
  fs::create_directory(dir.path / "ZAM.CNF");
  EXPECT_FALSE(config::readConfigFile(dir.file("ZAM.CNF")).has_value());
}

TEST(ConfigFile, CheckedReadTellsAMissingFileFromOneThatCannotBeRead) {
  TempDir dir;
  std::string path = dir.file("ZAM.CNF");
  auto missing = config::readConfigFileChecked(path);
  EXPECT_FALSE(missing.record.has_value());
  EXPECT_TRUE(missing.missing);

  fs::create_directory(path);
  auto directory = config::readConfigFileChecked(path);
  EXPECT_FALSE(directory.record.has_value());
  EXPECT_FALSE(directory.missing);
  EXPECT_EQ(directory.reason, "Is a directory");
  fs::remove(path);

  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); // nobody writes: a blocking open would hang
  auto fifo = config::readConfigFileChecked(path);
  EXPECT_FALSE(fifo.record.has_value());
  EXPECT_FALSE(fifo.missing);
  EXPECT_EQ(fifo.reason, "Not a regular file");
  // The unchecked read has to return on the FIFO as well, without waiting for a writer.
  EXPECT_FALSE(config::readConfigFile(path).has_value());
  fs::remove(path);

  ASSERT_TRUE(config::writeConfigFile(path, config::newConfigRecord(false)));
  auto good = config::readConfigFileChecked(path);
  ASSERT_TRUE(good.record.has_value());
  EXPECT_EQ(good.record->generalColor, 7);
  EXPECT_TRUE(good.reason.empty());
}

TEST(ConfigFile, FoundWithoutRegardToCase) {
  TempDir dir;
  auto r = config::newConfigRecord(true);
  // A new record has no port chosen, so reading 2 back proves that the lower-case file was the one
  // found.
  r.comPort = 2;
  ASSERT_TRUE(config::writeConfigFile(dir.file("zam.cnf"), r));
  auto back = config::readConfigFile(dir.file("ZAM.CNF"));
  ASSERT_TRUE(back.has_value());
  EXPECT_EQ(back->comPort, 2);
}

TEST(ConfigFile, RewriteKeepsBytesAfterTheRecordAndThePermissions) {
  TempDir dir;
  std::string path = dir.file("ZAM.CNF");
  // 100 bytes are 11 more than the record, which leaves offsets 89 to 99 as the tail that must
  // survive.
  std::vector<std::uint8_t> old(100, 0xAB);
  writeBytes(path, old);
  fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

  auto r = config::newConfigRecord(true);
  ASSERT_TRUE(config::writeConfigFile(path, r));
  auto now = fileBytes(path);
  ASSERT_EQ(now.size(), 100u);
  auto encoded = config::encodeConfigRecord(r);
  EXPECT_TRUE(std::equal(encoded.begin(), encoded.end(), now.begin()));
  for (std::size_t i = 89; i < 100; ++i)
    EXPECT_EQ(now[i], 0xAB);
  EXPECT_EQ(fs::status(path).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
}

TEST(ConfigFile, NewFileIsExactly89Bytes) {
  TempDir dir;
  ASSERT_TRUE(config::writeConfigFile(dir.file("ZAM.CNF"), config::newConfigRecord(true)));
  EXPECT_EQ(fileBytes(dir.file("ZAM.CNF")).size(), 89u);
}

TEST(ConfigFile, ShortFileIsCompletedFromTheColourDefaults) {
  TempDir dir;
  writeBytes(dir.file("ZAM.CNF"), {0x07, 0x00, 0x0F, 0x00});
  auto r = config::readConfigFile(dir.file("ZAM.CNF"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->generalColor, 7);
  EXPECT_EQ(r->highlightColor, 15);
  EXPECT_EQ(r->editColor, 112);
  // 127 shows that the colour set did the completing, as the monochrome set has 112 here;
  // editColor is 112 in both.
  EXPECT_EQ(r->barColor, 127);
  EXPECT_EQ(r->dialCommand, "ATDT");
  EXPECT_EQ(r->toneFrequency, 200);
}
