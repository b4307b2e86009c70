/*
 * Runs shell scripts and cat under the harness and compares what it reports (cells, cursor, modes,
 * query answers, exit status, termios, environment) with values worked out beforehand. Most tests
 * build their options with shellOptions(), start the program, and call expectCleanExit(), which
 * pumps the terminal until the program ends so that the screen holds its whole output. Tests that
 * type, resize or hang up first wait for a marker the script prints, because only the wait calls
 * move the terminal and the script must be ready. No program is shared between tests, but the
 * environment tests change this process's own variables and must unset them again.
 */
#include "tests/pty_harness/harness.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

using namespace e2e;

namespace {

// Reads the terminal's answer byte by byte up to its final character, then
// shows it with ESC as '^'. The tty must be raw.
constexpr const char *kReadAnswer = R"(
readto() { r=''; while :; do c=$(dd bs=1 count=1 2>/dev/null); [ -z "$c" ] && break; r="$r$c"; [ "$c" = "$1" ] && break; done; }
show() { printf '%s:%s|' "$1" "$2" | tr '\033' '^'; }
)";

// Puts the readto and show definitions in front of the script, so a test can call them without
// defining them. Tests write backslashes doubled or in raw strings: the shell's printf, not C++,
// turns \033 into ESC.
ProgramOptions shellOptions(const std::string &script) {
  ProgramOptions options;
  options.path = "/bin/sh";
  options.args = {"-c", std::string(kReadAnswer) + script};
  return options;
}

PtyProgram runShell(const std::string &script) {
  return startProgram(shellOptions(script));
}

// The ASSERT leaves only this helper, not the calling test, so cleanup after the call (unsetenv,
// close) still runs when the program never exits.
void expectCleanExit(PtyProgram &p) {
  auto status = waitForExit(p);
  ASSERT_TRUE(status) << screenDump(p);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 0) << screenDump(p);
}

// Gives two lowercase digits per byte, the form od -tx1 prints, so both can be compared as
// strings. The loop variable is unsigned because a signed 0xc3 would be negative and index before
// the table; 0x1b gives "1b".
std::string hex(std::string_view bytes) {
  static const char digits[] = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

} // namespace

// One row per case: X drawn with the attributes under test, then Y after a reset, to show that
// nothing leaks into the next cell. Bright codes map to the palette's upper half (91 is 8 + 1 = 9,
// 104 is 8 + 4 = 12), and bold leaves colour 4 as 4 instead of turning it into 12.
TEST(HarnessScreen, ColoursAndAttributesPerCell) {
  struct Case {
    const char *sgr;
    int fg, bg;
    bool bold, underline, blink, reverse;
  } cases[] = {
      {"0", kDefaultColour, kDefaultColour, false, false, false, false},
      {"31", 1, kDefaultColour, false, false, false, false},
      {"91", 9, kDefaultColour, false, false, false, false},
      {"1;34", 4, kDefaultColour, true, false, false, false},
      {"37;44", 7, 4, false, false, false, false},
      {"97;104", 15, 12, false, false, false, false},
      {"5;33;46", 3, 6, false, false, true, false},
      {"4", kDefaultColour, kDefaultColour, false, true, false, false},
      {"7", kDefaultColour, kDefaultColour, false, false, false, true},
      {"38;5;200;48;5;16", 200, 16, false, false, false, false},
  };
  std::string script = "printf '";
  // Counts from 1 here because CSI H is 1-based, and from 0 in the checking loop because cellAt()
  // is. Column 3 in the script is therefore column 2 below.
  int row = 1;
  for (const auto &c : cases)
    script += "\\033[" + std::to_string(row++) + ";3H\\033[" + c.sgr + "mX\\033[0mY";
  script += "'";
  auto p = runShell(script);
  expectCleanExit(p);
  row = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sgr);
    auto cell = cellAt(p, row, 2);
    EXPECT_EQ(cell.text, "X");
    EXPECT_EQ(cell.fg, c.fg);
    EXPECT_EQ(cell.bg, c.bg);
    EXPECT_EQ(cell.bold, c.bold);
    EXPECT_EQ(cell.underline, c.underline);
    EXPECT_EQ(cell.blink, c.blink);
    EXPECT_EQ(cell.reverse, c.reverse);
    auto after = cellAt(p, row, 3); // SGR 0 ended it
    EXPECT_EQ(after.text, "Y");
    EXPECT_EQ(after.fg, kDefaultColour);
    EXPECT_EQ(after.bg, kDefaultColour);
    EXPECT_FALSE(after.bold || after.blink || after.reverse || after.underline);
    ++row;
  }
}

