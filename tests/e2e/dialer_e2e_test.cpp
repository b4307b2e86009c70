/*
 * Runs the dialer in a pseudo-terminal without a modem port and checks its screen, keys, options,
 * exit statuses and what it leaves behind on the terminal. The usual path is browse(), which
 * starts the program and dismisses the start-up panel, followed by keys and waits on a row. The
 * session counts panel rows from 15 to 25, with 25 on the terminal's bottom line, while rowText
 * counts terminal rows from 0 at the top. Syntax text and refusals that need no terminal go
 * through runPiped, which collects the output and the exit status.
 */
#include "tests/e2e/dialer_fixture.h"

#include <csignal>
#include <cstdio>
#include <sys/wait.h>

using namespace e2e;

namespace {

// Colour checks use columns of this line: 3 is the F of F1, 5 the colon after it and 71 the E of
// Esc.
const std::string KEY_LINE =
    "  F1:Hlp  F2:Dir  F3:Ini  F4:Txt  F5:Case  F6:Log  F7:Edt \u2219 Rtn:Dial  Esc:Exit";

// Record i has the code Ri and the number 555-010i. Two names begin with B, Baker at index 1 and
// Baxter at index 5, so a jump by letter has a wrong one to land on as well.
std::string tenRecords() {
  std::string file;
  const char *names[] = {"Adams",  "Baker", "Clark", "Davis", "Evans",
                         "Baxter", "Green", "Hall",  "Irwin", "Jones"};
  for (int i = 0; i < 10; ++i)
    file +=
        directoryRecord("R" + std::to_string(i), names[i], "555-010" + std::to_string(i)) + "\r\n";
  return file;
}

struct DialerE2E : ::testing::Test {
  DialerInstall install;
  // Runs before each test. Tests that need other settings overwrite the file, and some remove it.
  void SetUp() override { writeConfig(install, quietConfig()); }

  // Starts and dismisses the start-up panel.
  DialerSession browse(std::vector<std::string> args = {}, int rows = 25) {
    auto s = startDialer(install, std::move(args), rows);
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and this method has
    // to return the session.
    EXPECT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
    sendKeys(s.program, " ");
    EXPECT_TRUE(s.waitFor(25, "F1:Hlp")) << s.dump();
    EXPECT_TRUE(s.waitFor(15, "View")) << s.dump();
    return s;
  }

  // Sends one key, waits for the text in the given row and then lets the output settle, so that
  // the next key does not arrive in the middle of a redraw.
  void key(DialerSession &s, std::string_view bytes, int row, std::string_view expect) {
    sendKeys(s.program, bytes);
    EXPECT_TRUE(s.waitFor(row, expect)) << "expected " << expect << "\n" << s.dump();
    settle(s.program);
  }
};

} // namespace

TEST_F(DialerE2E, StartUpPanelSitsOnTheBottomLinesBelowTheShellText) {
  auto s = startDialer(install, {}, 25, 80, {"$ ls", "notes.txt", "$ zamn"}, 3);
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  // The three shell lines stand in terminal rows 0 to 2, above the panel, and must survive its
  // drawing.
  EXPECT_EQ(rowText(s.program, 0), "$ ls");
  EXPECT_EQ(rowText(s.program, 2), "$ zamn");
  EXPECT_EQ(s.text(15), "   ZAMn   \u2502 vr.1.14 \u2502");
  EXPECT_EQ(s.textAt(16, 1, 3), "\u250C\u2500\u2500");
  EXPECT_EQ(s.textAt(24, 80, 1), "\u2518");
  EXPECT_NE(s.text(18).find("ZAMn  vr.1.14"), std::string::npos) << s.dump();

  auto title = s.cell(15, 1);
  // A colour number is background times 16 plus foreground: 48 is 3 * 16 + 0, and 27 further down
  // is 1 * 16 + 11.
  EXPECT_EQ(title.bg, ansi(3)); // header colour 48: black on cyan
  EXPECT_EQ(title.fg, ansi(0));
  auto name = s.cell(15, 4);
  EXPECT_EQ(name.fg, 15); // the program name stands out, bright white on black
  EXPECT_EQ(name.bg, 0);
  auto press = s.cell(25, 60);
  EXPECT_EQ(press.fg, ansi(11)); // highlight colour 27: bright cyan on blue
  EXPECT_EQ(press.bg, ansi(1));
  EXPECT_FALSE(cursor(s.program).visible);
}

