/*
 * Checks how the program's arguments are understood, with tables of arguments and expected
 * results. parseCommandLine turns the words into one value holding the option flags and any
 * directory name. settleDirectoryName and directoryFolder then take that value separately, one for
 * the file name and one for its folder, each with a default for when the arguments give none.
 * Telephone links go another way: parseTelLink judges a single argument by itself and says whether
 * it is a link and whether its number can be used.
 */
#include "dialer/command_line.h"

#include <gtest/gtest.h>

using namespace dialer;

using Args = std::vector<std::string>;

TEST(CommandLine, OptionsAreWholeWordsInAnyCase) {
  struct Case {
    // Options may be joined in one word or stand after a name, and their case does not matter. An
    // unknown "/x" sets nothing.
    Args args;
    bool mono, clock, syntax;
  } cases[] = {
      {{}, false, false, false},
      {{"/b/t"}, true, true, false},
      {{"phone", "/B"}, true, false, false},
      {{"x", "/h"}, false, false, true},
      {{"/?"}, false, false, true},
      {{"/T/H"}, false, true, true},
      {{"bt"}, false, false, false},
      // A "/" inside anything else makes a path, never an option.
      {{"PHONE/t/H"}, false, false, false},
      {{"/home/u/FRIENDS.DIR"}, false, false, false},
      {{"/tmp/x.dir"}, false, false, false},
      {{"/b/"}, false, false, false},
      {{"/x"}, false, false, false},
  };
  for (const auto &c : cases) {
    auto line = parseCommandLine(c.args);
    // A vector has no stream output of its own, so the arguments are turned into text once for the
    // failure messages.
    std::string shown = ::testing::PrintToString(c.args);
    EXPECT_EQ(line.monoColors, c.mono) << shown;
    EXPECT_EQ(line.clockToggle, c.clock) << shown;
    EXPECT_EQ(line.showSyntax, c.syntax) << shown;
  }
}

// Each slash must be followed by exactly one known letter or "?", right to the end of the word. So
// "/b/t" is an option word, while "/bt", "/b/" and "/h/x" are not, and "/home" stays free to be a
// path.
TEST(CommandLine, OptionWords) {
  for (const char *word : {"/b", "/B", "/t", "/h", "/?", "/b/t", "/T/b/H/?"})
    EXPECT_TRUE(isOptionWord(word)) << word;
  for (const char *word : {"", "/", "b", "/bt", "/b/", "//b", "/home", "/h/x", "./b", "-h"})
    EXPECT_FALSE(isOptionWord(word)) << word;
}

TEST(CommandLine, HelpAndVersionAreTheirOwnWords) {
  EXPECT_TRUE(parseCommandLine({"--help"}).showUsage);
  EXPECT_TRUE(parseCommandLine({"phone", "-h"}).showUsage);
  EXPECT_TRUE(parseCommandLine({"--version"}).showVersion);
  // "/h" asks for the syntax text, which has its own flag, so neither of these two may be set.
  auto plain = parseCommandLine({"phone", "/h"});
  EXPECT_FALSE(plain.showUsage || plain.showVersion);
  EXPECT_EQ(parseCommandLine({"--help"}).nameGiven, false); // no --HELP.DIR
}

// Up to eight characters may stand before the dot and exactly three after it, and the result is in
// upper case. A name that breaks this becomes NEW.DIR instead of being shortened, so it cannot
// land on another file by chance.
TEST(CommandLine, DirectoryNameIsSettledToAnEightThreeName) {
  struct Case {
    Args args;
    const char *name;
  } cases[] = {
      {{}, "my.dir"},                         // none given: the configured name, unchecked
      {{"/b/t"}, "my.dir"},                   // options only
      {{"   "}, "my.dir"},                    // blank
      {{"phone"}, "PHONE.DIR"},               // extension added
      {{"phone ", "/b/t"}, "PHONE.DIR"},      // trailing blank trimmed
      {{"c:\\work\\phone.lst"}, "PHONE.LST"}, // a DOS path dropped
      {{"verylongname"}, "NEW.DIR"},          // dot at 13
      {{"a.dirx"}, "NEW.DIR"},                // extension of 4
      {{"a.d"}, "NEW.DIR"},                   // extension of 1
      {{"abcdefgh.txt"}, "ABCDEFGH.TXT"},     // dot at 9
      {{"abcdefghi.txt"}, "NEW.DIR"},         // dot at 10
      {{".."}, "NEW.DIR"},
      {{"..\\..\\secret"}, "NEW.DIR"},
      // A path's name keeps the same rule.
      {{"/home/u/friends.dir"}, "FRIENDS.DIR"},
      {{"./friends"}, "FRIENDS.DIR"},
      {{"../phones/averylongname.dir"}, "NEW.DIR"},
      {{"/tmp/"}, "NEW.DIR"}, // a folder alone
  };
  for (const auto &c : cases) {
    auto line = parseCommandLine(c.args);
    EXPECT_EQ(settleDirectoryName(line, "my.dir"), c.name) << ::testing::PrintToString(c.args);
  }
}