TEST(HarnessScreen, DirectColourKeepsItsValue) {
  auto p = runShell(R"(printf '\033[38;2;1;2;3mX')");
  expectCleanExit(p);
  auto cell = cellAt(p, 0, 0);
  EXPECT_EQ(cell.fg, kDirectColour);
  EXPECT_EQ(cell.fgRgb, 0x010203u);
}

TEST(HarnessScreen, CursorMovesUtf8AndWideCharacters) {
  auto p = runShell(R"(printf '\033[3;5Hhello\033[10;70H\303\251\344\270\255x\033[1;1H\033[2Cab')");
  expectCleanExit(p);
  EXPECT_EQ(rowText(p, 2), "    hello");
  EXPECT_EQ(rowText(p, 0), "  ab");
  // Five cells give four characters: é in column 69, 中 across 70 and 71 with an empty right half,
  // x in 72 and a kept blank in 73.
  EXPECT_EQ(textAt(p, 9, 69, 5), "é中x ");
  EXPECT_EQ(cellAt(p, 9, 70).text, "中");
  EXPECT_EQ(cellAt(p, 9, 70).width, 2);
  EXPECT_EQ(cellAt(p, 9, 71).text, "");
  EXPECT_EQ(cellAt(p, 9, 72).text, "x");
  EXPECT_EQ(cellAt(p, 5, 5).text, " ");
  auto cur = cursor(p);
  EXPECT_EQ(cur.row, 0);
  // CSI 2C moves from column 0 to 2, then "ab" fills columns 2 and 3 and leaves the cursor in 4.
  EXPECT_EQ(cur.col, 4);
  EXPECT_THROW(cellAt(p, 25, 0), std::out_of_range);
}

TEST(HarnessScreen, CursorVisibilityAndShape) {
  struct Case {
    const char *sequence;
    bool visible, blinking;
    CursorShape shape;
    int request; // last DECSCUSR parameter
  } cases[] = {
      // Each starts from a steady block so that 0 and 1 show their effect.
      {"\\033[0 q", true, true, CursorShape::Block, 0},
      {"\\033[1 q", true, true, CursorShape::Block, 1},
      {"\\033[3 q", true, true, CursorShape::Underline, 3},
      {"\\033[4 q", true, false, CursorShape::Underline, 4},
      {"\\033[5 q", true, true, CursorShape::Bar, 5},
      {"\\033[ q\\033[?25l", false, true, CursorShape::Block, 0},
      {"\\033[?25l\\033[?25h", true, false, CursorShape::Block, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.sequence);
    // The leading CSI 2 SP q is what the last case still reports: hiding and showing the cursor is
    // no style request, so the parameter stays 2 and the block stays steady. A request with its
    // parameter left out (CSI SP q) is reported as 0.
    auto p = runShell(std::string("printf '\\033[2 q") + c.sequence + "'");
    expectCleanExit(p);
    auto cur = cursor(p);
    EXPECT_EQ(cur.visible, c.visible);
    EXPECT_EQ(cur.blinking, c.blinking);
    EXPECT_EQ(cur.shape, c.shape);
    EXPECT_EQ(lastCursorStyleRequest(p), c.request);
  }
}

