// A .DIR named without a path is the data directory's, in zam-convert as in
// zamn; the last line on standard error says where the records went.
#include "converter/directory_place.h"
#include "tests/converter/converter_fixture.h"

#include <filesystem>

namespace {

// A slash anywhere makes a name placed, and so does "-" on its own. Spaces, lower case and a
// leading hyphen do not, so "-x.dir" is still bare.
TEST(DirectoryPlace, OnlyANameWithoutAPathIsBare) {
  for (const char *bare : {"PHONE.DIR", "phone.dir", "My Phone.dir", "-x.dir"})
    EXPECT_TRUE(converter::isBareName(bare)) << bare;
  for (const char *placed : {"-", "./PHONE.DIR", "/tmp/PHONE.DIR", "out/PHONE.DIR"})
    EXPECT_FALSE(converter::isBareName(placed)) << placed;
}

// The short form is only for a file directly in the data directory: ".DIR" in either case is
// dropped there, while another extension such as ".LST" stays. Elsewhere the path is given whole,
// and a relative "PHONE.DIR" gains "./" because the bare name would mean the data directory. Paths
// with blanks or apostrophes are quoted for the shell.
TEST(DirectoryPlace, TheCommandThatOpensTheFile) {
  struct Case {
    const char *path;
    const char *command;
  } cases[] = {
      {"/home/u/.local/share/zam/PHONE.DIR", "zamn PHONE"},
      {"/home/u/.local/share/zam/phone.dir", "zamn phone"},
      {"/home/u/.local/share/zam/PHONE.LST", "zamn PHONE.LST"},
      {"/home/u/work/PHONE.DIR", "zamn /home/u/work/PHONE.DIR"},
      {"PHONE.DIR", "zamn ./PHONE.DIR"},
      {"../PHONE.DIR", "zamn ../PHONE.DIR"},
      {"/home/u/My Phones/PHONE.DIR", "zamn '/home/u/My Phones/PHONE.DIR'"},
      {"/home/u/it's/PHONE.DIR", "zamn '/home/u/it'\\''s/PHONE.DIR'"},
      {"/home/u/.local/share/zam/PHONEBOOK.DIR", ""}, // no 8.3 name: zamn cannot open it
      {"/home/u/.local/share/zam/sub/PHONE.DIR", "zamn /home/u/.local/share/zam/sub/PHONE.DIR"},
  };
  for (const Case &c : cases)
    EXPECT_EQ(converter::openCommand(c.path, "/home/u/.local/share/zam/"), c.command) << c.path;
}

TEST(DirectoryPlace, ABareNameIsWrittenAndReadInTheDataDirectory) {
  test_support::TempDir work("zamwork");
  test_support::TempDir home("zamhome");
  auto in = runProgram(work, "'" + fixturePath("apple.vcf") + "' PHONE.DIR", home.path.string());
  EXPECT_EQ(in.status, 0) << in.errors;
  EXPECT_FALSE(std::filesystem::exists(work.file("PHONE.DIR")));
  EXPECT_EQ(directoryLines(home.readFile("PHONE.DIR")).size(), 4u);
  EXPECT_EQ(in.errors, "zam-convert: wrote 4 records to " + home.file("PHONE.DIR") +
                           "; open it with: zamn PHONE\n");

  // This run depends on the one before: "phone.dir" has to find the PHONE.DIR just written there,
  // whatever its case. The CSV name is bare too, yet it lands in the working directory.
  auto out = runProgram(work, "phone.dir out.csv", home.path.string());
  EXPECT_EQ(out.status, 0) << out.errors;
  EXPECT_TRUE(work.readFile("out.csv").starts_with("Initials,Name,Remark,Number\r\n"));
  EXPECT_EQ(out.errors, "");
}

TEST(DirectoryPlace, APathIsWrittenWhereItSays) {
  test_support::TempDir work("zamwork");
  test_support::TempDir home("zamhome");
  // The same input and name as above except for "./", which alone moves the output to the working
  // directory.
  auto run = runProgram(work, "'" + fixturePath("apple.vcf") + "' ./PHONE.DIR", home.path.string());
  EXPECT_EQ(run.status, 0) << run.errors;
  EXPECT_EQ(directoryLines(work.readFile("PHONE.DIR")).size(), 4u);
  EXPECT_FALSE(std::filesystem::exists(home.file("PHONE.DIR")));
  EXPECT_EQ(run.errors, "zam-convert: wrote 4 records to ./PHONE.DIR; open it with: zamn "
                        "./PHONE.DIR\n");
}

TEST(DirectoryPlace, AnUnusableDataDirectoryWritesNothing) {
  test_support::TempDir work("zamwork");
  // The data directory named here does not exist. The run must stop with 2 and not fall back to
  // the working directory.
  auto run = runProgram(work, "'" + fixturePath("apple.vcf") + "' PHONE.DIR", work.file("missing"));
  EXPECT_EQ(run.status, 2);
  EXPECT_TRUE(run.errors.starts_with("zam-convert: ZAM_HOME " + work.file("missing")))
      << run.errors;
  EXPECT_FALSE(std::filesystem::exists(work.file("PHONE.DIR")));
}

} // namespace
