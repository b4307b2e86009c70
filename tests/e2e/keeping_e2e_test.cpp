// End-to-end: a directory file that the load had to cut is never written by
// merely opening and leaving it, whichever way the dialer ends.
#include "tests/e2e/dialer_fixture.h"

#include <csignal>
#include <filesystem>

using namespace e2e;

namespace {

// A line of 90 characters (the load keeps 74) and text after a Ctrl-Z.
std::string cutOffFile() {
  std::string longLine = directoryRecord("LL", "Longline", "555-0100") + "0123456789ABCDEF";
  return longLine + "\r\n" + directoryRecord("AB", "Able", "555-0101") + "\r\n\x1A" +
         "after the end mark\r\n";
}

struct KeepingE2E : ::testing::Test {
  DialerInstall install;
  void SetUp() override {
    writeConfig(install, quietConfig());
    install.writeFile("ZAM.DIR", cutOffFile());
  }

  DialerSession browse() { return browseDialer(install); }

  void expectFilesAsBefore() {
    EXPECT_EQ(install.readFile("ZAM.DIR"), cutOffFile());
    EXPECT_FALSE(std::filesystem::exists(install.path / "ZAM.BAK"));
    EXPECT_FALSE(std::filesystem::exists(install.path / "ZAM.DIR.save"));
  }
};

} // namespace

TEST_F(KeepingE2E, ACutOffFileShowsItsFirst74CharactersAndStaysWholeWhenLeftAtOnce) {
  auto s = browse();
  EXPECT_EQ(s.textAt(20, 4, 74), directoryRecord("LL", "Longline", "555-0100")) << s.dump();
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
  expectFilesAsBefore();
}

TEST_F(KeepingE2E, WithoutChangesSigtermEndsByItAndWritesNothing) {
  auto s = browse();
  ::kill(childPid(s.program), SIGTERM);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, SIGTERM);
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
  expectFilesAsBefore();
}

TEST_F(KeepingE2E, WithoutChangesAHangUpWritesNothing) {
  auto s = browse();
  hangUp(s.program);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value()) << "the dialer waited on a terminal that went away";
  expectFilesAsBefore();
}
