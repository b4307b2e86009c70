// Where the programs keep their files: each branch of the choice, on real
// temporary directories.
#include "platform/files/data_dir.h"

#include "tests/support/temp_dir.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::DataDirectoryInputs;
using platform::resolveDataDirectory;

// The tests tell three states of ZAM.CNF apart by content: these bytes mean the default was copied
// in, "changed by zamc" means the user's file was kept, and an empty read means there is no such
// file.
constexpr const char *DEFAULT_BYTES = "the installed default";

// Callers rely on how `{}` converts: for the three optionals it means the variable is unset, for
// `executableDir` an empty string. A variable set to "" is a different input, with table cases of
// its own.
DataDirectoryInputs inputs(std::optional<std::string> zamHome,
                           std::optional<std::string> xdgDataHome,
                           std::optional<std::string> home, std::string executableDir) {
  DataDirectoryInputs in;
  in.zamHome = std::move(zamHome);
  in.xdgDataHome = std::move(xdgDataHome);
  in.home = std::move(home);
  in.executableDir = std::move(executableDir);
  return in;
}

// A temporary tree: a portable folder (portable/), an installed prefix
// (prefix/bin/ with prefix/share/zam/ZAM.CNF), a bin/ without it (bare/bin/),
// a home (home/), a directory of one's own (own/), a file (file).
struct Tree : test_support::TempDir {
  // Only prefix/ gets a share/zam/ZAM.CNF beside its bin/. That file is what separates the
  // installed program from bare/bin/, which has the same shape without it.
  Tree() {
    fs::create_directories(path / "portable");
    fs::create_directories(path / "prefix/bin");
    fs::create_directories(path / "prefix/share/zam");
    writeFile("prefix/share/zam/ZAM.CNF", DEFAULT_BYTES);
    fs::create_directories(path / "home");
    fs::create_directories(path / "own");
    fs::create_directories(path / "bare/bin");
    writeFile("file", "not a directory");
  }
  // Plain concatenation: `dir()` ends in a slash, and a trailing slash in `relative` survives,
  // which the exact comparison of result paths needs. An empty string stays empty instead of
  // becoming the tree itself.
  std::string at(const std::string &relative) const { return relative.empty() ? "" : dir() + relative; }
  // Keeps the states of an environment variable distinct: unset stays unset, "" stays "", an
  // absolute path passes unchanged, and anything else is placed in the tree, so "own" becomes the
  // tree's own/ directory.
  std::optional<std::string> var(const std::optional<std::string> &relative) const {
    if (!relative)
      return std::nullopt;
    return relative->empty() || relative->front() == '/' ? *relative : at(*relative);
  }
};

// Paths are relative because the table is built before any tree exists; the loop makes them
// absolute for each case.
struct Case {
  const char *name;
  std::optional<std::string> zamHome, xdgDataHome, home; // relative to the tree
  std::string executableDir;                              // relative to the tree
  // Compared as an exact string, so the trailing slash is part of what is expected: "own" and
  // "own/" as ZAM_HOME must both give "own/".
  std::string expectedPath;                               // relative; "" for an error
  // A "$/" stands for the tree's directory, whose name is known only at run time. Read only when
  // `expectedPath` is empty.
  std::string errorMentions;                              // path part the error names
};