TEST(HarnessScreen, ModesBellAndTitle) {
  // One sequence resets modes 1 and 7 together, so each parameter must be recorded, and mode 1
  // must end up off although it was set earlier. The second BEL ends the title string and must not
  // be counted as a bell, hence a count of 1.
  auto p = runShell(R"(printf '\033[?1h\033[?2004h\033[?1;7l\033[?1049hALT\a\033]2;zam\007')");
  ASSERT_TRUE(waitForText(p, 0, "ALT")) << screenDump(p);
  EXPECT_TRUE(altScreenActive(p));
  expectCleanExit(p);
  EXPECT_EQ(privateMode(p, 1), false);
  EXPECT_EQ(privateMode(p, 7), false);
  EXPECT_EQ(privateMode(p, 2004), true);
  EXPECT_EQ(privateMode(p, 1049), true);
  EXPECT_EQ(privateMode(p, 25), std::nullopt);
  EXPECT_EQ(bellCount(p), 1);
  EXPECT_EQ(windowTitle(p), "zam");

  auto back = runShell(R"(printf 'main\033[?1049hALT\033[?1049l')");
  expectCleanExit(back);
  EXPECT_FALSE(altScreenActive(back));
  EXPECT_TRUE(altScreenEverUsed(back));
  EXPECT_EQ(rowText(back, 0), "main");
}

TEST(HarnessScreen, PreloadedTextStaysAndScrollsOff) {
  // The cursor starts on the bottom row, so each of the two line feeds scrolls one line off: "one"
  // and "two" go to the scrollback, "$ prog" moves from row 4 to row 2, and "new" lands on row 4.
  auto options = shellOptions(R"(printf '\n\nnew')");
  options.rows = 5;
  options.preload = shellScreen({"one", "two", "three", "four", "$ prog"}, 4, 6);
  auto p = startProgram(options);
  expectCleanExit(p);
  EXPECT_EQ(scrollback(p), (std::vector<std::string>{"one", "two"}));
  EXPECT_EQ(rowText(p, 0), "three");
  EXPECT_EQ(rowText(p, 2), "$ prog");
  EXPECT_EQ(rowText(p, 4), "new");
}

TEST(HarnessAnswers, CursorPositionReportFollowsTheCursor) {
  struct Case {
    const char *move;
    const char *answer;
  } cases[] = {
      {"", "^[2;7R"}, // where the preload left it
      {"\\033[5;10H", "^[5;10R"},
      {"\\033[25;80H", "^[25;80R"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.answer);
    // Raw mode lets dd read the answer without waiting for a newline, and -echo keeps it off the
    // screen. The cursor goes home before the result is shown: printed from row 25, column 80, the
    // text would be split over two rows and a search within one row would miss it.
    auto options =
        shellOptions(std::string("stty raw -echo; printf '") + c.move +
                     "\\033[6n'; readto R; stty sane; printf '\\033[H'; show cpr \"$r\"");
    // The 0-based cursor (1, 6) must come back as 2;7 in the 1-based report.
    options.preload = shellScreen({"$ earlier output", "$ prog"}, 1, 6);
    auto p = startProgram(options);
    EXPECT_TRUE(waitForTextAnywhere(p, std::string("cpr:") + c.answer + "|")) << screenDump(p);
    expectCleanExit(p);
  }
}

TEST(HarnessAnswers, KittyKeyboardQueryOnlyWhenEmulated) {
  struct Case {
    bool kitty;
    const char *query;
    const char *expected;
  } cases[] = {
      // The flags answer comes before the DA answer: a program waits for the
      // DA answer to know there was none.
      {false, "printf '\\033[?u\\033[c'", "got:^[?1;2c|"},
      {true, "printf '\\033[?u\\033[c'", "got:^[?0u^[?1;2c|"},
      // Split over two reads of the harness.
      {true, "printf '\\033[?'; sleep 0.1; printf 'u\\033[c'", "got:^[?0u^[?1;2c|"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.query);
    // Reading up to the DA answer's final c collects whatever arrived before it, so the text shows
    // both whether a flags answer came and that it came first.
    auto options = shellOptions(std::string("stty raw -echo; ") + c.query +
                                "; readto c; stty sane; show got \"$r\"");
    options.answers.kittyKeyboard = c.kitty;
    auto p = startProgram(options);
    EXPECT_TRUE(waitForTextAnywhere(p, c.expected)) << screenDump(p);
    expectCleanExit(p);
  }
}

