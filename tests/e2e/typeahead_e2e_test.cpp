// Keys typed ahead, as ssh, tmux or a quick hand send them: several keys in
// one write act in order in every mode of zamn and in zamc, except the key
// that ends the title panel and what is typed while the dial command goes out.
#include "tests/e2e/modem_fixture.h"
#include "tests/pty_harness/configurator_install.h"

#include <memory>

using namespace e2e;

namespace {

const std::string DOWN = keys::xterm(keys::Key::Down);
const std::string UP = keys::xterm(keys::Key::Up);

const char *const NAMES[] = {"Adams", "Baker", "Clark", "Davis",
                             "Evans", "Frank", "Green", "Jones"};

// Adams 555-0101 ... Jones 555-0108, initials the name's first two letters.
std::string eightPeople() {
  std::string file;
  int n = 1;
  for (const char *name : NAMES)
    file += directoryRecord(std::string(name, 2), name, "555-010" + std::to_string(n++)) + "\r\n";
  return file;
}

std::string dialOf(int person) {
  return "ATDT9,555-010" + std::to_string(person) + "\r";
}

struct TypeAheadE2E : ::testing::Test {
  DialerInstall install;
  std::unique_ptr<ModemStandIn> modem;

  void SetUp() override {
    auto config = quietConfig();
    config.comPort = 1;
    config.accessCode = "9,";
    writeConfig(install, config);
    install.writeFile("ZAM.DIR", eightPeople());
    install.writeFile("ZZ.DIR", directoryRecord("OT", "Otto Other", "555-0199") + "\r\n");
    modem = std::make_unique<ModemStandIn>(install.path.string(), "COM1");
  }

  // The dialer at its title panel; a kitty-protocol terminal where Esc must
  // be told from Alt inside a burst.
  DialerSession start(bool kitty = false) {
    ProgramOptions options;
    options.path = install.exe();
    options.preload = shellScreen({"$ zamn"}, 1, 0);
    options.answers.kittyKeyboard = kitty;
    DialerSession s{startProgram(options), 25};
    EXPECT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
    return s;
  }

  bool modemEndsWith(DialerSession &s, const std::string &tail) {
    return ::modemEndsWith(s, *modem, tail);
  }

  // The call that is dialling now is hung up, and the dialer ends (a search
  // goes on after its call: Esc leaves it first).
  void hangUpAndQuit(DialerSession &s) {
    settle(s.program, Milliseconds(300)); // past the dial command's own discard
    sendKeys(s.program, " ");
    ASSERT_TRUE(modemEndsWith(s, "ATH0\r")) << modem->text();
    settle(s.program);
    if (s.text(15).find("View") == std::string::npos) {
      sendKeys(s.program, keys::escape);
      ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
      settle(s.program);
    }
    sendKeys(s.program, keys::xterm(keys::Key::F10));
    ASSERT_TRUE(waitForExit(s.program).has_value()) << s.dump();
  }
};

} // namespace

// "a" ends the title and does nothing else; "J" and Enter, typed right after
// it, jump to Jones and dial him.
TEST_F(TypeAheadE2E, TheKeyThatEndsTheTitleIsDroppedAndTheKeysAfterItAct) {
  auto s = start();
  sendKeys(s.program, "aJ\r");
  ASSERT_TRUE(modemEndsWith(s, dialOf(8))) << modem->text() << s.dump();
  EXPECT_TRUE(s.waitFor(20, "Dialing  9,555-0108")) << s.dump();
  hangUpAndQuit(s);
}

// Each burst goes in one write, from the browse window; the number dialled
// says whether every key acted, in order.
TEST_F(TypeAheadE2E, ABurstOfKeysActsInOrderInEveryMode) {
  struct Case {
    const char *mode;
    std::string burst;
    std::string dialled;
    bool kitty = false;
  };
  std::string sixDowns;
  for (int k = 0; k < 6; ++k)
    sixDowns += DOWN;
  const Case cases[] = {
      {"browse: six Downs and Enter", sixDowns + "\r", dialOf(7)},
      {"browse: a letter jump, Up, Enter", "J" + UP + "\r", dialOf(7)},
      {"help: F1, the key that closes it, Down, Enter",
       keys::xterm(keys::Key::F1) + "x" + DOWN + "\r", dialOf(2)},
      {"search: F3, initials, Enter finds, Enter dials", keys::xterm(keys::Key::F3) + "fr\r\r",
       dialOf(6)},
      {"picker: F2, a name, Enter opens it, Enter dials", keys::xterm(keys::Key::F2) + "zz\r\r",
       "ATDT9,555-0199\r"},
      {"picker: F2, Enter lists, Down, Enter opens, Enter dials",
       keys::xterm(keys::Key::F2) + "\r" + DOWN + "\r\r", "ATDT9,555-0199\r"},
      {"question: Esc, n answers it, Down, Enter",
       std::string(keys::kittyEscape) + "n" + DOWN + "\r", dialOf(2), true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.mode);
    modem = std::make_unique<ModemStandIn>(install.path.string(), "COM1");
    auto s = start(c.kitty);
    sendKeys(s.program, " ");
    ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
    settle(s.program);
    sendKeys(s.program, c.burst);
    ASSERT_TRUE(modemEndsWith(s, c.dialled)) << modem->text() << s.dump();
    hangUpAndQuit(s);
  }
}

TEST_F(TypeAheadE2E, ATypedAheadYesAnswersTheExitQuestion) {
  auto s = start(true);
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  sendKeys(s.program, std::string(keys::kittyEscape) + "y");
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_EQ(status->code, 0);
}

// Enter and Space together: the Space was typed before the number was out,
// so it does not hang up; a Space after that does.
TEST_F(TypeAheadE2E, ASpaceTypedWhileTheDialCommandGoesOutDoesNotHangUp) {
  auto s = start();
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  sendKeys(s.program, "\r ");
  ASSERT_TRUE(modemEndsWith(s, dialOf(1))) << modem->text();
  settle(s.program, Milliseconds(300));
  EXPECT_TRUE(s.waitFor(20, "Dialing  9,555-0101")) << s.dump();
  EXPECT_EQ(modem->text().find("ATH0"), std::string::npos) << modem->text();
  hangUpAndQuit(s);
}

// zamc: four Ups from General go round the ring to Com Port, Space sets it,
// Esc writes it; all in one write.
TEST(TypeAheadZamcE2E, ABurstMovesThroughTheFieldsBeforeItsSpaceActs) {
  ConfiguratorInstall install;
  ProgramOptions options;
  options.path = install.exe();
  options.preload = shellScreen({"$ zamc"}, 1, 0);
  PtyProgram program = startProgram(options);
  ASSERT_TRUE(waitForTextAnywhere(program, "Esc:Exit")) << screenDump(program);
  settle(program);
  sendKeys(program, UP + UP + UP + UP + " " + std::string(keys::escape));
  auto status = waitForExit(program);
  ASSERT_TRUE(status.has_value()) << screenDump(program);
  auto stored = config::readConfigFile(install.file("ZAM.CNF"));
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->comPort, 1);
  EXPECT_EQ(stored->dialCommand, "ATDT");
}