// Only a path with forward slashes chooses a folder, which keeps its case and its closing slash; a
// DOS path falls back to the data directory. The name is settled separately: "./FRIENDS.DIR" gives
// "./" here.
TEST(CommandLine, APathNamesItsFolderABareNameTheDataDirectory) {
  struct Case {
    Args args;
    const char *folder;
  } cases[] = {
      {{}, "/data/"},
      {{"phone"}, "/data/"},
      {{"c:\\work\\phone.lst"}, "/data/"},
      {{"/home/U/Phones/friends.dir"}, "/home/U/Phones/"}, // the folder keeps its case
      {{"./FRIENDS.DIR"}, "./"},
      {{"../x"}, "../"},
      {{"/tmp/x.dir", "/b"}, "/tmp/"},
      {{"/My Phones/x.dir"}, "/My Phones/"},
  };
  for (const auto &c : cases) {
    auto line = parseCommandLine(c.args);
    EXPECT_EQ(directoryFolder(line, "/data/"), c.folder) << ::testing::PrintToString(c.args);
  }
}

TEST(CommandLine, SyntaxTextLines) {
  auto lines = syntaxText();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[1], "ZAMn  vr.1.14");
  EXPECT_EQ(lines[3], "  Syntax : ZAMN filename /option/option ...");
  EXPECT_EQ(lines[5], "  /b  force display to black & white");
  EXPECT_EQ(lines[6], "  /t  toggle system time display");
  // The joined text is empty only if all four lines are, so one check covers them.
  EXPECT_EQ(lines[0] + lines[2] + lines[4] + lines[7], "");
}

// Parameters are cut at a literal ";" before the escapes are decoded. So "7042;phone-context=..."
// gives 7042, while "555-0147%3BATZ" still has its ";" after decoding and is refused as a whole.
// In "*31%23555" the %23 becomes "#", which gives "*31#555".
TEST(TelLink, TheNumberOfATelOrCalltoLinkWithItsParametersDroppedAndEscapesDecoded) {
  struct Case {
    const char *argument;
    // The two are separate so that "phone", which is no link, can still be read as a directory
    // name, while "tel:" is known to be a link with nothing to dial.
    bool given, valid;
    // Empty whenever the link is not valid, so no part of a refused number is passed on.
    const char *number;
  } cases[] = {
      {"tel:+1-212-555-0147", true, true, "+1-212-555-0147"},
      {"TEL:555.0147", true, true, "555.0147"},
      {"tel:(030)%20123", true, true, "(030) 123"}, // a blank separates, as browsers encode it
      {"tel:+1%20212%20555%200147", true, true, "+1 212 555 0147"},
      {"tel:%20555%200147%20", true, true, "555 0147"},
      {"tel://5551234", true, true, "5551234"},
      {"tel:%20%20", true, false, ""},
      {"tel:555%09123", true, false, ""}, // a tab is no separator
      {"tel:%2B49(30)123", true, true, "+49(30)123"},
      {"tel:7042;phone-context=example.com", true, true, "7042"},
      {"tel:+1-201-555-0123;ext=1234;isub=5", true, true, "+1-201-555-0123"},
      {"tel:*31%23555", true, true, "*31#555"},
      {"callto:+4930123", true, true, "+4930123"},
      {"callto://555-0147", true, true, "555-0147"},
      {"tel:", true, false, ""},
      {"tel:;ext=1", true, false, ""},
      {"tel:--", true, false, ""},
      {"tel:555-0147%3BATZ", true, false, ""}, // a decoded ";" is a modem modifier
      {"tel:555W123", true, false, ""},
      {"tel:12+3", true, false, ""}, // "+" only in front
      {"tel:$(touch${IFS}x)", true, false, ""},
      {"tel:555%2", true, false, ""},
      {"tel:555%zz", true, false, ""},
      {"callto:someone", true, false, ""},
      {"phone", false, false, ""},
      {"telephone.dir", false, false, ""},
      {"/b", false, false, ""},
  };
  for (const auto &c : cases) {
    TelLink link = parseTelLink(c.argument);
    EXPECT_EQ(link.given, c.given) << c.argument;
    EXPECT_EQ(link.valid, c.valid) << c.argument;
    EXPECT_EQ(link.number, c.number) << c.argument;
  }
}
