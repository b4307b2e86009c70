// zamc in a pty: its screen, each kind of field, the record it writes, zamn using it.
#include "config_record/config_record.h"
#include "tests/e2e/dialer_fixture.h"
#include "tests/pty_harness/configurator_install.h"
#include "tests/pty_harness/harness.h"
#include "tests/modem/zam_modem_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using namespace e2e;

namespace {

const std::string KEY_LINE =
    "         \u2191\u2193:Move   Space:Toggle   F1:Color Select   F2:HotKey   Esc:Exit";

std::string bytesOf(const config::ConfigRecord &r) {
  auto bytes = config::encodeConfigRecord(r);
  return std::string(bytes.begin(), bytes.end());
}

struct ConfiguratorSession {
  PtyProgram program;
  int rows;
  // Terminal line (0-based) of screen row 14..25.
  int line(int screenRow) const { return rows - 12 + (screenRow - 14); }
  std::string text(int screenRow) const { return rowText(program, line(screenRow)); }
  std::string textAt(int screenRow, int col, int count) const {
    return e2e::textAt(program, line(screenRow), col - 1, count);
  }
  ScreenCell cell(int screenRow, int col) const {
    return cellAt(program, line(screenRow), col - 1);
  }
  bool waitFor(int screenRow, std::string_view t) {
    return waitForText(program, line(screenRow), t);
  }
  std::string dump() const { return screenDump(program); }
  // One key, then time for the program to take it.
  void press(std::string_view bytes) {
    sendKeys(program, bytes);
    settle(program);
  }
};

// Esc: the settings are written and the program ends.
std::optional<ExitStatus> escape(ConfiguratorSession &s) {
  sendKeys(s.program, keys::escape);
  return waitForExit(s.program);
}

const std::string DOWN = keys::xterm(keys::Key::Down);
const std::string UP = keys::xterm(keys::Key::Up);

struct ConfiguratorE2E : ::testing::Test {
  ConfiguratorInstall install;

  ConfiguratorSession start(int rows = 25, int cols = 80,
                            const std::vector<std::string> &shellLines = {"$ zamc"}) {
    ProgramOptions options;
    options.path = install.exe();
    options.rows = rows;
    options.cols = cols;
    options.preload = shellScreen(shellLines, static_cast<int>(shellLines.size()), 0);
    ConfiguratorSession s{startProgram(options), rows};
    return s;
  }
  ConfiguratorSession started() {
    auto s = start();
    EXPECT_TRUE(s.waitFor(25, "Esc:Exit")) << s.dump();
    settle(s.program);
    return s;
  }
};

} // namespace