TEST(DataDirectory, isChosenInOrderZamHomeThenInstalledThenTheProgramsOwnDirectory) {
  const Case cases[] = {
      {"ZAM_HOME wins over an installed program", "own", "xdg", "home", "prefix/bin/", "own/", ""},
      {"ZAM_HOME wins over the build tree", "own/", std::nullopt, "home", "portable/", "own/", ""},
      {"a portable folder keeps its files beside the program", std::nullopt, std::nullopt, "home",
       "portable/", "portable/", ""},
      {"a bin/ without the installed default counts as a portable folder", std::nullopt,
       std::nullopt, "home", "bare/bin/", "bare/bin/", ""},
      {"an installed program uses HOME's .local/share/zam", std::nullopt, std::nullopt, "home",
       "prefix/bin/", "home/.local/share/zam/", ""},
      {"XDG_DATA_HOME takes the place of HOME's .local/share", std::nullopt, "xdg/data", "home",
       "prefix/bin/", "xdg/data/zam/", ""},
      {"an empty ZAM_HOME counts as unset", "", std::nullopt, "home", "portable/", "portable/", ""},
      {"an empty XDG_DATA_HOME counts as unset", std::nullopt, "", "home", "prefix/bin/",
       "home/.local/share/zam/", ""},
      {"a relative XDG_DATA_HOME is ignored", std::nullopt, "relative/data", "home", "prefix/bin/",
       "home/.local/share/zam/", ""},
      {"a missing ZAM_HOME is an error", "missing", std::nullopt, "home", "portable/", "",
       "ZAM_HOME $/missing: No such file or directory"},
      {"a ZAM_HOME that is a file is an error", "file", std::nullopt, "home", "portable/", "",
       "ZAM_HOME $/file: Not a directory"},
      {"no HOME and no XDG_DATA_HOME is an error for an installed program", std::nullopt,
       std::nullopt, std::nullopt, "prefix/bin/", "", "HOME is not set"},
      {"an empty HOME counts as unset", std::nullopt, std::nullopt, "", "prefix/bin/", "",
       "HOME is not set"},
      {"no HOME does not matter to a portable folder", std::nullopt, std::nullopt, std::nullopt,
       "portable/", "portable/", ""},
      {"a data directory under a file cannot be created", std::nullopt, "file/data", "home",
       "prefix/bin/", "", "cannot create the data directory $/file/data/zam: Not a directory"},
  };
  for (const Case &c : cases) {
    // A new tree for each case, since resolving may create directories and copy a file: a shared
    // tree would let one case find what an earlier one left behind.
    Tree t;
    // XDG_DATA_HOME does not go through `var`, which would make the relative value absolute and
    // lose the case that needs it. A new tree has neither xdg/ nor home/.local/, so those cases
    // start with the parents missing too.
    std::optional<std::string> xdg = c.xdgDataHome;
    // "relative/data" stays relative on purpose; the others are made absolute.
    if (xdg && !xdg->empty() && *xdg != "relative/data")
      xdg = t.at(*xdg);
    platform::DataDirectory d = resolveDataDirectory(
        inputs(t.var(c.zamHome), xdg, t.var(c.home), t.at(c.executableDir)));
    // An empty expected path selects the error branch, where the message is checked and the path
    // is not.
    if (c.expectedPath.empty()) {
      EXPECT_FALSE(d.ok) << c.name;
      std::string expected = c.errorMentions;
      // Two characters, "$/", give way to `dir()`, which brings its own slash. With a tree at
      // /tmp/t/, "ZAM_HOME $/missing: ..." becomes "ZAM_HOME /tmp/t/missing: ...". A text without
      // "$", such as "HOME is not set", is searched for as it stands.
      if (auto at = expected.find('$'); at != std::string::npos)
        expected.replace(at, 2, t.dir());
      EXPECT_NE(d.error.find(expected), std::string::npos) << c.name << ": " << d.error;
      // The message has to fit on one line, whatever the cause.
      EXPECT_EQ(d.error.find('\n'), std::string::npos) << c.name;
    } else {
      EXPECT_TRUE(d.ok) << c.name << ": " << d.error;
      EXPECT_EQ(d.path, t.at(c.expectedPath)) << c.name;
    }
  }
}

// Resolves the same inputs three times on one tree: the first call creates the directory, the
// second must leave an edited file alone, the third must accept the file under a lower-case name.
// Each step builds on the files the one before left.
TEST(DataDirectory, ofAnInstalledProgramIsCreatedWithTheDefaultCopiedInAndKeptAfterwards) {
  Tree t;
  const DataDirectoryInputs in = inputs({}, {}, t.at("home"), t.at("prefix/bin/"));
  platform::DataDirectory first = resolveDataDirectory(in);
  ASSERT_TRUE(first.ok) << first.error;
  EXPECT_EQ(t.readFile("home/.local/share/zam/ZAM.CNF"), DEFAULT_BYTES);
  struct stat st {};
  ASSERT_EQ(::stat(t.file("home/.local/share/zam").c_str(), &st), 0);
  // The mask keeps the set-id and sticky bits as well as the permissions, so an extra bit of
  // either kind fails the comparison too.
  EXPECT_EQ(st.st_mode & 07777, 0700u) << "a new data directory is private";
  ASSERT_EQ(::stat(t.file("home/.local/share/zam/ZAM.CNF").c_str(), &st), 0);
  EXPECT_NE(st.st_mode & S_IWUSR, 0u) << "the copy is the user's to change";

  // The user's own configuration is never replaced by the default.
  t.writeFile("home/.local/share/zam/ZAM.CNF", "changed by zamc");
  platform::DataDirectory again = resolveDataDirectory(in);
  ASSERT_TRUE(again.ok) << again.error;
  EXPECT_EQ(again.path, first.path);
  EXPECT_EQ(t.readFile("home/.local/share/zam/ZAM.CNF"), "changed by zamc");

  // One of another spelling counts as there, as every name lookup does.
  std::filesystem::rename(t.file("home/.local/share/zam/ZAM.CNF"),
                          t.file("home/.local/share/zam/zam.cnf"));
  ASSERT_TRUE(resolveDataDirectory(in).ok);
  // An empty read shows that no second ZAM.CNF was copied in beside zam.cnf. This needs a file
  // system that tells upper from lower case.
  EXPECT_EQ(t.readFile("home/.local/share/zam/ZAM.CNF"), "");
  EXPECT_EQ(t.readFile("home/.local/share/zam/zam.cnf"), "changed by zamc");
}

// The copy depends on the configuration being absent, not on the directory having just been
// created. The other file in it must survive.
TEST(DataDirectory, thatExistsWithoutAConfigurationGetsTheDefault) {
  Tree t;
  std::filesystem::create_directories(t.path / "home/.local/share/zam");
  t.writeFile("home/.local/share/zam/PHONE.DIR", "kept");
  ASSERT_TRUE(resolveDataDirectory(inputs({}, {}, t.at("home"), t.at("prefix/bin/"))).ok);
  EXPECT_EQ(t.readFile("home/.local/share/zam/ZAM.CNF"), DEFAULT_BYTES);
  EXPECT_EQ(t.readFile("home/.local/share/zam/PHONE.DIR"), "kept");
}