TEST(HarnessAnswers, KittyFlagStackFollowsPushAndPop) {
  // Each read holds the script until Enter, so a state can be checked before the next sequence
  // changes it.
  auto options =
      shellOptions("printf '\\033[>1u'; read a; printf '\\033[=5;1u\\033[=4;3u\\033[>3u'; read b; "
                   "printf '\\033[<2u'; read c");
  options.answers.kittyKeyboard = true;
  auto p = startProgram(options);
  // Waits for both values together, since output may arrive in pieces and pass through states in
  // between. On a timeout it returns false and the test fails.
  auto depthAndFlags = [&](int depth, int flags) {
    return waitUntil(p, [&](const PtyProgram &q) {
      return kittyStackDepth(q) == depth && kittyFlags(q) == flags;
    });
  };
  EXPECT_TRUE(depthAndFlags(1, 1));
  sendKeys(p, keys::enter);
  EXPECT_TRUE(depthAndFlags(2, 3)); // set 5 then clear 4 on the first, push 3
  sendKeys(p, keys::enter);
  EXPECT_TRUE(depthAndFlags(0, 0)) << "depth " << kittyStackDepth(p);
  sendKeys(p, keys::enter);
  expectCleanExit(p);
}

TEST(HarnessAnswers, SwitchedOffAnswersNeverArrive) {
  // After raw, min 0 time 5 makes a read give up after half a second. dd then returns nothing and
  // readto stops; with a blocking read it would wait for input that never comes.
  auto options = shellOptions("stty raw -echo min 0 time 5; printf '\\033[6n\\033[c'; "
                              "readto R; stty sane; show got \"${r:-nothing}\"");
  options.answers.cursorPosition = false;
  options.answers.deviceAttributes = false;
  auto p = startProgram(options);
  EXPECT_TRUE(waitForTextAnywhere(p, "got:nothing|")) << screenDump(p);
  expectCleanExit(p);
}

TEST(HarnessAnswers, DelayedAnswerMissesAShortWaitAndArrivesLater) {
  // The harness holds the answer for at least the delay, so a read that
  // gives up sooner always comes back empty.
  auto options = shellOptions("stty raw -echo min 0 time 1; printf '\\033[6n'; readto R; "
                              "early=${r:-nothing}; stty min 0 time 50; readto R; stty sane; "
                              "show early \"$early\"; show late \"$r\"");
  // Lies between the two read limits: time 1 gives up after 0.1 s and time 50 after 5 s. The
  // script saves the first result in early because readto clears r when it starts again.
  options.answers.delay = Milliseconds(400);
  auto p = startProgram(options);
  EXPECT_TRUE(waitForTextAnywhere(p, "early:nothing|late:^[1;1R|")) << screenDump(p);
  expectCleanExit(p);
}

TEST(HarnessKeys, XtermForms) {
  using keys::Key;
  // The modifier parameter is 1 plus the bits: Ctrl gives 5, Shift with Alt gives 1 + 1 + 2 = 4.
  // F1 to F4 change from the ESC O form to CSI 1;n once a modifier is held. Alt+c is written as
  // two literals because \x1bc would be read as a single hex escape.
  struct Case {
    // Owns its bytes because the key functions return temporaries, which a string_view would
    // outlive. The expected side can be a view, as it points at literals.
    std::string sent;
    std::string_view expected;
  } cases[] = {
      {keys::xterm(Key::Up), "\x1b[A"},
      {keys::xterm(Key::Left), "\x1b[D"},
      {keys::xterm(Key::Home), "\x1b[H"},
      {keys::xterm(Key::End), "\x1b[F"},
      {keys::xterm(Key::Home, keys::kCtrl), "\x1b[1;5H"},
      {keys::xterm(Key::End, keys::kCtrl), "\x1b[1;5F"},
      {keys::xterm(Key::Up, keys::kShift | keys::kAlt), "\x1b[1;4A"},
      {keys::xterm(Key::PageUp), "\x1b[5~"},
      {keys::xterm(Key::PageDown, keys::kShift), "\x1b[6;2~"},
      {keys::xterm(Key::Insert), "\x1b[2~"},
      {keys::xterm(Key::Delete), "\x1b[3~"},
      {keys::xterm(Key::F1), "\x1bOP"},
      {keys::xterm(Key::F4), "\x1bOS"},
      {keys::xterm(Key::F1, keys::kCtrl), "\x1b[1;5P"},
      {keys::xterm(Key::F5), "\x1b[15~"},
      {keys::xterm(Key::F6), "\x1b[17~"},
      {keys::xterm(Key::F10), "\x1b[21~"},
      {keys::xterm(Key::F12, keys::kCtrl), "\x1b[24;5~"},
      {keys::ctrl('j'), "\n"},
      {keys::ctrl('A'), "\x01"},
      {keys::alt("c"), "\x1b"
                       "c"},
  };
  // Compared as hex so that a failure message shows readable digits instead of control bytes.
  for (const auto &c : cases)
    EXPECT_EQ(hex(c.sent), hex(c.expected));
}