TEST_F(ConfiguratorE2E, WithoutAFileItShowsTheDefaultsAndEscCreatesThe89Bytes) {
  auto s = start(25, 80, {"$ ls", "notes.txt", "$ zamc"});
  ASSERT_TRUE(s.waitFor(25, KEY_LINE)) << s.dump();
  EXPECT_EQ(rowText(s.program, 0), "$ ls");
  EXPECT_EQ(rowText(s.program, 2), "$ zamc");
  EXPECT_EQ(s.text(14), "   ZAMc   \u2502 vr.1.14 \u2502");
  EXPECT_EQ(s.text(16), "\u2502  Color                 Options                    Modem" +
                            std::string(22, ' ') + "\u2502");
  EXPECT_EQ(s.textAt(17, 4, 20), "General    :  23   \u2502");
  EXPECT_EQ(s.textAt(17, 53, 20), "Com Port   :  Com?  ");
  EXPECT_EQ(s.textAt(20, 26, 24), "Tone Freq.   :  200  Hz ");
  EXPECT_EQ(s.textAt(23, 53, 25), "HotKey : Mask 08  Scan 39");
  EXPECT_EQ(s.cell(14, 1).bg, ansi(3));   // header colour 48
  EXPECT_EQ(s.cell(14, 4).fg, 15);        // the program name in bright white
  EXPECT_EQ(s.cell(16, 4).fg, ansi(11));  // headings in the highlight colour 27
  EXPECT_EQ(s.cell(25, 10).fg, ansi(14)); // key names in the keys colour 30
  EXPECT_EQ(s.cell(25, 20).fg, ansi(7));  // Space only in a toggle field
  EXPECT_EQ(s.cell(19, 18).bg, ansi(7));  // Edit's number in its colour 112
  const CursorState c = cursor(s.program);
  EXPECT_TRUE(c.visible);
  EXPECT_EQ(c.row, s.line(17));
  EXPECT_EQ(c.col, 17);

  auto status = escape(s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  EXPECT_EQ(install.readFile("ZAM.CNF"), bytesOf(config::newConfigRecord(true)));
  EXPECT_EQ(rowText(s.program, 2), "$ zamc");
  EXPECT_EQ(s.text(17), "");
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
}

TEST_F(ConfiguratorE2E, OneFieldOfEachKindChangedIsWrittenByteForByteKeepingTheTail) {
  config::ConfigRecord stored = config::newConfigRecord(true);
  stored.spare14 = 5;
  stored.caseSensitive = -1;
  stored.directoryFile = "HOME.DIR";
  const std::string tail = "-- kept --";
  install.writeFile("ZAM.CNF", bytesOf(stored) + tail);

  auto s = started();
  s.press("31"); // General
  s.press(DOWN); // Highlight
  for (int i = 0; i < 5; ++i)
    s.press(DOWN); // to Sys.Time
  s.press(" ");
  ASSERT_TRUE(s.waitFor(17, "Sys.Time     :  N")) << s.dump();
  EXPECT_EQ(s.cell(25, 20).fg, ansi(14)); // Space lit
  s.press(DOWN);
  s.press(DOWN); // Log Type
  s.press(" ");
  ASSERT_TRUE(s.waitFor(19, "Log Type     :  Loc.")) << s.dump();
  s.press(DOWN); // Tone Freq.
  s.press("3");
  s.press(DOWN); // Access Code
  s.press("9,");
  s.press(DOWN);
  s.press(DOWN); // Com Port
  s.press(" ");
  ASSERT_TRUE(s.waitFor(17, "Com1")) << s.dump();
  s.press(DOWN); // Baud Rate
  s.press(" ");
  s.press(DOWN); // Dial Type
  s.press(" ");
  ASSERT_TRUE(s.waitFor(19, "Pulse")) << s.dump();
  s.press(DOWN); // Initialize
  s.press(keys::alt("c"));
  s.press("atm1");
  s.press(keys::enter); // to General
  auto status = escape(s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);

  config::ConfigRecord expected = stored;
  expected.generalColor = 31;
  expected.showTime = 0;
  expected.logType = "Loc.";
  expected.toneFrequency = 300;
  expected.accessCode = "9,";
  expected.comPort = 1;
  expected.baudRate = "2400";
  expected.dialCommand = "ATDP";
  expected.initString = "ATM1";
  EXPECT_EQ(install.readFile("ZAM.CNF"), bytesOf(expected) + tail);
}

// Every cell of rows 14-25 as the terminal shows it: glyph and colours.
std::string panelCells(const ConfiguratorSession &s) {
  std::string out;
  for (int row = 14; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ScreenCell c = s.cell(row, col);
      out += c.text + char(c.fg) + char(c.bg) + char(c.bold) + char(c.reverse);
    }
  return out;
}

TEST_F(ConfiguratorE2E, TheColourChooserRecoloursThePreviewAndEnterTakesTheColour) {
  auto s = started();
  std::string before = panelCells(s);
  sendKeys(s.program, keys::xterm(keys::Key::F1));
  ASSERT_TRUE(s.waitFor(25, "Enter:Accept")) << s.dump();
  EXPECT_EQ(s.textAt(16, 44, 35), " ZAMr \u2502 Dir:c:\\zam       \u2502\u00B7l\u2502 View ")
      << s.dump();
  EXPECT_EQ(s.textAt(23, 57, 9), "Edit Text");
  std::string gridRow;
  for (int f = 0; f < 16; ++f)
    gridRow += "\u25A0";
  for (int row = 16; row <= 23; ++row)
    EXPECT_EQ(s.textAt(row, 26, 16), gridRow) << row;
  ScreenCell bodyBefore = s.cell(18, 50);
  // Right: the window body takes the next foreground colour; Esc keeps 23.
  s.press(keys::xterm(keys::Key::Right));
  EXPECT_TRUE(waitUntil(s.program, [&](const PtyProgram &) {
    return s.cell(18, 50).fg != bodyBefore.fg;
  })) << s.dump();
  sendKeys(s.program, keys::escape);
  ASSERT_TRUE(s.waitFor(25, "F1:Color Select")) << s.dump();
  settle(s.program);
  EXPECT_EQ(panelCells(s), before) << "Esc leaves the screen as before F1\n" << s.dump();

  // Again, and Enter takes the colour: General becomes 24.
  s.press(keys::xterm(keys::Key::F1));
  ASSERT_TRUE(s.waitFor(25, "Enter:Accept")) << s.dump();
  s.press(keys::xterm(keys::Key::Right));
  s.press("\r");
  ASSERT_TRUE(s.waitFor(17, "24")) << s.dump();
  auto status = escape(s);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
  auto written = config::readConfigFile(install.file("ZAM.CNF"));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->generalColor, 24);
}