TEST_F(DialerE2E, BrowseScreenShowsTheSampleRecordWhenThereIsNoFile) {
  auto s = browse();
  EXPECT_EQ(s.textAt(15, 13, 5), "Dir :");
  // Builds the text the header should show: the path in lower case, cut to its last 34 characters
  // and padded to 34. A path of 40 characters loses its first 6.
  std::string path = install.file("zam.dir");
  for (char &c : path)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (path.size() > 34)
    path.erase(0, path.size() - 34);
  path.resize(34, ' ');
  EXPECT_EQ(s.textAt(15, 19, 34), path);
  // Two middle dots: the case and log switches are both off.
  EXPECT_EQ(s.textAt(15, 69, 2), "\u00B7\u00B7");
  EXPECT_EQ(s.textAt(15, 74, 4), "View");
  EXPECT_EQ(
      s.textAt(20, 2, 78),
      "\u00BB VX    Veltrix Corporation        Tech Support               1-555-555-0199 \u00AB");
  EXPECT_EQ(s.text(25), KEY_LINE);
  // 127 is 7 * 16 + 15: bright white on light grey.
  EXPECT_EQ(s.cell(20, 10).bg, ansi(7)); // bar colour 127
  EXPECT_EQ(s.cell(20, 10).fg, 15);
  EXPECT_EQ(s.cell(20, 2).fg, ansi(11)); // markers in the highlight colour
  EXPECT_EQ(s.cell(25, 3).fg, ansi(14)); // key names: yellow on blue
  EXPECT_EQ(s.cell(25, 5).fg, ansi(7));
  EXPECT_EQ(
      s.text(16), "\u250C" + [] {
        // The line character takes several bytes in UTF-8, so std::string(78, c) cannot repeat it.
        // With the two corners the row is 80 columns wide.
        std::string r;
        for (int i = 0; i < 78; ++i)
          r += "\u2500";
        return r;
      }() + "\u2510");
}

TEST_F(DialerE2E, MovementKeysMoveTheHighlightAndStopAtTheEnds) {
  install.writeFile("ZAM.DIR", tenRecords());
  auto s = browse();
  EXPECT_EQ(s.textAt(20, 10, 5), "Adams");
  key(s, keys::xterm(keys::Key::Down), 20, "Baker");
  // A page is seven records: from Baker at index 1 to Irwin at 8. The next one would pass the end
  // and stops on Jones at 9, and PageUp from there gives Clark at 2.
  key(s, keys::xterm(keys::Key::PageDown), 20, "Irwin");
  key(s, keys::xterm(keys::Key::PageDown), 20, "Jones");
  // The bar stays in row 20 and the records move past it, so below the last record the row is
  // blank.
  EXPECT_EQ(s.textAt(21, 3, 76), std::string(76, ' '));
  key(s, keys::xterm(keys::Key::Down), 20, "Jones");
  key(s, keys::xterm(keys::Key::Home), 20, "Adams");
  key(s, keys::xterm(keys::Key::Up), 20, "Adams");
  key(s, keys::xterm(keys::Key::End), 20, "Jones");
  key(s, keys::xterm(keys::Key::PageUp), 20, "Clark");
  key(s, "g", 20, "Green");
  key(s, "b", 20, "Baker"); // a letter always starts from the first record
  // No bell so far: stopping at either end is silent, unlike a letter that matches no name.
  EXPECT_EQ(bellCount(s.program), 0);
  sendKeys(s.program, "z"); // no such name: the bell
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return bellCount(p) == 1; }));
  EXPECT_EQ(s.textAt(20, 10, 5), "Baker");
}

// Every cell of the panel's rows as the terminal shows it: glyph and colours.
std::string panelCells(const DialerSession &s) {
  std::string out;
  for (int row = 15; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      ScreenCell c = s.cell(row, col);
      // Colours and flags are squeezed into single chars, which is enough because the result is
      // just compared with another snapshot and not read back.
      out += c.text + char(c.fg) + char(c.bg) + char(c.bold) + char(c.blink) + char(c.reverse);
    }
  return out;
}