TEST(DataDirectory, aNewZamHomeOfAnInstalledProgramGetsTheDefaultButNeverOverTheUsersOwn) {
  Tree t;
  // HOME is unset here, so ZAM_HOME alone has to be enough for an installed program. The second
  // call, with the same inputs, meets the edited file.
  ASSERT_TRUE(resolveDataDirectory(inputs(t.at("own"), {}, {}, t.at("prefix/bin/"))).ok);
  EXPECT_EQ(t.readFile("own/ZAM.CNF"), DEFAULT_BYTES);
  t.writeFile("own/ZAM.CNF", "changed by zamc");
  ASSERT_TRUE(resolveDataDirectory(inputs(t.at("own"), {}, {}, t.at("prefix/bin/"))).ok);
  EXPECT_EQ(t.readFile("own/ZAM.CNF"), "changed by zamc");

  // The build tree has no installed default: a ZAM_HOME stays as it is.
  ASSERT_TRUE(resolveDataDirectory(inputs(t.at("home"), {}, {}, t.at("portable/"))).ok);
  // The call above had to succeed although there was no default to copy, so a missing ZAM.CNF is
  // not an error in that setting.
  EXPECT_FALSE(fs::exists(t.path / "home/ZAM.CNF"));
}

// Root writes into any directory: as root, the check runs in a child that
// has become an ordinary user owning the tree.
void becomeAnOrdinaryUserOwning(const std::string &tree) {
  // Without root the permission bits already apply to this process, and giving files away would
  // fail.
  if (::geteuid() != 0)
    return;
  constexpr uid_t NOBODY = 65534;
  // The tree is handed over first, so that the owner bits, 0500 on the locked directories, are the
  // ones that apply to the new user. `lchown` changes a symbolic link itself and not its target.
  for (const auto &entry : fs::recursive_directory_iterator(tree))
    if (::lchown(entry.path().c_str(), NOBODY, NOBODY) != 0)
      std::_Exit(3);
  // The order matters: changing owners needs root, and the group has to go before the user,
  // because after `setuid` the process may no longer change its group. Status 3 keeps a failed
  // setup apart from the 0 and 1 of the check itself.
  if (::lchown(tree.c_str(), NOBODY, NOBODY) != 0 || ::setgid(NOBODY) != 0 ||
      ::setuid(NOBODY) != 0)
    std::_Exit(3);
}

TEST(DataDirectory, thatCannotBeWrittenIsAnErrorNamingIt) {
  // In this style the child starts the test program anew and runs this test up to the exit
  // statement, so the lines before it run in the child as well. The change of user stays in the
  // child.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Tree t;
  std::filesystem::create_directories(t.path / "locked");
  std::filesystem::create_directories(t.path / "home/.local/share/zam");
  ::chmod(t.file("locked").c_str(), 0500);
  ::chmod(t.file("home/.local/share/zam").c_str(), 0500);
  // An expectation failing inside the child would not be reported by the parent, so both results
  // are folded into one exit status: 0 when both errors name their directory, 1 otherwise. Both
  // messages go to stderr, where the parent looks for "not writable" and can show them on failure.
  EXPECT_EXIT(
      {
        becomeAnOrdinaryUserOwning(t.dir());
        platform::DataDirectory viaZamHome =
            resolveDataDirectory(inputs(t.at("locked"), {}, {}, {}));
        platform::DataDirectory installed =
            resolveDataDirectory(inputs({}, {}, t.at("home"), t.at("prefix/bin/")));
        bool named = !viaZamHome.ok &&
                     viaZamHome.error.find("ZAM_HOME " + t.dir() + "locked: not writable") !=
                         std::string::npos &&
                     !installed.ok &&
                     installed.error.find(t.dir() + "home/.local/share/zam: not writable") !=
                         std::string::npos;
        std::fprintf(stderr, "[%s] [%s]\n", viaZamHome.error.c_str(), installed.error.c_str());
        std::_Exit(named ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "not writable");
  ::chmod(t.file("locked").c_str(), 0700);
  ::chmod(t.file("home/.local/share/zam").c_str(), 0700);
}

// The working directory belongs to the whole process, so it is changed just around the call and
// put back before the result is asserted: a failed assertion returns at once and would leave later
// tests in a directory about to vanish.
TEST(DataDirectory, givenRelativeIsMadeAbsolute) {
  Tree t;
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(t.path.c_str()), 0);
  platform::DataDirectory d = resolveDataDirectory(inputs("own", {}, {}, {}));
  ASSERT_EQ(::chdir(cwd), 0);
  ASSERT_TRUE(d.ok) << d.error;
  // The current directory is reported with symbolic links resolved, which the temporary path may
  // not be, so the expected side is made canonical. The `/ ""` adds the trailing slash.
  EXPECT_EQ(fs::path(d.path), fs::canonical(t.path / "own") / "");
}

} // namespace