// A terminal without the kitty protocol: the chord's make codes stand in for
// the raw key presses (Ctrl and Alt held, then F10).
TEST_F(ConfiguratorE2E, F2CapturesTheHotKeyFromAChordAndEscWritesIt) {
  auto s = started();
  EXPECT_EQ(s.textAt(23, 67, 2), "08");
  EXPECT_EQ(s.textAt(23, 76, 2), "39");
  s.press(DOWN);
  s.press(keys::xterm(keys::Key::F2));
  s.press("\x1b[21;7~"); // Ctrl+Alt+F10 as xterm sends it
  ASSERT_TRUE(s.waitFor(23, "0C")) << s.dump();
  EXPECT_EQ(s.textAt(23, 67, 2), "0C");
  EXPECT_EQ(s.textAt(23, 76, 2), "44") << s.dump();
  auto status = escape(s);
  ASSERT_TRUE(status.has_value());
  auto written = config::readConfigFile(install.file("ZAM.CNF"));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->hotKey, 0x0C44);
}

// Keys that come in while the capture beeps at a refused one are typed for
// it: the chord behind the refused key is taken, and Esc then ends zamc.
// (Left queued they waited unseen behind the capture, which kept waiting for
// modifiers, so no number of Esc presses got out.)
TEST_F(ConfiguratorE2E, AChordTypedOnBehindARefusedKeyIsCapturedAndEscThenEnds) {
  auto s = started();
  s.press(keys::xterm(keys::Key::F2));
  s.press("a\x1b[21;7~"); // a refused key, then Ctrl+Alt+F10, in one burst
  ASSERT_TRUE(s.waitFor(23, "0C")) << s.dump();
  EXPECT_EQ(s.textAt(23, 76, 2), "44") << s.dump();
  for (int i = 0; i < 4; ++i)
    s.press(keys::escape);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value()) << "still running after four Esc presses\n" << s.dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  auto written = config::readConfigFile(install.file("ZAM.CNF"));
  ASSERT_TRUE(written.has_value());
  EXPECT_EQ(written->hotKey, 0x0C44);
}

TEST_F(ConfiguratorE2E, AnInitializeTextWithoutATGetsThePrefixAndTheInputStays) {
  auto s = started();
  s.press(UP);
  s.press(keys::alt("c"));
  s.press("&f");
  s.press(keys::enter);
  ASSERT_TRUE(s.waitFor(21, "AT &F")) << s.dump();
  EXPECT_GE(bellCount(s.program), 1);
  s.press("X"); // still in Initialize: overwrites the A
  ASSERT_TRUE(s.waitFor(21, "XT &F")) << s.dump();
  s.press(keys::alt("r"));
  auto status = escape(s);
  ASSERT_TRUE(status.has_value());
  auto r = config::readConfigFile(install.file("ZAM.CNF"));
  ASSERT_TRUE(r.has_value());
  EXPECT_EQ(r->initString, "AT &F");
}

TEST_F(ConfiguratorE2E, AConfigurationThatCannotBeWrittenEndsWithOneLineAndStatusOne) {
  // Read at start as missing; a directory of that name then stands in the way.
  auto s = started();
  std::filesystem::create_directory(install.file("ZAM.CNF"));
  s.press("5");
  auto status = escape(s);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 1);
  EXPECT_TRUE(waitForTextAnywhere(s.program, "zamc: cannot write ZAM.CNF: ")) << s.dump();
  EXPECT_TRUE(std::filesystem::is_directory(install.file("ZAM.CNF")));
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
}

TEST_F(ConfiguratorE2E, AConfigurationThatCannotBeReadIsRefusedBeforeTheTerminalIsTouched) {
  std::filesystem::create_directory(install.file("ZAM.CNF"));
  auto s = start();
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 1);
  EXPECT_TRUE(waitForTextAnywhere(s.program, "zamc: cannot read ")) << s.dump();
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
  EXPECT_EQ(s.text(25).find("Esc:Exit"), std::string::npos) << "no panel was drawn";
}