TEST_F(DialerE2E, HelpPanelShowsTheKeysAndAnyKeyPutsTheRowsBackCellForCell) {
  install.writeFile("ZAM.DIR", tenRecords());
  auto s = browse();
  // Off the first record, so that a panel drawn afresh from the start could not pass for the
  // restored one.
  key(s, keys::xterm(keys::Key::Down), 20, "Baker");
  std::string before = panelCells(s);
  sendKeys(s.program, keys::xterm(keys::Key::F1));
  ASSERT_TRUE(s.waitFor(15, "Help")) << s.dump();
  EXPECT_EQ(
      s.textAt(17, 3, 76),
      "F1 : Display Help Screen     \u2502 aC  : Clear Edit Line      \u2502 Up   : Prev.Rc. ");
  EXPECT_EQ(
      s.textAt(20, 2, 78),
      " F4 : Search for Text         \u2502^Rtn : Dial Strip Acc.Code  \u2502 PgDn : Screen Dn ");
  EXPECT_EQ(
      s.textAt(23, 3, 76),
      "F7 : Edit Current Record     \u2502 F8  : Calls (the Call Log) \u2502 Tab  : Next Col.");
  // Column 71 of the bottom row is the E of Esc, which still has the key colour while the help is
  // shown; column 3, the F of F1, has lost it.
  EXPECT_EQ(s.cell(17, 3).fg, s.cell(25, 71).fg) << "key names in the keys colour";
  EXPECT_NE(s.cell(25, 3).fg, s.cell(25, 71).fg) << "only Esc keeps its highlight";
  settle(s.program);
  sendKeys(s.program, "j"); // not acted on: no jump to Jones
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  EXPECT_EQ(panelCells(s), before) << s.dump();
  EXPECT_EQ(s.textAt(20, 10, 5), "Baker");
}

TEST_F(DialerE2E, OtherCursorKeyEncodingsWork) {
  install.writeFile("ZAM.DIR", tenRecords());
  auto s = browse();
  // The expected names lie apart, at index 1, 8, 0 and 9, so a sequence that is not understood
  // leaves the bar on the wrong one.
  key(s, "\x1bOB", 20, "Baker");  // application-mode Down
  key(s, "\x1b[6~", 20, "Irwin"); // VT220 PgDn
  key(s, "\x1b[1~", 20, "Adams"); // VT220 Home
  key(s, "\x1b[4~", 20, "Jones"); // VT220 End
}

TEST_F(DialerE2E, F5FlipsTheCaseLetter) {
  auto s = browse();
  // The case letter is the first of the two switches in the top row; the log letter follows it.
  key(s, keys::xterm(keys::Key::F5), 15, "c\u00B7");
  key(s, keys::xterm(keys::Key::F5), 15, "\u00B7\u00B7");
}

TEST_F(DialerE2E, EscAsksAndNoGivesTheScreenBack) {
  auto s = browse();
  std::string before = s.text(20);
  key(s, keys::escape, 20, "Exit to DOS (y/n) ?");
  // The question comes with a frame, whose upper edge covers row 19.
  EXPECT_EQ(s.textAt(19, 3, 3), "\u2500\u2500\u2500");
  key(s, "n", 20, "Veltrix");
  EXPECT_EQ(s.text(20), before);
  EXPECT_TRUE(isRunning(s.program));
}

TEST_F(DialerE2E, YesEndsAndTheTerminalIsAsBefore) {
  auto s = browse({}, 25);
  auto status = exitDialer(s);
  ASSERT_TRUE(status.has_value()) << s.dump();
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0);
  // The panel is wiped on the way out, but the shell's own line above it stays.
  for (int row = 15; row <= 25; ++row)
    EXPECT_EQ(s.text(row), "") << row << "\n" << s.dump();
  EXPECT_EQ(rowText(s.program, 0), "$ zamn");
  auto c = cursor(s.program);
  EXPECT_TRUE(c.visible);
  // The cursor is back at the start of the line below the prompt, where the shell would go on
  // writing.
  EXPECT_EQ(c.row, 1);
  EXPECT_EQ(c.col, 0);
  // The shape the terminal reported at start (libvterm's own: a blinking
  // block), not the terminal's default.
  EXPECT_EQ(lastCursorStyleRequest(s.program).value_or(-1), 1);
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
  // The panel shares the normal screen with the shell's text, so the alternate screen must not
  // come into play at any time.
  EXPECT_FALSE(altScreenEverUsed(s.program));
}