TEST(HarnessKeys, BytesReachARawProgramUnchanged) {
  // Holds bytes that a tty in its normal mode would alter or act on: CR would become LF, and 0x03
  // and 0x1a would raise signals.
  const std::string sent = keys::xterm(keys::Key::F1) + std::string(keys::enter) +
                           std::string(keys::ctrlJ) + std::string(keys::escape) + "é" +
                           keys::xterm(keys::Key::PageDown, keys::kCtrl) + "\x03\x1a";
  // Prints "ready" only once raw mode is on, so no key is sent too early. dd stops after exactly
  // as many bytes as were sent, which ends the pipeline without an end of file. od's -An leaves
  // out the offsets and -v keeps repeated lines, so just the data bytes are printed.
  auto p = runShell("stty raw -echo; printf 'ready\\r\\n'; dd bs=1 count=" +
                    std::to_string(sent.size()) + " 2>/dev/null | od -An -tx1 -v");
  ASSERT_TRUE(waitForText(p, 0, "ready")) << screenDump(p);
  sendKeys(p, sent);
  expectCleanExit(p);
  std::string dumped;
  // Skips the 7 bytes of the marker, then keeps the hex digits and drops od's spaces and line
  // ends.
  for (char c : output(p).substr(output(p).find("ready\r\n") + 7))
    if (std::isxdigit(static_cast<unsigned char>(c)))
      dumped += c;
  EXPECT_EQ(dumped, hex(sent));
}

TEST(HarnessKeys, CatEchoesLinesAndEndsOnCtrlD) {
  ProgramOptions options;
  // Has no slash, so this also covers the PATH lookup.
  options.path = "cat";
  auto p = startProgram(options);
  sendKeys(p, "hello");
  sendKeys(p, keys::enter);
  EXPECT_TRUE(waitForText(p, 1, "hello")) << screenDump(p); // echo, then cat's copy
  EXPECT_EQ(rowText(p, 0), "hello");
  EXPECT_EQ(cursor(p).row, 2);
  // Ctrl+D means end of file only at the start of a line. The wait above has already seen cat's
  // copy, so no typed text is pending.
  sendKeys(p, keys::ctrl('d'));
  expectCleanExit(p);
}

TEST(HarnessResize, ProgramSeesNewSizeAndScreenFollows) {
  // The loop keeps the shell alive when the signal interrupts read, so one program can answer all
  // three resizes.
  auto p = runShell("trap 'echo size $(stty size)' WINCH; echo ready; while :; do read x; done");
  ASSERT_TRUE(waitForText(p, 0, "ready")) << screenDump(p);
  struct Case {
    int rows, cols;
  } sizes[] = {{30, 100}, {20, 80}, {25, 60}};
  for (const auto &size : sizes) {
    resize(p, size.rows, size.cols);
    std::string expected = "size " + std::to_string(size.rows) + " " + std::to_string(size.cols);
    // Waiting for each size before the next resize matters: pending signals of the same kind
    // merge, so quick resizes could reach the trap only once.
    EXPECT_TRUE(waitForTextAnywhere(p, expected)) << screenDump(p);
    EXPECT_EQ(rows(p), size.rows);
    EXPECT_EQ(cols(p), size.cols);
  }
  EXPECT_EQ(rowText(p, 0), "ready");
  // The last cell of the final 25 by 60 screen.
  EXPECT_NO_THROW(cellAt(p, 24, 59));
}