TEST_F(ConfiguratorE2E, AHangUpEndsWithoutWritingAndWithTheHangUpStatus) {
  const std::string old = bytesOf(config::newConfigRecord(false));
  install.writeFile("ZAM.CNF", old);
  auto s = started();
  s.press("9");
  hangUp(s.program);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  if (status->exited)
    EXPECT_EQ(status->code, 128 + SIGHUP);
  else
    EXPECT_EQ(status->signal, SIGHUP);
  EXPECT_EQ(install.readFile("ZAM.CNF"), old);
}

TEST_F(ConfiguratorE2E, SigtermRestoresTheTerminalAndWritesNothing) {
  auto s = started();
  s.press("9");
  ::kill(childPid(s.program), SIGTERM);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, SIGTERM);
  EXPECT_FALSE(std::filesystem::exists(install.file("ZAM.CNF")));
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
}

TEST_F(ConfiguratorE2E, ATerminalTooSmallIsRefusedWithOneLineAndLeftAsItWas) {
  auto s = start(11, 80);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 1);
  EXPECT_TRUE(waitForTextAnywhere(s.program, "zamc: ")) << s.dump();
  EXPECT_FALSE(std::filesystem::exists(install.file("ZAM.CNF")));
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
}

// zamc writes the settings, zamn started next shows and uses them.
struct RoundTrip : ::testing::Test {
  ConfiguratorInstall install{{ZAMN_PATH}};
};

TEST_F(RoundTrip, TheDialerShowsTheNewColoursAndSendsTheNewInitString) {
  auto stored = config::newConfigRecord(true);
  stored.showTime = 0; // no clock, so the screen stays still
  install.writeFile("ZAM.CNF", bytesOf(stored));
  install.writeFile("ZAM.DIR", directoryRecord("JD", "John Doe", "555-0147") + "\r\n");
  {
    ProgramOptions options;
    options.path = install.exe();
    options.preload = shellScreen({"$ zamc"}, 1, 0);
    ConfiguratorSession s{startProgram(options), 25};
    ASSERT_TRUE(s.waitFor(25, "Esc:Exit")) << s.dump();
    settle(s.program);
    s.press(keys::alt("c"));
    s.press("31"); // General: cyan on blue
    s.press(DOWN);
    s.press(DOWN);
    s.press(DOWN);
    s.press("64"); // Header: black on red
    s.press(UP);   // Edit
    s.press(UP);   // Highlight
    s.press(UP);   // General
    s.press(UP);   // Initialize
    s.press(keys::alt("c"));
    s.press("ATM1L2");
    s.press(UP); // Dial Type
    s.press(UP); // Baud Rate
    s.press(UP); // Com Port
    s.press(" ");
    ASSERT_TRUE(s.waitFor(17, "Com1")) << s.dump();
    auto status = escape(s);
    ASSERT_TRUE(status.has_value());
    ASSERT_EQ(status->code, 0);
  }

  ModemStandIn modem(install.path.string());
  ProgramOptions options;
  options.path = install.file("zamn");
  options.preload = shellScreen({"$ zamn"}, 1, 0);
  DialerSession d{startProgram(options), 25};
  ASSERT_TRUE(d.waitFor(25, "Press Any Key ...")) << d.dump();
  EXPECT_EQ(d.cell(15, 1).bg, ansi(4)); // header 64
  EXPECT_EQ(d.cell(15, 1).fg, ansi(0));
  EXPECT_EQ(d.cell(16, 1).bg, ansi(1)); // general 31 on the frame
  EXPECT_EQ(d.cell(16, 1).fg, ansi(15));
  sendKeys(d.program, " ");
  ASSERT_TRUE(d.waitFor(15, "View")) << d.dump();
  const std::string init = "ATZ\rATE0S0=0S11=65Q1\rATM1L2\r";
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (!modem.waitForTail(init, Milliseconds(0)) && std::chrono::steady_clock::now() < until)
    pump(d.program, Milliseconds(10));
  EXPECT_EQ(modem.text(), init);
  settle(d.program);
  sendKeys(d.program, keys::enter);
  ASSERT_TRUE(d.waitFor(20, "Dialing  555-0147")) << d.dump();
  until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  while (!modem.waitForTail("ATDT555-0147\r", Milliseconds(0)) &&
         std::chrono::steady_clock::now() < until)
    pump(d.program, Milliseconds(10));
  EXPECT_EQ(modem.text(), init + "ATDT555-0147\r");
  settle(d.program);
  sendKeys(d.program, " ");
  ASSERT_TRUE(d.waitFor(15, "View")) << d.dump();
  settle(d.program, Milliseconds(300));
  sendKeys(d.program, keys::xterm(keys::Key::F10));
  EXPECT_TRUE(waitForExit(d.program).has_value());
}