TEST_F(DialerE2E, F10EndsAtOnce) {
  auto s = browse();
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 0);
}

TEST_F(DialerE2E, TheStartUpKeyIsNotActedOn) {
  install.writeFile("ZAM.DIR", tenRecords());
  auto s = startDialer(install);
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ..."));
  sendKeys(s.program, "g"); // dismisses only
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  // Had the g been acted on, the bar would be on Green.
  EXPECT_EQ(s.textAt(20, 10, 5), "Adams");
}

TEST_F(DialerE2E, NameAndOptionsFromTheCommandLine) {
  install.writeFile("phone.dir", directoryRecord("PH", "Phone Book Entry", "555-7777") + "\r\n");
  auto mono = quietConfig();
  mono.showTime = -1; // /t inverts it: no clock
  writeConfig(install, mono);
  // Two options in one argument. The name is given without an extension, and .dir is added to it.
  auto s = browse({"phone", "/b/t"});
  EXPECT_EQ(s.textAt(20, 10, 16), "Phone Book Entry");
  EXPECT_NE(s.text(15).find("phone.dir"), std::string::npos) << s.dump();
  EXPECT_EQ(s.textAt(15, 56, 2), "  ");  // clock off for this run
  // /b replaces the configured colours: 112 is 7 * 16 + 0, and the general colour 7 is 0 * 16 + 7,
  // light grey on black.
  EXPECT_EQ(s.cell(20, 10).bg, ansi(7)); // /B bar 112: black on light grey
  EXPECT_EQ(s.cell(20, 10).fg, ansi(0));
  EXPECT_EQ(s.cell(17, 10).fg, ansi(7)); // general 7
  EXPECT_EQ(s.cell(17, 10).bg, ansi(0));
}

TEST_F(DialerE2E, ClockShowsTheTimeOfDay) {
  auto r = quietConfig();
  r.showTime = -1;
  writeConfig(install, r);
  auto s = browse();
  // Eleven characters: hh:mm:ss, a blank and am or pm. The colons are therefore at index 2 and 5
  // and the suffix begins at 9.
  std::string clock = s.textAt(15, 56, 11);
  EXPECT_EQ(clock[2], ':') << clock;
  EXPECT_EQ(clock[5], ':') << clock;
  EXPECT_TRUE(clock.substr(9) == "am" || clock.substr(9) == "pm") << clock;
}

TEST_F(DialerE2E, TallerTerminalKeepsThePanelAtTheBottom) {
  auto s = browse({}, 40);
  // With 40 rows panel row 25 is terminal row 39 and panel row 15 is 29, so the rows from 2 to 28
  // must stay empty.
  EXPECT_EQ(s.line(25), 39);
  EXPECT_EQ(s.text(25), KEY_LINE);
  EXPECT_EQ(rowText(s.program, 0), "$ zamn");
  for (int row = 2; row < s.line(15); ++row)
    EXPECT_EQ(rowText(s.program, row), "") << row;
}

TEST_F(DialerE2E, ResizeRedrawsAtTheNewBottom) {
  auto s = browse({}, 25);
  // The panel needs 11 rows, so 8 cannot hold it.
  resize(s.program, 8, 80); // too small: a notice only
  // VX is the code of the sample record: a row with text but without that code is taken for the
  // notice.
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) {
    for (int r = 0; r < 8; ++r)
      if (!rowText(p, r).empty() && rowText(p, r).find("VX") == std::string::npos)
        return true;
    return false;
  })) << s.dump();
  resize(s.program, 30, 100);
  // The session works out terminal rows from this count, so it has to be changed along with the
  // terminal.
  s.rows = 30;
  EXPECT_TRUE(s.waitFor(25, "F1:Hlp")) << s.dump();
  EXPECT_TRUE(s.waitFor(20, "Veltrix")) << s.dump();
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  EXPECT_TRUE(waitForExit(s.program).has_value());
}

TEST_F(DialerE2E, TermSignalRestoresTheTerminal) {
  auto s = browse();
  ::kill(childPid(s.program), SIGTERM);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  // Ending by a signal has to clean up just as a normal exit does: terminal settings, cursor and
  // panel rows.
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
  EXPECT_TRUE(cursor(s.program).visible);
  EXPECT_EQ(s.text(20), "");
}