TEST(HarnessExit, StatusCodesAndSignals) {
  struct Case {
    const char *script;
    bool exited;
    int code, signal;
  } cases[] = {
      {"exit 0", true, 0, 0},
      {"exit 3", true, 3, 0},
      {"kill -TERM $$", false, 0, SIGTERM},
      {"kill -HUP $$", false, 0, SIGHUP},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.script);
    auto p = runShell(c.script);
    auto status = waitForExit(p);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->exited, c.exited);
    EXPECT_EQ(status->code, c.code);
    EXPECT_EQ(status->signal, c.signal);
    EXPECT_FALSE(isRunning(p));
    // The status can still be read after waitForExit() has returned it.
    EXPECT_EQ(exitStatus(p)->code, c.code);
  }
}

TEST(HarnessExit, SignalSentToTheChildPid) {
  ProgramOptions options;
  options.path = "/bin/cat";
  auto p = startProgram(options);
  // Also shows that running out of time gives an empty result and leaves the program running, so
  // it can be waited for again.
  EXPECT_FALSE(waitForExit(p, Milliseconds(50))); // cat waits for input
  EXPECT_TRUE(isRunning(p));
  ASSERT_EQ(::kill(childPid(p), SIGTERM), 0);
  auto status = waitForExit(p);
  ASSERT_TRUE(status);
  EXPECT_FALSE(status->exited);
  EXPECT_EQ(status->signal, SIGTERM);
}

TEST(HarnessExit, HangUpSendsSighupAndKeepsTheScreen) {
  // After the hangup read fails at once, but the loop goes on, so only the trap can end the shell.
  // That makes it a normal exit with code 7, not a death by SIGHUP.
  auto p = runShell("trap 'exit 7' HUP; echo ready; while :; do read x; done");
  ASSERT_TRUE(waitForText(p, 0, "ready")) << screenDump(p);
  hangUp(p);
  auto status = waitForExit(p);
  ASSERT_TRUE(status);
  EXPECT_TRUE(status->exited);
  EXPECT_EQ(status->code, 7);
  EXPECT_EQ(rowText(p, 0), "ready");
}

TEST(HarnessExit, LastOutputBeforeExitIsShown) {
  auto p = runShell("i=0; while [ $i -lt 200 ]; do echo line $i; i=$((i+1)); done; printf end");
  expectCleanExit(p);
  EXPECT_EQ(rowText(p, 24), "end");
  EXPECT_EQ(rowText(p, 23), "line 199");
  // 200 numbered lines plus "end" make 201 lines; 25 stay on the screen and 201 - 25 = 176 have
  // scrolled off.
  EXPECT_EQ(scrollback(p).size(), 176u);
}

TEST(HarnessTermios, ReadableAfterExit) {
  struct Case {
    const char *script;
    bool restored;
  } cases[] = {
      {"stty raw -echo", false},
      {"saved=$(stty -g); stty raw -echo; stty \"$saved\"", true},
      {"true", true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.script);
    auto p = runShell(c.script);
    expectCleanExit(p);
    auto now = termiosNow(p);
    EXPECT_EQ(sameTermios(now, termiosAtStart(p)), c.restored);
    // Also proves that the terminal started with echo on; comparing the two termios alone would
    // not show that.
    EXPECT_EQ((now.c_lflag & ECHO) != 0, c.restored);
  }
}