TEST_F(DialerE2E, TooSmallTerminalIsRefused) {
  // Ten rows are one short of the panel's 11, and the 79 columns below are one short of 80. Both
  // are refused with status 1.
  auto s = startDialer(install, {}, 10, 80);
  auto status = waitForExit(s.program);
  ASSERT_TRUE(status.has_value());
  EXPECT_EQ(status->code, 1);
  EXPECT_TRUE(sameTermios(termiosNow(s.program), termiosAtStart(s.program)));
  auto narrow = startDialer(install, {}, 25, 79);
  auto narrowStatus = waitForExit(narrow.program);
  ASSERT_TRUE(narrowStatus.has_value());
  EXPECT_EQ(narrowStatus->code, 1);
}

// Without a terminal: run through a pipe.
struct PipeResult {
  // The exit status, or -1 when the shell did not exit normally.
  int status;
  std::string out;
};

// popen hands the text to a shell, so callers must quote what the shell should leave alone. Input
// comes from /dev/null and both outputs go to the pipe, so none of the three standard streams is a
// terminal.
static PipeResult runPiped(const std::string &command) {
  PipeResult r{};
  FILE *p = ::popen((command + " </dev/null 2>&1").c_str(), "r");
  char buf[512];
  std::size_t n;
  // Reads to the end of the output before pclose waits, so that the program cannot get stuck on a
  // full pipe.
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
    r.out.append(buf, n);
  int st = ::pclose(p);
  r.status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  return r;
}

TEST_F(DialerE2E, SyntaxTextNeedsNoTerminalNorConfiguration) {
  std::filesystem::remove(install.file("ZAM.CNF"));
  // As the shell splits them: "x /h" is a name and an option.
  for (const char *arg : {"'/?'", "x /h", "/H"}) {
    auto r = runPiped(install.exe() + " " + arg);
    EXPECT_EQ(r.status, 0) << arg;
    EXPECT_EQ(r.out, "\nZAMn  vr.1.14\n\n  Syntax : ZAMN filename /option/option ...\n\n"
                     "  /b  force display to black & white\n  /t  toggle system time display\n\n")
        << arg;
  }
}

TEST_F(DialerE2E, ATelLinkThatIsNotANumberIsRefusedWithTheSyntaxText) {
  for (const char *link : {"tel:555-CALL", "tel:$(touch${IFS}x)", "callto:someone", "tel:"}) {
    // In single quotes the shell passes $(touch${IFS}x) on as it is, so a file x could come from
    // the dialer alone.
    auto r = runPiped(install.exe() + " '" + link + "' 2>&1");
    EXPECT_EQ(r.status, 2) << link;
    EXPECT_EQ(r.out, std::string("zamn: not a number to dial: ") + link + "\n" +
                         "\nZAMn  vr.1.14\n\n  Syntax : ZAMN filename /option/option ...\n\n"
                         "  /b  force display to black & white\n  /t  toggle system time display\n\n")
        << link;
  }
  EXPECT_FALSE(std::filesystem::exists(install.file("x")));
  // What the link holds is named, never obeyed by the terminal.
  auto r = runPiped(install.exe() + " 'tel:555\x1b[2J\x9b' 2>&1");
  EXPECT_EQ(r.status, 2);
  // rfind with position 0 tests for a prefix. The escape byte and the byte 9b must appear as the
  // printable text \x1b and \x9b.
  EXPECT_EQ(r.out.rfind("zamn: not a number to dial: tel:555\\x1b[2J\\x9b\n", 0), 0u) << r.out;
}

TEST_F(DialerE2E, MissingConfigurationIsReported) {
  std::filesystem::remove(install.file("ZAM.CNF"));
  auto r = runPiped(install.exe());
  // Status 0, and the message comes although there is no terminal: the configuration is looked for
  // before the terminal is.
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Configuration File ZAM.CNF Not Found\n");
}

TEST_F(DialerE2E, NoTerminalIsRefusedWithOneLine) {
  auto r = runPiped(install.exe());
  EXPECT_EQ(r.status, 1);
  // Counts line ends instead of comparing the text, so the wording is free as long as it is one
  // line.
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
}

TEST_F(DialerE2E, KittyKeyboardTerminalGetsItsFlagPushedAndPopped) {
  // The session is put together by hand here, because the terminal's answers have to be set before
  // the program starts.
  e2e::ProgramOptions options;
  options.path = install.exe();
  options.preload = shellScreen({"$ zamn"}, 1, 0);
  options.answers.kittyKeyboard = true;
  DialerSession s{startProgram(options), 25};
  ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
  // Flag 1 has to be pushed by the time the panel is shown; at the end the stack must be empty
  // again.
  EXPECT_EQ(kittyFlags(s.program), 1);
  sendKeys(s.program, " ");
  ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
  settle(s.program);
  sendKeys(s.program, keys::kittyCtrlEnter); // Ctrl+Enter without a modem: the beep
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return bellCount(p) == 1; }));
  // Waits out the beep, during which typed keys are dropped, so that the Escape is not lost.
  settle(s.program, Milliseconds(300));
  sendKeys(s.program, keys::kittyEscape);
  ASSERT_TRUE(s.waitFor(20, "Exit to DOS (y/n) ?")) << s.dump();
  sendKeys(s.program, "y");
  ASSERT_TRUE(waitForExit(s.program).has_value());
  EXPECT_EQ(kittyStackDepth(s.program), 0);
}

// Under nohup a closed terminal reaches the dialer only as end of file or EIO
// on it: wherever it waits for a key, it ends at once, without asking, with
// the status a hang-up signal would give.
TEST_F(DialerE2E, HangUpUnderNohupEndsEveryKeyWaitWithTheHangUpStatus) {
  // exitQuestion needs browse as well: on the start-up panel Escape would count as the key that
  // dismisses it.
  struct Stage {
    const char *what;
    bool browse;
    bool exitQuestion;
  };
  for (Stage stage : {Stage{"start-up panel", false, false}, Stage{"browsing", true, false},
                      Stage{"exit question", true, true}}) {
    SCOPED_TRACE(stage.what);
    e2e::ProgramOptions options;
    options.path = "/bin/sh";
    // An ignored signal stays ignored across exec, so the dialer starts as it would under nohup.
    // The argument after the script becomes $0, which spares quoting the path.
    options.args = {"-c", "trap '' HUP; exec \"$0\"", install.exe()};
    options.preload = e2e::shellScreen({"$ zamn"}, 1, 0);
    DialerSession s{e2e::startProgram(options), 25};
    ASSERT_TRUE(s.waitFor(25, "Press Any Key ...")) << s.dump();
    if (stage.browse) {
      sendKeys(s.program, " ");
      ASSERT_TRUE(s.waitFor(15, "View")) << s.dump();
    }
    if (stage.exitQuestion)
      key(s, keys::escape, 20, "Exit to DOS (y/n) ?");
    hangUp(s.program);
    auto status = waitForExit(s.program);
    ASSERT_TRUE(status.has_value()) << "the dialer waited on a terminal that went away";
    // The program must end by itself with 128 plus the signal number, not be killed by the signal.
    EXPECT_TRUE(status->exited) << "signal " << status->signal;
    EXPECT_EQ(status->code, 128 + SIGHUP);
  }
}

// Without a port Enter and Ctrl+Enter only beep: a pasted line break is a
// blank, so neither a CR nor an LF in a paste tries to dial.
TEST_F(DialerE2E, APastedLineBreakNeverDials) {
  auto s = browse();
  // Mode 2004 is bracketed paste: the terminal wraps pasted text in ESC[200~ and ESC[201~, which
  // is how a pasted line break can be told from a typed one.
  EXPECT_EQ(privateMode(s.program, 2004), true);
  sendKeys(s.program, "\x1b[200~\r12\x1b[201~");
  settle(s.program, Milliseconds(300));
  sendKeys(s.program, "\x1b[200~\n34\x1b[201~");
  settle(s.program, Milliseconds(300));
  // Zero bells after both pastes. The typed Enter that follows shows that an attempt to dial would
  // have been heard.
  EXPECT_EQ(bellCount(s.program), 0) << s.dump();
  sendKeys(s.program, keys::enter); // typed, it is Enter: the beep
  EXPECT_TRUE(waitUntil(s.program, [](const PtyProgram &p) { return bellCount(p) == 1; }));
  settle(s.program, Milliseconds(300));
  sendKeys(s.program, keys::xterm(keys::Key::F10));
  ASSERT_TRUE(waitForExit(s.program).has_value());
  // The mode is switched off again on exit, so the shell does not inherit it.
  EXPECT_EQ(privateMode(s.program, 2004), false);
}