TEST(HarnessStart, EnvironmentAndWorkingDirectory) {
  ::setenv("COLUMNS", "999", 1);
  ::setenv("LC_ALL", "C", 1);
  // The form ${NAME-unset} without a colon tells a removed variable from an empty one. COLUMNS and
  // LC_ALL were set in this process just before, so "unsetunset" shows that they were filtered
  // out.
  auto options =
      shellOptions(R"(printf '%s|%s|%s|%s|%s|%s' "$PWD" "$TERM" "$LANG" "${EXTRA-unset}" )"
                   R"("${HOME-unset}" "${COLUMNS-unset}${LC_ALL-unset}")");
  options.environment = {"EXTRA=a b", "HOME"};
  options.workingDirectory = "/tmp";
  auto p = startProgram(options);
  expectCleanExit(p);
  ::unsetenv("COLUMNS");
  ::unsetenv("LC_ALL");
  EXPECT_EQ(rowText(p, 0), "/tmp|xterm-256color|C.UTF-8|a b|unset|unsetunset");
}

TEST(HarnessStart, TheColourModeIsTheNamedColoursWhateverTheTestsRunIn) {
  ::setenv("COLORTERM", "truecolor", 1);
  // COLORTERM must be set before the start, since the program's environment is taken from this
  // process at that point.
  auto p = startProgram(shellOptions(R"(printf '%s|%s' "${COLORTERM-unset}" "$ZAM_PALETTE")"));
  expectCleanExit(p);
  ::unsetenv("COLORTERM");
  EXPECT_EQ(rowText(p, 0), "unset|terminal");
}

// Started inside tmux, screen, VTE or kitty, the programs still see a plain
// terminal: none of what those set comes through.
TEST(HarnessStart, TheTerminalTheTestsRunInStaysOut) {
  const char *set[] = {"TMUX=/tmp/tmux-1000/default,1,0",
                       "TMUX_PANE=%1",
                       "STY=1.pts-0.host",
                       "TERM_PROGRAM=tmux",
                       "VTE_VERSION=7006",
                       "KITTY_WINDOW_ID=1",
                       "LC_MESSAGES=de_DE.UTF-8"};
  // putenv() keeps the pointer instead of copying the text, so the strings must outlive their use;
  // these are literals and do.
  for (const char *entry : set)
    ::putenv(const_cast<char *>(entry));
  // grep -c prints 0 but returns 1 when nothing matches, so exit 0 is needed for the clean exit
  // check to pass.
  auto p = startProgram(shellOptions(R"(env | grep -cE '^(TMUX|TMUX_PANE|STY|TERM_PROGRAM|)"
                                     R"(VTE_VERSION|KITTY_WINDOW_ID|LC_[A-Z]+)='; exit 0)"));
  expectCleanExit(p);
  for (const char *entry : set)
    ::unsetenv(std::string(entry).substr(0, std::string(entry).find('=')).c_str());
  EXPECT_EQ(rowText(p, 0), "0");
}

TEST(HarnessStart, FailuresThrowWithTheReason) {
  ProgramOptions missing;
  missing.path = "/nonexistent/program";
  EXPECT_THROW(startProgram(missing), std::runtime_error);
  ProgramOptions badDir;
  badDir.path = "/bin/true";
  // The program itself exists, so only the change of directory can fail, and the message must name
  // that step.
  badDir.workingDirectory = "/nonexistent";
  try {
    startProgram(badDir);
    ADD_FAILURE() << "no exception";
  } catch (const std::runtime_error &e) {
    EXPECT_NE(std::string(e.what()).find("chdir"), std::string::npos) << e.what();
  }
}

TEST(HarnessStart, ProgramInheritsNoOtherDescriptors) {
  int fds[2];
  ASSERT_EQ(::pipe(fds), 0); // without close-on-exec, as a careless test might leave it
  // Puts this process's two pipe numbers into the script, which looks for them under its own /proc
  // entry. An inherited one would show as "open:N " before "done". The final printf also sets the
  // exit status to 0 when the test before it fails.
  auto p = runShell("for fd in " + std::to_string(fds[0]) + " " + std::to_string(fds[1]) +
                    "; do [ -e /proc/$$/fd/$fd ] && printf 'open:%s ' $fd; done; printf done");
  expectCleanExit(p);
  ::close(fds[0]);
  ::close(fds[1]);
  EXPECT_EQ(rowText(p, 0), "done");
}
