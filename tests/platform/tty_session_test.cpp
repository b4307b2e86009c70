// The terminal backend in a real pseudo-terminal. A child process runs the
// session on the pty's slave side; the test reads the screen back through
// libvterm, which also answers the backend's queries as a terminal would.
#include "platform/host.h"
#include "platform/terminal/escapes.h"
#include "tests/support/vterm_terminal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <pty.h>
#include <set>
#include <string>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utility>
#include <utmp.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Generous bound for the child to react: only there so a broken backend
// fails the test instead of hanging it.
constexpr auto PATIENCE = 10s;

void writeText(int row, int col, const std::string &text, std::uint8_t attr = 0x1F) {
  for (char c : text)
    platform::writeCell(row, col++, platform::makeCell(static_cast<std::uint8_t>(c), attr));
}

void writeOut(const std::string &text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n <= 0)
      _exit(9);
    done += static_cast<std::size_t>(n);
  }
}

// Set before a child starts: the panel child hides the cursor before its
// first frame, so it never sends a cursor shape of its own.
bool hideCursorFromTheStart = false;
// How many lines of the shell's text the panel child prints before it starts.
int shellTextLines = 20;
// The panel child draws its rows above the last across the whole width, as
// a framed panel does.
bool fullWidthRows = false;

void hideCursor() {
  platform::CursorState hidden = platform::cursorState();
  hidden.startLine |= 0x20;
  platform::setCursorState(hidden);
}

// The panel a child draws: "P" top left, "Z" bottom right, the last key's
// code on row 20; 'q' ends the session, after which "END" is printed where
// the cursor was given back and the child waits for a line. Every other key
// goes to `onKey` first.
void panelChildWith(void (*onKey)(platform::KeyCode)) {
  for (int k = 1; k <= shellTextLines; ++k)
    writeOut("text " + std::to_string(k) + "\n");
  platform::SessionResult r = platform::startSession(15);
  if (!r.ok)
    _exit(2);
  if (hideCursorFromTheStart)
    hideCursor();
  writeText(14, 1, "never shown");
  writeText(15, 1, "P");
  for (int row = 15; fullWidthRows && row < 25; ++row)
    writeText(row, row == 15 ? 2 : 1, std::string(row == 15 ? 79 : 80, '-'));
  writeText(25, 80, "Z");
  for (;;) {
    platform::waitForKey();
    std::optional<platform::KeyCode> key = platform::takeKey();
    if (!key)
      continue;
    if (*key == 'q')
      break;
    if (onKey)
      onKey(*key);
    writeText(20, 1, "key " + std::to_string(*key) + "     ");
  }
  platform::endSession();
  platform::endSession(); // a second end changes nothing
  writeOut("END");
  char c;
  while (::read(STDIN_FILENO, &c, 1) < 0 && errno == EINTR) {
  }
  _exit(0);
}

// A child for the raw scan-code capture: 'c' runs three captures (row 19
// says so meanwhile) and shows their codes on row 20; every other key is
// listed on row 21; 'q' ends.
void captureChild() {
  platform::SessionResult r = platform::startSession(15);
  if (!r.ok)
    _exit(2);
  writeText(15, 1, "P");
  writeText(25, 80, "Z");
  std::string keys = "keys:";
  for (;;) {
    platform::waitForKey();
    std::optional<platform::KeyCode> key = platform::takeKey();
    if (!key)
      continue;
    if (*key == 'q' || *key == platform::key::HANGUP)
      break;
    if (*key == 'c') {
      std::string codes = "codes";
      writeText(19, 1, "capturing");
      for (int k = 0; k < 3; ++k)
        codes += " " + std::to_string(platform::captureScanCode());
      writeText(19, 1, "         ");
      writeText(20, 1, codes + "          ");
    } else {
      keys += " " + std::to_string(*key);
      writeText(21, 1, keys);
    }
  }
  platform::endSession();
  _exit(0);
}

void panelChild() {
  panelChildWith(nullptr);
}

class PtyTerminal {
public:
  PtyTerminal(int lines, int cols) : lines_(lines), cols_(cols) {
    winsize ws{static_cast<unsigned short>(lines), static_cast<unsigned short>(cols), 0, 0};
    if (::openpty(&master_, &slave_, nullptr, nullptr, &ws) != 0)
      throw std::runtime_error("openpty");
    ::tcgetattr(slave_, &original_);
  }

  // A scrollback that lines pushed off the top go to and that a taller
  // terminal pulls lines back from, as urxvt, VTE, tmux and screen do.
  void keepScrollback() { terminal_.pullBackScrollback(); }
  // Shrinks keep the bottom lines, not the cursor's, as urxvt's do.
  void keepBottomOnShrink() { keepsBottom_ = true; }
  // Shrinks push lines off the top only until the cursor's line is the
  // first, then cut the rest from the bottom, as GNU screen 4.9 does. The
  // child is told by TERM.
  void stopAtCursorOnShrink() { stopsAtCursor_ = true; }
  // Shrinks cut the lines below the cursor first, then push lines off the
  // top only as far as the cursor must stay, as xterm and tmux do (colours
  // are not kept).
  void cutBelowCursorOnShrink() { cutsBelow_ = true; }
  // Shrinks drop the blank lines at the bottom, then push lines off the top,
  // and leave the cursor on the line number it had, as kitty 0.26 does. The
  // child is told by KITTY_WINDOW_ID.
  void shrinkLikeKitty() { kitty_ = true; }
  // A narrower window rewraps rows that no longer fit, as VTE does: the
  // cursor's row ends on the line it was on, the rows above go up (here
  // lost past the first line, not kept), those past the last line are
  // dropped, colours are not kept. The child is told by `told` ("NAME=value"
  // put in its environment). With BOTTOM the last row ends on the last line
  // instead, and the cursor goes up with its row, as alacritty 0.11, urxvt
  // 9.30 and GNU screen 4.9 do; with BOTTOM_CURSOR_ASTRAY the last row too,
  // but the cursor is put where its row would be had the first row stayed on
  // the first line, up to the last line, as kitty 0.26 does.
  enum class RewrapKeeps { CURSOR_ROW, BOTTOM, BOTTOM_CURSOR_ASTRAY };
  void rewrapOnNarrowing(std::string told = "VTE_VERSION=7006",
                         RewrapKeeps keeps = RewrapKeeps::CURSOR_ROW) {
    rewraps_ = true;
    rewrapTold_ = std::move(told);
    rewrapKeeps_ = keeps;
  }
  ~PtyTerminal() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    if (master_ >= 0)
      ::close(master_);
    ::close(slave_);
  }

  // Runs `body` in a child whose terminal is the pty's slave.
  void start(const std::function<void()> &body, bool stdinIsTerminal = true) {
    pid_ = ::fork();
    if (pid_ == 0) {
      ::close(master_);
      ::login_tty(slave_);
      if (!stdinIsTerminal)
        ::dup2(::open("/dev/null", O_RDONLY), STDIN_FILENO);
      ::setenv("TERM", "xterm-256color", 1);
      ::unsetenv("VTE_VERSION");
      ::unsetenv("ALACRITTY_WINDOW_ID");
      if (stopsAtCursor_)
        ::setenv("TERM", "screen-256color", 1);
      if (kitty_)
        ::setenv("KITTY_WINDOW_ID", "1", 1);
      else
        ::unsetenv("KITTY_WINDOW_ID");
      if (rewraps_) {
        std::size_t eq = rewrapTold_.find('=');
        ::setenv(rewrapTold_.substr(0, eq).c_str(), rewrapTold_.substr(eq + 1).c_str(), 1);
      }
      ::setenv("LANG", "C.UTF-8", 1);
      ::unsetenv("LC_ALL");
      ::unsetenv("LC_CTYPE");
      body();
      _exit(0);
    }
  }

  // Feeds what the child wrote to libvterm and libvterm's answers back.
  void pump(int ms) {
    pollfd p{master_, POLLIN, 0};
    if (::poll(&p, 1, ms) <= 0)
      return;
    char buf[4096];
    ssize_t n = ::read(master_, buf, sizeof buf);
    if (n <= 0)
      return;
    bytesSeen_ += static_cast<std::size_t>(n);
    output_.append(buf, static_cast<std::size_t>(n));
    terminal_.feed(std::string_view(buf, static_cast<std::size_t>(n)));
    // libvterm knows no kitty protocol: answer its query before the device
    // attributes, as kitty does.
    if (speaksKitty_ && std::string_view(buf, static_cast<std::size_t>(n)).find("\x1b[?u") !=
                            std::string_view::npos) {
      if (::write(master_, "\x1b[?0u", 5) < 0)
        return;
    }
    // XTVERSION, which libvterm does not answer: the name, where one is set.
    if (!name_.empty() && std::string_view(buf, static_cast<std::size_t>(n)).find("\x1b[>0q") !=
                              std::string_view::npos) {
      std::string version = "\x1bP>|" + name_ + "\x1b\\";
      if (::write(master_, version.data(), version.size()) < 0)
        return;
    }
    std::string reply = terminal_.takeAnswers();
    // A terminal that does not know DECRQSS says nothing to it.
    for (std::size_t at; !answersStatus_ && (at = reply.find("\x1bP")) != std::string::npos;)
      reply.erase(at, reply.find("\x1b\\", at) + 2 - at);
    if (!reply.empty() && ::write(master_, reply.data(), reply.size()) < 0)
      return;
  }

  bool pumpUntil(const std::function<bool()> &done) {
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline)
        return false;
      pump(20);
    }
    return true;
  }

  // 1-based.
  std::string line(int n) const { return terminal_.rowText(n - 1); }

  std::pair<int, int> cursor() const {
    VTermPos pos = terminal_.cursor();
    return {pos.row + 1, pos.col + 1};
  }

  bool panelClear(int top) const {
    for (int n = top; n <= lines_; ++n)
      if (!line(n).empty())
        return false;
    return true;
  }

  void type(const std::string &bytes) {
    ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }

  void resize(int lines, int cols) {
    if (keepsBottom_ && lines < lines_) {
      // As urxvt shrinks: the bottom lines stay, the top ones go to the
      // scrollback, and a cursor pushed off the top is put on the first line.
      VTermPos at = terminal_.cursor();
      int cut = lines_ - lines;
      terminal_.feed("\x1b[" + std::to_string(lines_) + "H" +
                     std::string(static_cast<std::size_t>(cut), '\n') + "\x1b[" +
                     std::to_string(std::max(1, at.row + 1 - cut)) + ";" +
                     std::to_string(at.col + 1) + "H");
    }
    if (stopsAtCursor_ && lines < lines_) {
      // As GNU screen shrinks: the top lines to the scrollback as far as
      // the cursor's line, then the bottom ones cut.
      VTermPos at = terminal_.cursor();
      int cut = lines_ - lines;
      int pushed = std::min(cut, at.row);
      terminal_.feed("\x1b[" + std::to_string(lines_) + "H" +
                     std::string(static_cast<std::size_t>(pushed), '\n') + "\x1b[" +
                     std::to_string(lines + 1) + "H\x1b[J\x1b[" +
                     std::to_string(at.row - pushed + 1) + ";" + std::to_string(at.col + 1) + "H");
    }
    if ((cutsBelow_ || kitty_) && lines < lines_) {
      VTermPos at = terminal_.cursor();
      int cut = lines_ - lines;
      int top = cut - std::min(cut, lines_ - 1 - at.row);
      int cursorRow = at.row - top;
      if (kitty_) {
        int blankBottom = 0;
        while (blankBottom < lines_ && terminal_.rowText(lines_ - 1 - blankBottom).empty())
          ++blankBottom;
        top = cut - std::min(cut, blankBottom);
        cursorRow = std::min(at.row, lines - 1);
      }
      std::string out = "\x1b[0m\x1b[H\x1b[2J";
      for (int n = 0; n < lines; ++n)
        out += "\x1b[" + std::to_string(n + 1) + "H" + terminal_.rowText(top + n);
      out += "\x1b[" + std::to_string(cursorRow + 1) + ";" + std::to_string(at.col + 1) + "H";
      lines_ = lines;
      terminal_.feed("\x1b[H\x1b[2J");
      terminal_.resize(lines, cols);
      terminal_.feed(out);
      cols_ = cols;
      winsize ws{static_cast<unsigned short>(lines), static_cast<unsigned short>(cols), 0, 0};
      ::ioctl(master_, TIOCSWINSZ, &ws);
      return;
    }
    bool rewrap = rewraps_ && cols < cols_;
    lines_ = lines;
    if (rewrap)
      terminal_.resize(lines, cols_);
    std::vector<std::string> rows;
    for (int row = 0; rewrap && row < lines; ++row)
      rows.push_back(terminal_.rowText(row));
    VTermPos at = terminal_.cursor();
    cols_ = cols;
    terminal_.resize(lines, cols);
    if (rewrap)
      rewrapRows(rows, at);
    winsize ws{static_cast<unsigned short>(lines), static_cast<unsigned short>(cols), 0, 0};
    ::ioctl(master_, TIOCSWINSZ, &ws);
  }

  // The rows' text (colours are not kept) written again at the new width.
  void rewrapRows(const std::vector<std::string> &rows, VTermPos at) {
    auto width = static_cast<std::size_t>(cols_);
    std::vector<std::string> wrapped;
    int cursorLine = 0, cursorRowEnd = 0;
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
      const std::string &text = rows[static_cast<std::size_t>(row)];
      int first = static_cast<int>(wrapped.size());
      for (std::size_t from = 0; from == 0 || from < text.size(); from += width)
        wrapped.push_back(text.substr(from, width));
      if (row == at.row) {
        cursorLine = first + at.col / cols_;
        cursorRowEnd = static_cast<int>(wrapped.size()) - 1;
      }
    }
    // The line the cursor's row ends on stays where the cursor was, or the
    // last row's on the last line, or the first row's on the first line as
    // far as the cursor stays on screen.
    int shift = at.row - cursorRowEnd;
    if (rewrapKeeps_ != RewrapKeeps::CURSOR_ROW)
      shift = lines_ - static_cast<int>(wrapped.size());
    std::string out = "\x1b[0m\x1b[H\x1b[2J";
    for (int n = 0; n < static_cast<int>(wrapped.size()); ++n) {
      int line = n + shift;
      if (line >= 0 && line < lines_)
        out += "\x1b[" + std::to_string(line + 1) + "H" + wrapped[static_cast<std::size_t>(n)];
    }
    int cursorAt = rewrapKeeps_ == RewrapKeeps::BOTTOM_CURSOR_ASTRAY
                       ? std::min(cursorLine, lines_ - 1)
                       : cursorLine + shift;
    out += "\x1b[" + std::to_string(cursorAt + 1) + ";" + std::to_string(at.col % cols_ + 1) + "H";
    terminal_.feed(out);
  }

  void hangUp() {
    ::close(master_);
    master_ = -1;
  }

  // The child's exit status (as from waitpid), pumping its output meanwhile.
  std::optional<int> waitExit() {
    auto deadline = std::chrono::steady_clock::now() + PATIENCE;
    while (std::chrono::steady_clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        if (master_ >= 0)
          pump(50);
        return status;
      }
      if (master_ >= 0)
        pump(20);
      else
        ::usleep(20000);
    }
    return std::nullopt;
  }

  termios modes() const {
    termios t{};
    ::tcgetattr(slave_, &t);
    return t;
  }
  const termios &original() const { return original_; }
  std::size_t bytesSeen() const { return bytesSeen_; }
  // Whether the child last switched a mode on (`on`) rather than off.
  std::optional<bool> lastSwitch(std::string_view on, std::string_view off) const {
    std::size_t at = output_.rfind(on), offAt = output_.rfind(off);
    if (at == std::string::npos && offAt == std::string::npos)
      return std::nullopt;
    return at != std::string::npos && (offAt == std::string::npos || at > offAt);
  }
  // Whether the child last switched bracketed paste (DECSET 2004) on or off.
  std::optional<bool> bracketedPaste() const { return lastSwitch("\x1b[?2004h", "\x1b[?2004l"); }
  // The last cursor shape (DECSCUSR) the child sent, if any.
  std::optional<int> lastCursorShape() const {
    std::size_t at = output_.rfind(" q");
    while (at != std::string::npos) {
      std::size_t start = output_.rfind("\x1b[", at);
      if (start != std::string::npos && start + 2 <= at) {
        std::string_view digits(output_.data() + start + 2, at - start - 2);
        if (std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
          return digits.empty() ? 0 : std::stoi(std::string(digits));
      }
      at = at == 0 ? std::string::npos : output_.rfind(" q", at - 1);
    }
    return std::nullopt;
  }
  void answerNoStatusRequests() { answersStatus_ = false; }
  // How often the child switched bracketed paste on.
  std::size_t bracketedPasteOns() const {
    std::size_t count = 0;
    for (std::size_t at = output_.find("\x1b[?2004h"); at != std::string::npos;
         at = output_.find("\x1b[?2004h", at + 1))
      ++count;
    return count;
  }
  // How often the child wrote `bytes`.
  std::size_t countOf(std::string_view bytes) const {
    std::size_t count = 0;
    for (std::size_t at = output_.find(bytes); at != std::string::npos;
         at = output_.find(bytes, at + 1))
      ++count;
    return count;
  }
  void speakKitty() { speaksKitty_ = true; }
  // The terminal answers XTVERSION with this name.
  void nameItself(std::string name) { name_ = std::move(name); }
  // Whether the child last showed the cursor (DECTCEM) rather than hid it.
  std::optional<bool> cursorShown() const {
    std::size_t on = output_.rfind("\x1b[?25h"), off = output_.rfind("\x1b[?25l");
    if (on == std::string::npos && off == std::string::npos)
      return std::nullopt;
    return on != std::string::npos && (off == std::string::npos || on > off);
  }
  pid_t pid() const { return pid_; }
  int masterFd() const { return master_; }
  bool wrote(std::string_view bytes) const { return output_.find(bytes) != std::string::npos; }
  // Bytes for the terminal that do not come from the child (a shell's own).
  void feedLocally(std::string_view bytes) { terminal_.feed(bytes); }

private:
  int master_ = -1, slave_ = -1;
  int lines_, cols_;
  termios original_{};
  test_vterm::Terminal terminal_{lines_, cols_};
  pid_t pid_ = -1;
  std::size_t bytesSeen_ = 0;
  std::string output_; // every byte the child wrote
  bool speaksKitty_ = false;
  bool answersStatus_ = true;
  std::string name_;
  bool keepsBottom_ = false;
  bool stopsAtCursor_ = false;
  bool cutsBelow_ = false;
  bool kitty_ = false;
  bool rewraps_ = false;
  std::string rewrapTold_;
  RewrapKeeps rewrapKeeps_ = RewrapKeeps::CURSOR_ROW;
};

// The key modes a session switches on while it runs (xterm-256color), each
// with what switches it off again.
struct KeyMode {
  const char *name;
  std::string_view on, off;
};
constexpr KeyMode KEY_MODES[] = {
    {"bracketed paste", "\x1b[?2004h", "\x1b[?2004l"},
    {"keypad application mode", "\x1b[?1h\x1b=", "\x1b[?1l\x1b>"},
    {"modifyOtherKeys", "\x1b[>4;1m", "\x1b[>4m"},
    {"Meta sends Escape", "\x1b[?1036h", "\x1b[?1036r"},
};

// libvterm's own cursor shape, as it answers DECRQSS: a blinking block.
constexpr int TERMINALS_OWN_SHAPE = 1;

void expectModesOn(const PtyTerminal &term) {
  for (const KeyMode &m : KEY_MODES)
    EXPECT_EQ(term.lastSwitch(m.on, m.off), true) << m.name;
}

// Every mode off again, and the terminal's own cursor shape given back.
void expectModesOff(const PtyTerminal &term) {
  for (const KeyMode &m : KEY_MODES)
    EXPECT_EQ(term.lastSwitch(m.on, m.off), false) << m.name;
  EXPECT_EQ(term.lastCursorShape(), TERMINALS_OWN_SHAPE);
}

void expectSameModes(const termios &a, const termios &b) {
  EXPECT_EQ(a.c_iflag, b.c_iflag);
  EXPECT_EQ(a.c_oflag, b.c_oflag);
  EXPECT_EQ(a.c_cflag, b.c_cflag);
  EXPECT_EQ(a.c_lflag, b.c_lflag);
  for (int k = 0; k < NCCS; ++k)
    EXPECT_EQ(a.c_cc[k], b.c_cc[k]) << "c_cc[" << k << "]";
}

bool isRaw(const termios &t) {
  return (t.c_lflag & (ECHO | ICANON | ISIG)) == 0;
}

class TtySession : public ::testing::Test {
protected:
  PtyTerminal term{25, 80};

  void waitForPanel(int top = 15, int bottom = 25) {
    ASSERT_TRUE(term.pumpUntil([&] {
      return term.line(top).starts_with("P") && term.line(bottom).ends_with("Z");
    })) << "panel not drawn; line "
        << top << ": '" << term.line(top) << "'";
  }
};

TEST_F(TtySession, PanelTakesTheLastLinesAndGivesThemBack) {
  term.start(panelChild);
  waitForPanel();
  // The shell's text scrolled up just above the panel; rows above the panel
  // were never drawn.
  EXPECT_EQ(term.line(13), "text 20");
  EXPECT_EQ(term.line(1), "text 8");
  EXPECT_EQ(term.line(14), "");
  EXPECT_TRUE(isRaw(term.modes()));
  EXPECT_EQ(term.bracketedPaste(), true);
  expectModesOn(term);

  term.type("\x1b[1;5F");
  ASSERT_TRUE(term.pumpUntil([&] {
    return term.line(20).starts_with("key " + std::to_string(platform::key::CTRL_END));
  })) << term.line(20);
  term.type("\xc3\xa9");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20).starts_with("key 130"); }))
      << term.line(20);
  // A pasted line break is a blank, not Enter.
  term.type("\x1b[200~\r\n\x1b[201~");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "key 32"; })) << term.line(20);

  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
  EXPECT_TRUE(term.panelClear(15));
  EXPECT_EQ(term.line(13), "text 20");
  expectSameModes(term.modes(), term.original());
  EXPECT_EQ(term.bracketedPaste(), false);
  expectModesOff(term);

  term.type("\n");
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
}

TEST_F(TtySession, SigtermRestoresTheTerminal) {
  term.start(panelChild);
  waitForPanel();
  ASSERT_TRUE(isRaw(term.modes()));
  ::kill(term.pid(), SIGTERM);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
  ASSERT_TRUE(term.pumpUntil([&] { return term.panelClear(15); }));
  expectSameModes(term.modes(), term.original());
  EXPECT_EQ(term.cursor(), (std::pair<int, int>{14, 1}));
  EXPECT_EQ(term.line(13), "text 20");
  EXPECT_EQ(term.bracketedPaste(), false);
  expectModesOff(term);
}

// Every signal whose default action ends the process, sent or raised by a
// fault: the terminal comes back as after SIGTERM, then the signal's own
// default action ends the program (a core dump where the system makes one).
struct EndingSignal {
  std::string name;
  int signal;
  char key = 0; // typed to make the child fault; 0: the signal is sent
};

void PrintTo(const EndingSignal &e, std::ostream *os) {
  *os << e.name;
}

std::vector<EndingSignal> endingSignals() {
  return {
      {"SIGTERM", SIGTERM},
      {"SIGHUP", SIGHUP},
      {"SIGINT", SIGINT},
      {"SIGQUIT", SIGQUIT},
      {"SIGUSR1", SIGUSR1},
      {"SIGUSR2", SIGUSR2},
      {"SIGPIPE", SIGPIPE},
      {"SIGALRM", SIGALRM},
      {"SIGVTALRM", SIGVTALRM},
      {"SIGPROF", SIGPROF},
      {"SIGXCPU", SIGXCPU},
      {"SIGXFSZ", SIGXFSZ},
      {"SIGIO", SIGIO},
      {"SIGPWR", SIGPWR},
      {"RealTimeSignal", SIGRTMIN + 3},
      {"SIGSEGV", SIGSEGV},
      {"SIGBUS", SIGBUS},
      {"SIGILL", SIGILL},
      {"SIGFPE", SIGFPE},
      {"SIGABRT", SIGABRT},
      {"SIGTRAP", SIGTRAP},
      {"SIGSYS", SIGSYS},
      {"AWriteToAPageWithNoAccess", SIGSEGV, 'F'},
      {"AStackOverflow", SIGSEGV, 'S'},
  };
}

volatile int overflowDepth = 1 << 30; // deeper than any stack

int overflowStack(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (depth < overflowDepth)
    return overflowStack(depth + 1) + frame[0];
  return frame[0];
}

// 'H' hides the cursor, 'F' and 'S' fault.
void faultOnKey(platform::KeyCode key) {
  if (key == 'H')
    hideCursor();
  if (key == 'F') {
    void *page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
      _exit(6);
    *static_cast<volatile int *>(page) = 1;
  }
  if (key == 'S')
    overflowStack(0);
}

// A program started with every disposition at its default and no core files
// (a sanitizer's own crash handlers put aside too).
void endingSignalChild() {
  rlimit noCore{0, 0};
  ::setrlimit(RLIMIT_CORE, &noCore);
  for (const EndingSignal &e : endingSignals())
    ::signal(e.signal, SIG_DFL);
  panelChildWith(faultOnKey);
}

class EndingSignals : public TtySession, public ::testing::WithParamInterface<EndingSignal> {};

TEST_P(EndingSignals, RestoreTheTerminalThenEndTheProgramByTheSignal) {
  const EndingSignal &c = GetParam();
  term.start(endingSignalChild);
  waitForPanel();
  ASSERT_TRUE(isRaw(term.modes()));
  term.type("H");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20).starts_with("key 72"); }));
  ASSERT_EQ(term.cursorShown(), false);
  if (c.key != 0)
    term.type(std::string(1, c.key));
  else
    ::kill(term.pid(), c.signal);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), c.signal) << strsignal(WTERMSIG(*status));
  ASSERT_TRUE(term.pumpUntil([&] { return term.panelClear(15); }));
  expectSameModes(term.modes(), term.original());
  EXPECT_EQ(term.cursor(), (std::pair<int, int>{14, 1}));
  EXPECT_EQ(term.cursorShown(), true);
  EXPECT_EQ(term.bracketedPaste(), false);
  expectModesOff(term);
  EXPECT_EQ(term.line(13), "text 20");
}

INSTANTIATE_TEST_SUITE_P(Signals, EndingSignals, ::testing::ValuesIn(endingSignals()),
                         [](const auto &info) { return info.param.name; });

bool callerHandlerRan = false;

// A caller that ignores SIGPIPE (as a shell pipeline may) and handles
// SIGUSR1 itself: both stay as it set them.
void callerDispositionsChild() {
  ::signal(SIGPIPE, SIG_IGN);
  ::signal(SIGUSR1, [](int) { callerHandlerRan = true; });
  for (int k = 1; k <= 20; ++k)
    writeOut("text " + std::to_string(k) + "\n");
  if (!platform::startSession(15).ok)
    _exit(2);
  writeText(15, 1, "P");
  writeText(25, 80, "Z");
  for (;;) {
    platform::waitForKey();
    std::optional<platform::KeyCode> key = platform::takeKey();
    if (key == 'q')
      break;
    if (key)
      writeText(20, 1, "key " + std::to_string(*key) + "     ");
  }
  platform::endSession();
  _exit(callerHandlerRan ? 42 : 3);
}

TEST_F(TtySession, SignalsTheCallerIgnoresOrHandlesStayTheCallers) {
  term.start(callerDispositionsChild);
  waitForPanel();
  ::kill(term.pid(), SIGPIPE);
  ::kill(term.pid(), SIGUSR1);
  term.type("x");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20).starts_with("key 120"); }));
  EXPECT_TRUE(isRaw(term.modes()));
  term.type("q");
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status)) << "signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 42);
  expectSameModes(term.modes(), term.original());
}

// A frame cut short just after scrolling a band of the panel: the region is
// set and its reset has not gone out yet.
void cutFrameChild() {
  for (int k = 1; k <= 20; ++k)
    writeOut("text " + std::to_string(k) + "\n");
  if (!platform::startSession(15).ok)
    _exit(2);
  writeText(15, 1, "P");
  writeText(25, 80, "Z");
  platform::waitTicks(1);
  writeOut(platform::escape::scrollRegion(16, 24) + platform::escape::scrollUp(1) + "cut");
  for (;;)
    ::pause();
}

// Whether a line feed on the terminal's last line scrolls the whole screen,
// as it does once no region is set.
bool regionIsWhole(PtyTerminal &term) {
  term.feedLocally("\x1b[25H");
  std::string second = term.line(2);
  term.feedLocally("\n");
  return term.line(1) == second && term.line(25).empty();
}

TEST_F(TtySession, ASignalMidFrameLeavesNoScrollRegion) {
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGTSTP}) {
    PtyTerminal t{25, 80};
    t.start(cutFrameChild);
    ASSERT_TRUE(t.pumpUntil([&] { return t.wrote("\x1b[16;24r\x1b[Scut"); })) << strsignal(sig);
    t.pump(50);
    ::kill(t.pid(), sig);
    // Outside a job-control shell the stop itself is discarded; the terminal
    // is given back all the same.
    if (sig != SIGTSTP) {
      std::optional<int> status = t.waitExit();
      ASSERT_TRUE(status && WIFSIGNALED(*status)) << strsignal(sig);
    }
    ASSERT_TRUE(t.pumpUntil([&] { return t.panelClear(15); })) << strsignal(sig);
    t.pump(50);
    EXPECT_EQ(t.line(13), "text 20") << strsignal(sig);
    EXPECT_TRUE(regionIsWhole(t)) << strsignal(sig);
  }
}

// The same check finds a region left set: the test above can fail.
TEST_F(TtySession, ARegionLeftSetKeepsTheLastLineFromScrollingTheScreen) {
  term.feedLocally("\x1b[1Hfirst\x1b[2Hsecond\x1b[16;24r");
  EXPECT_FALSE(regionIsWhole(term));
}

TEST_F(TtySession, ResizeRedrawsAtTheNewBottom) {
  term.start(panelChild);
  waitForPanel();
  term.resize(30, 80);
  waitForPanel(20, 30);
  term.resize(8, 80);
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(8).starts_with("Terminal too small"); }))
      << term.line(8);
  term.resize(25, 100);
  waitForPanel(15, 25);
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(25).empty() && term.line(15).empty(); }));
  // The panel is erased before the modes go back: compare them once the
  // child says the session has ended.
  ASSERT_TRUE(term.pumpUntil([&] {
    for (int row = 1; row <= 25; ++row)
      if (term.line(row).find("END") != std::string::npos)
        return true;
    return false;
  }));
  expectSameModes(term.modes(), term.original());
}

// A resize of a terminal that keeps its content at the top as it grows (as
// xterm, tmux and kitty do, and libvterm without a scrollback), and pushes
// lines off the top as it shrinks only as far as the cursor must stay on
// screen. Whatever the terminal did, one panel is left, on the last lines,
// with the shell's text where the terminal put it, and the exit gives the
// cursor back right under that text.
struct ResizeCase {
  const char *name;
  int textLines; // the shell's, before the panel starts
  int lines, cols;
};

void PrintTo(const ResizeCase &c, std::ostream *os) {
  *os << c.name;
}

class Resizes : public TtySession, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(Resizes, LeaveOnePanelAtTheBottomAndTheShellTextWhereItWas) {
  const ResizeCase &c = GetParam();
  shellTextLines = c.textLines;
  term.start(panelChild);
  shellTextLines = 20;
  waitForPanel();
  // The panel's cursor (row 25, an underline) is on the last line.
  ASSERT_EQ(term.cursor().first, 25);
  term.resize(c.lines, c.cols);
  int top = c.lines - 10;
  waitForPanel(top, c.lines);
  // Where the terminal put the shell's text: up by as much as the cursor on
  // the last line had to go up.
  int shift = std::min(0, c.lines - 25);
  int firstText = std::max(1, c.textLines - 12); // the first one still shown at start
  int lastTextLine = std::min(c.textLines, 13) + shift;
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(c.lines) == std::string(79, ' ') + "Z"; }));
  for (int n = 1; n <= c.lines; ++n) {
    std::string expected;
    int text = firstText + (n - 1) - shift;
    if (n <= lastTextLine && text >= 1)
      expected = "text " + std::to_string(text);
    if (n == top)
      expected = "P";
    if (n == c.lines)
      expected = std::string(79, ' ') + "Z";
    EXPECT_EQ(term.line(n), expected) << "line " << n;
  }
  term.type("q");
  int home = std::max(1, lastTextLine + 1);
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(home) == "END"; }))
      << "line " << home << ": '" << term.line(home) << "'";
  for (int n = home + 1; n <= c.lines; ++n)
    EXPECT_EQ(term.line(n), "") << "line " << n;
  if (lastTextLine >= 1) {
    EXPECT_EQ(term.line(lastTextLine), "text " + std::to_string(c.textLines));
  }
  expectModesOff(term);
}

INSTANTIATE_TEST_SUITE_P(Table, Resizes,
                         ::testing::Values(ResizeCase{"GrowByLines", 20, 30, 80},
                                           ResizeCase{"GrowByColumns", 20, 25, 100},
                                           ResizeCase{"GrowByLinesAndColumns", 20, 32, 120},
                                           ResizeCase{"ShrinkByLines", 20, 21, 80},
                                           ResizeCase{"ShrinkToThePanelAlone", 20, 11, 80},
                                           ResizeCase{"ShrinkByLinesAndColumnsGrowByColumns", 20,
                                                      22, 90},
                                           ResizeCase{"GrowWithLittleText", 3, 31, 80},
                                           ResizeCase{"ShrinkWithLittleText", 3, 23, 80}),
                         [](const auto &info) { return std::string(info.param.name); });

// Too small, then big enough again: the notice goes, and the panel comes back
// at the bottom under the shell's text.
TEST_F(TtySession, TooSmallThenGrownAgainLeavesOnePanel) {
  term.start(panelChild);
  waitForPanel();
  term.resize(25, 60);
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(25).starts_with("Terminal too small"); }));
  term.resize(28, 80);
  waitForPanel(18, 28);
  EXPECT_EQ(term.line(13), "text 20");
  for (int n = 14; n < 18; ++n)
    EXPECT_EQ(term.line(n), "") << "line " << n;
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
  for (int n = 15; n <= 28; ++n)
    EXPECT_EQ(term.line(n), "") << "line " << n;
}

// Too few lines for the panel: the notice takes the last line alone, and
// the shell's text the terminal kept above it stays, there and once the
// panel is back (here the hidden cursor waits on the panel's first line, so
// a shrink keeps the lines above it, as tmux and xterm do). While the
// notice shows, the cursor waits under the user's text, so a further shrink
// cuts the notice's line, not the text.
class TooFewLines : public TtySession, public ::testing::WithParamInterface<std::vector<int>> {};

TEST_P(TooFewLines, KeepTheShellTextAboveTheNotice) {
  term.cutBelowCursorOnShrink();
  hideCursorFromTheStart = true;
  term.start(panelChild);
  hideCursorFromTheStart = false;
  waitForPanel();
  auto screen = [&](int lines) {
    std::string text;
    for (int n = 1; n <= lines; ++n)
      text += std::to_string(n) + ": '" + term.line(n) + "'\n";
    return text;
  };
  ASSERT_EQ(term.line(13), "text 20") << screen(25);
  for (int lines : GetParam()) {
    std::size_t before = term.bytesSeen();
    term.resize(lines, 80);
    ASSERT_TRUE(term.pumpUntil([&] {
      return term.bytesSeen() > before && term.line(lines).starts_with("Terminal too small");
    })) << screen(lines);
    for (int n = 1; n <= 6; ++n)
      EXPECT_EQ(term.line(n), "text " + std::to_string(14 + n)) << screen(lines);
  }
  term.resize(25, 80);
  waitForPanel();
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(term.line(n), "text " + std::to_string(14 + n)) << screen(25);
  for (int n = 7; n < 15; ++n)
    EXPECT_EQ(term.line(n), "") << "line " << n;
  // The prompt comes back right under the text.
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(7) == "END"; })) << screen(25);
}

INSTANTIATE_TEST_SUITE_P(Shrinks, TooFewLines,
                         ::testing::Values(std::vector<int>{8}, std::vector<int>{8, 7}),
                         [](const auto &info) {
                           return info.param.size() == 1 ? std::string("Once")
                                                         : std::string("ThenOneLineLess");
                         });

// kitty pushes lines off the top as it shrinks but leaves the cursor on
// its line number, so the cursor's report says nothing moved: the old
// panel's lines, now higher up, go all the same, the user's text above them
// stays in one piece, and the prompt comes back right under it.
TEST_F(TtySession, AShrinkThatLeavesTheCursorWhereItWasLeavesNoOldLines) {
  term.shrinkLikeKitty();
  hideCursorFromTheStart = true;
  fullWidthRows = true;
  term.start(panelChild);
  hideCursorFromTheStart = false;
  fullWidthRows = false;
  waitForPanel();
  ASSERT_EQ(term.line(13), "text 20");
  // The old panel's lines look like the new one's: wait for the answer.
  std::size_t before = term.bytesSeen();
  term.resize(18, 80);
  ASSERT_TRUE(term.pumpUntil([&] { return term.bytesSeen() > before; }));
  for (std::size_t seen = 0; seen != term.bytesSeen();) {
    seen = term.bytesSeen();
    term.pump(150);
  }
  waitForPanel(8, 18);
  auto screen = [&] {
    std::string text;
    for (int n = 1; n <= 18; ++n)
      text += std::to_string(n) + ": '" + term.line(n) + "'\n";
    return text;
  };
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(7).empty() && term.line(6) == "text 20"; }))
      << screen();
  for (int n = 1; n <= 6; ++n)
    EXPECT_EQ(term.line(n), "text " + std::to_string(14 + n)) << screen();
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(7) == "END"; })) << screen();
  for (int n = 8; n <= 18; ++n)
    EXPECT_EQ(term.line(n), "") << "line " << n;
}

// A terminal that rewraps rows into a narrower window (VTE, alacritty): the
// panel's rows above the cursor take two lines each and push the user's text
// up. None of them stays, above the notice or above the panel drawn again
// once the window is wide enough, and the exit puts the prompt right under
// the user's text. The parameter is the variable the terminal is told by.
struct RewrapCase {
  const char *name;
  const char *told; // what the terminal puts in the environment
  PtyTerminal::RewrapKeeps keeps;
};

class Rewrapped : public TtySession, public ::testing::WithParamInterface<RewrapCase> {};

constexpr PtyTerminal::RewrapKeeps CURSOR_ROW = PtyTerminal::RewrapKeeps::CURSOR_ROW;
constexpr PtyTerminal::RewrapKeeps BOTTOM = PtyTerminal::RewrapKeeps::BOTTOM;
constexpr PtyTerminal::RewrapKeeps BOTTOM_CURSOR_ASTRAY =
    PtyTerminal::RewrapKeeps::BOTTOM_CURSOR_ASTRAY;

TEST_P(Rewrapped, RowsRewrappedIntoANarrowerWindowAreErased) {
  term.rewrapOnNarrowing(GetParam().told, GetParam().keeps);
  fullWidthRows = true;
  term.start(panelChild);
  fullWidthRows = false;
  waitForPanel();
  ASSERT_EQ(term.cursor(), (std::pair<int, int>{25, 1}));
  // Above line `below`, only the user's text, from the top and in one
  // piece, ending with its last line: the line it ends on, or 0.
  auto textThenOnly = [&](int below) {
    int lastText = 0;
    for (int n = 1; n < below; ++n) {
      std::string line = term.line(n);
      if (line.starts_with("text ") && lastText == n - 1)
        lastText = n;
      else if (!line.empty())
        return 0;
    }
    return lastText > 0 && term.line(lastText) == "text 20" ? lastText : 0;
  };
  term.resize(25, 60);
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(25).starts_with("Terminal too small"); }));
  auto screen = [&] {
    std::string text;
    for (int n = 1; n <= 25; ++n)
      text += std::to_string(n) + ": '" + term.line(n) + "'\n";
    return text;
  };
  EXPECT_GT(textThenOnly(25), 0) << "a row of ours is left\n" << screen();
  term.resize(25, 80);
  waitForPanel();
  int lastText = 0;
  ASSERT_TRUE(term.pumpUntil([&] {
    lastText = textThenOnly(15);
    return lastText > 0;
  })) << screen();
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(lastText + 1) == "END"; }))
      << "line " << lastText + 1 << ": '" << term.line(lastText + 1) << "'";
  for (int n = lastText + 2; n <= 25; ++n)
    EXPECT_EQ(term.line(n), "") << "line " << n;
}

INSTANTIATE_TEST_SUITE_P(Terminals, Rewrapped,
                         ::testing::Values(RewrapCase{"VTE", "VTE_VERSION=7006", CURSOR_ROW},
                                           RewrapCase{"alacritty", "ALACRITTY_WINDOW_ID=1", BOTTOM},
                                           RewrapCase{"urxvt", "TERM=rxvt-unicode-256color", BOTTOM},
                                           RewrapCase{"screen", "TERM=screen-256color", BOTTOM},
                                           RewrapCase{"kitty", "KITTY_WINDOW_ID=1",
                                                      BOTTOM_CURSOR_ASTRAY}),
                         [](const auto &info) { return std::string(info.param.name); });

// A terminal that pulls lines back from its scrollback as it grows: a
// shrink had pushed lines of ours there, the grow brings them back above the
// new panel. They go; the user's text above stays, and the exit puts the
// prompt right under it. urxvt also keeps its bottom lines as it shrinks,
// GNU screen pushes lines off the top only as far as the cursor's line
// (libvterm keeps the cursor's line, as tmux does).
enum class ShrinkKind { KEEPS_CURSOR, KEEPS_BOTTOM, STOPS_AT_CURSOR };

class PulledBack : public TtySession, public ::testing::WithParamInterface<ShrinkKind> {};

TEST_P(PulledBack, LinesOfOursPulledBackFromTheScrollbackAreErased) {
  // With the cursor hidden it waits on the panel's first line, which such a
  // shrink pushes off the top (or, in screen, up to the first line).
  if (GetParam() == ShrinkKind::KEEPS_BOTTOM)
    term.keepBottomOnShrink();
  if (GetParam() == ShrinkKind::STOPS_AT_CURSOR)
    term.stopAtCursorOnShrink();
  hideCursorFromTheStart = GetParam() != ShrinkKind::KEEPS_CURSOR;
  term.keepScrollback();
  term.start(panelChild);
  hideCursorFromTheStart = false;
  waitForPanel();
  // Each resize taken alone: the program has answered it before the next.
  auto resizeAndSettle = [&](int lines) {
    std::size_t before = term.bytesSeen();
    term.resize(lines, 80);
    ASSERT_TRUE(term.pumpUntil([&] { return term.bytesSeen() > before; }));
    for (std::size_t seen = 0; seen != term.bytesSeen();) {
      seen = term.bytesSeen();
      term.pump(150);
    }
  };
  resizeAndSettle(18);
  waitForPanel(8, 18);
  resizeAndSettle(8);
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(8).starts_with("Terminal too small"); }));
  // GNU screen keeps a screen erased from its top-left corner in its
  // history and brings it back as the window grows: nothing erases so.
  EXPECT_FALSE(term.wrote("\x1b[1;1H\x1b[J"));
  EXPECT_FALSE(term.wrote("\x1b[H\x1b[J"));
  resizeAndSettle(25);
  waitForPanel(15, 25);
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(25) == std::string(79, ' ') + "Z"; }));
  int lastText = 0;
  for (int n = 1; n < 15; ++n) {
    std::string line = term.line(n);
    if (line.empty())
      continue;
    ASSERT_TRUE(line.starts_with("text ")) << "line " << n << ": '" << line << "'";
    ASSERT_EQ(lastText, n - 1) << "the user's text in one piece, from the top; line " << n;
    lastText = n;
  }
  ASSERT_GT(lastText, 0);
  EXPECT_EQ(term.line(lastText), "text 20");
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(lastText + 1) == "END"; }))
      << "line " << lastText + 1 << ": '" << term.line(lastText + 1) << "'";
  for (int n = lastText + 2; n <= 25; ++n)
    EXPECT_EQ(term.line(n), "") << "line " << n;
}

INSTANTIATE_TEST_SUITE_P(Shrinks, PulledBack,
                         ::testing::Values(ShrinkKind::KEEPS_CURSOR, ShrinkKind::KEEPS_BOTTOM,
                                           ShrinkKind::STOPS_AT_CURSOR),
                         [](const auto &info) {
                           switch (info.param) {
                           case ShrinkKind::KEEPS_BOTTOM:
                             return std::string("KeepingTheBottom");
                           case ShrinkKind::STOPS_AT_CURSOR:
                             return std::string("StoppingAtTheCursor");
                           default:
                             return std::string("KeepingTheCursor");
                           }
                         });

// Two resizes the program takes as one: the size ends as it began, but the
// narrower terminal in between cut the panel's right part off.
TEST_F(TtySession, ResizeBackToTheSameSizeRedraws) {
  term.start(panelChild);
  waitForPanel();
  term.resize(25, 60);
  term.resize(25, 80);
  waitForPanel();
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
}

// Narrower than the panel: the panel's lines still show what was drawn there
// before the resize. The notice replaces all of it, and the exit clears it.
TEST_F(TtySession, TooSmallShowsOnlyTheNoticeAndExitClearsThePanelLines) {
  term.start(panelChild);
  waitForPanel();
  term.type("x");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20).starts_with("key 120"); }));
  term.resize(25, 60);
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(25).starts_with("Terminal too small"); }))
      << term.line(25);
  for (int n = 15; n < 25; ++n)
    EXPECT_EQ(term.line(n), "") << "line " << n;
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
  for (int n = 15; n <= 25; ++n)
    EXPECT_EQ(term.line(n), "") << "line " << n;
  expectSameModes(term.modes(), term.original());
  expectModesOff(term);
}

TEST_F(TtySession, HangupEndsTheProgramWithoutWaiting) {
  term.start(panelChild);
  waitForPanel();
  term.hangUp();
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status) << "the child waited on a terminal that went away";
  EXPECT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGHUP);
}

// Under nohup the hang-up comes only as end of file or EIO on the terminal:
// the program learns of it as a result and ends itself, with a status of its
// own choosing that says which check failed.
void nohupPanelChild() {
  ::signal(SIGHUP, SIG_IGN);
  if (!platform::startSession(15).ok)
    _exit(2);
  writeText(15, 1, "P");
  writeText(25, 80, "Z");
  platform::waitForKey();
  if (platform::takeKey() != platform::key::HANGUP)
    _exit(3);
  if (!platform::terminalHungUp() || platform::sessionActive())
    _exit(4);
  // From now on nothing waits on the terminal or writes to it.
  writeText(20, 1, "after the hang-up");
  platform::discardPendingKeys();
  if (!platform::waitForKey() || platform::takeKey() != platform::key::HANGUP)
    _exit(5);
  platform::waitTicks(1);
  platform::endSession();
  _exit(42);
}

TEST_F(TtySession, HangupUnderNohupReachesTheProgramAsAResult) {
  term.start(nohupPanelChild);
  waitForPanel();
  term.hangUp();
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status) << "the child waited on a terminal that went away";
  ASSERT_TRUE(WIFEXITED(*status)) << "signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 42);
}

// The real clock's hooks: each runs on the edges of every wait until it alone
// is removed.
void tickHooksChild() {
  int a = 0, b = 0;
  platform::TickHookId first = platform::addTickHook([&a] { ++a; });
  platform::addTickHook([&b] { ++b; });
  platform::waitTicks(3);
  if (a < 3 || b < a - 1) // b may have been added just after an edge
    _exit(3);
  platform::removeTickHook(first);
  int aAtRemoval = a, bAtRemoval = b;
  platform::sleepMicroseconds(120000); // two edges at least
  if (a != aAtRemoval || b < bAtRemoval + 2)
    _exit(4);
  _exit(42);
}

TEST_F(TtySession, TickHooksAreRemovedOneByOne) {
  term.start(tickHooksChild);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 42);
}

// A hook that says when it is due is run for every edge all the same, but
// in bursts at its due edges (and at the wait's end), not once per edge.
void dueHookChild() {
  std::vector<std::uint32_t> ranAt;
  std::uint32_t added = platform::tickCount();
  platform::addTickHook([&ranAt] { ranAt.push_back(platform::tickCount()); },
                        [&ranAt] { return ranAt.size() % 9 == 0 ? 9u : 9u - ranAt.size() % 9; });
  platform::waitTicks(20);
  std::uint32_t now = platform::tickCount();
  if (ranAt.size() != now - added)
    _exit(3); // every edge counted
  std::set<std::uint32_t> wakes(ranAt.begin(), ranAt.end());
  if (wakes.size() > 4)
    _exit(4); // woken at each edge
  _exit(42);
}

TEST_F(TtySession, AHookThatSaysWhenItIsDueSeesEveryEdgeWithoutAWakeForEach) {
  term.start(dueHookChild);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFEXITED(*status));
  EXPECT_EQ(WEXITSTATUS(*status), 42);
}

// A job-control shell in miniature: the panel runs in its own foreground
// process group, so a stop really stops it; the shell reports the stop on
// `report` and continues the job when `resume` brings a byte.
void shellWithJob(int report, int resume, void (*jobBody)() = panelChild) {
  ::signal(SIGTTOU, SIG_IGN);
  pid_t job = ::fork();
  if (job == 0) {
    ::setpgid(0, 0);
    ::signal(SIGTTOU, SIG_DFL);
    ::close(report);
    ::close(resume);
    jobBody();
  }
  ::setpgid(job, job);
  ::tcsetpgrp(STDIN_FILENO, job);
  for (;;) {
    int status = 0;
    if (::waitpid(job, &status, WUNTRACED) != job)
      _exit(7);
    if (!WIFSTOPPED(status))
      _exit(WIFEXITED(status) ? WEXITSTATUS(status) : 8);
    ::tcsetpgrp(STDIN_FILENO, ::getpgrp());
    char c = 'S';
    if (::write(report, &c, 1) != 1 || ::read(resume, &c, 1) != 1)
      _exit(9);
    ::tcsetpgrp(STDIN_FILENO, job);
    ::kill(-job, SIGCONT);
  }
}

TEST_F(TtySession, StopGivesTheTerminalBackAndContinueTakesItAgain) {
  int report[2], resume[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(resume), 0);
  term.start([&] {
    ::close(report[0]);
    ::close(resume[1]);
    shellWithJob(report[1], resume[0]);
  });
  ::close(report[1]);
  ::close(resume[0]);
  waitForPanel();
  ASSERT_TRUE(isRaw(term.modes()));

  term.type("\x1a"); // Ctrl+Z is a key in raw mode: the stop comes from outside
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20).starts_with("key 26"); }));
  pid_t job = 0;
  // The job's group is the one in the foreground of the pty.
  ASSERT_TRUE(term.pumpUntil([&] {
    job = ::tcgetpgrp(term.masterFd());
    return job > 0 && job != term.pid();
  }));
  ::kill(-job, SIGTSTP);
  char c = 0;
  ASSERT_EQ(::read(report[0], &c, 1), 1);
  ASSERT_TRUE(term.pumpUntil([&] { return term.panelClear(15); }));
  expectSameModes(term.modes(), term.original());
  EXPECT_EQ(term.cursor(), (std::pair<int, int>{14, 1}));
  EXPECT_EQ(term.bracketedPaste(), false);
  expectModesOff(term);

  ASSERT_EQ(::write(resume[1], "c", 1), 1);
  waitForPanel();
  EXPECT_TRUE(isRaw(term.modes()));
  EXPECT_EQ(term.bracketedPaste(), true);
  expectModesOn(term);
  EXPECT_TRUE(term.line(20).starts_with("key 26")) << "the whole panel is drawn anew";
  EXPECT_EQ(term.line(13), "text 20");

  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
  expectSameModes(term.modes(), term.original());
  EXPECT_EQ(term.bracketedPaste(), false);
  expectModesOff(term);
  // Meta's own setting was kept once for each time it was switched on.
  EXPECT_EQ(term.countOf("\x1b[?1036s"), 2u);
  term.type("\n");
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  ::close(report[0]);
  ::close(resume[1]);
}

// SIGSTOP cannot be caught: the shell has had the terminal meanwhile and may
// have switched bracketed paste off, so the continue switches it on again.
// A paste cut off by the stop is over: the CR after it is Enter again.
TEST_F(TtySession, ContinueAfterAnUncaughtStopSwitchesPasteOnAgain) {
  term.start(panelChild);
  waitForPanel();
  term.type("\x1b[200~x");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20).starts_with("key 120"); }));
  std::size_t ons = term.bracketedPasteOns();
  ::kill(term.pid(), SIGSTOP);
  ::kill(term.pid(), SIGCONT);
  ASSERT_TRUE(term.pumpUntil([&] { return term.bracketedPasteOns() > ons; }));
  EXPECT_EQ(term.bracketedPaste(), true);
  expectModesOn(term);
  // Switched on again, Meta's setting is not kept again: ours would be kept.
  EXPECT_EQ(term.countOf("\x1b[?1036s"), 1u);
  term.type("\r");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "key 13"; })) << term.line(20);
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
  EXPECT_EQ(term.bracketedPaste(), false);
  expectModesOff(term);
}

// Where the terminal does not say which cursor shape it has, the exit leaves
// the shape alone unless the program changed it, then asks for the default.
TEST_F(TtySession, WithoutAShapeReplyTheExitSendsAShapeOnlyIfOneWasSent) {
  term.answerNoStatusRequests();
  hideCursorFromTheStart = true;
  term.start(panelChild);
  hideCursorFromTheStart = false;
  waitForPanel();
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
  EXPECT_EQ(term.lastCursorShape(), std::nullopt);
}

TEST_F(TtySession, WithoutAShapeReplyTheExitAfterAShapeOfOursSendsTheDefault) {
  term.answerNoStatusRequests();
  term.start(panelChild); // the underline cursor on row 25
  waitForPanel();
  ASSERT_TRUE(term.pumpUntil([&] { return term.lastCursorShape() == 3; }));
  ::kill(term.pid(), SIGTERM);
  ASSERT_TRUE(term.waitExit());
  EXPECT_EQ(term.lastCursorShape(), 0);
}

// Typed keys that come as the key modes' sequences: keypad Enter, Ctrl+Enter.
TEST_F(TtySession, KeypadEnterIsEnterAndCtrlEnterIsItsOwnKey) {
  term.start(panelChild);
  waitForPanel();
  term.type("\x1bOM");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "key 13"; })) << term.line(20);
  term.type("\x1b[27;5;13~");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "key 10"; })) << term.line(20);
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
  term.type("\n");
  ASSERT_TRUE(term.waitExit());
}

// Keys typed while the program is busy wait for it in order: a burst of 40
// pressed keys keeps its first 32, and a paste after them is kept whole by
// its own bound. The child takes nothing until the test has typed it all.
TEST_F(TtySession, KeysTypedAheadWaitInOrderUpToTheirBoundAndAPasteBesideThem) {
  int go[2];
  ASSERT_EQ(::pipe(go), 0);
  term.start([&go] {
    ::close(go[1]);
    if (!platform::startSession(15).ok)
      _exit(2);
    writeText(15, 1, "P");
    writeText(25, 80, "Z");
    platform::waitForKey(platform::tickCount()); // sends the frame
    char c;
    while (::read(go[0], &c, 1) < 0 && errno == EINTR) {
    }
    for (int round = 0; round < 2; ++round) {
      std::string pressed;
      std::size_t pasted = 0;
      while (platform::keyPending()) {
        bool fromPaste = platform::pastedKeyNext();
        std::optional<platform::KeyCode> key = platform::takeKey();
        if (fromPaste)
          ++pasted;
        else if (key)
          pressed += static_cast<char>(*key);
      }
      writeText(20 + round, 1, pressed + " " + std::to_string(pasted));
      platform::waitForKey();
    }
    platform::endSession();
    _exit(0);
  });
  ::close(go[0]);
  waitForPanel();
  const std::string burst = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMN";
  term.type(burst + "\x1b[200~" + std::string(50, 'x') + "\x1b[201~");
  ASSERT_EQ(::write(go[1], "g", 1), 1);
  ::close(go[1]);
  std::string kept = burst.substr(0, 32) + " 50";
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == kept; })) << term.line(20);
  // Once taken, there is room again.
  term.type("xyz");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(21) == "xyz 0"; })) << term.line(21);
  term.type("q");
  ASSERT_TRUE(term.waitExit());
}

// xterm's eightBitInput sends Alt+C as E3: Alt under LANG=C, where no typed
// byte above 0x7F is a character; the same byte is a character in Latin-1.
TEST_F(TtySession, AnEightBitMetaByteIsAltOnlyInAnAsciiOnlyLocale) {
  term.start([] {
    ::setenv("LANG", "C", 1);
    panelChild();
  });
  waitForPanel();
  term.type("\xe3");
  std::string altC = "key " + std::to_string(platform::key::ALT_C);
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == altC; })) << term.line(20);
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
}

TEST_F(TtySession, AnEightBitByteIsACharacterInALatin1Locale) {
  term.start([] {
    ::setenv("LANG", "de_DE.ISO-8859-1", 1);
    panelChild();
  });
  waitForPanel();
  term.type("\xe9");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "key 130"; })) << term.line(20);
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
}

// xterm with TERM=vt220: the name gives no key mode, XTVERSION's answer
// does; a terminal that does not answer gets none.
TEST_F(TtySession, ModifyOtherKeysWhereTheTerminalNamesItselfXterm) {
  for (const char *name : {"XTerm(390)", ""}) {
    PtyTerminal vt220(25, 80);
    vt220.nameItself(name);
    vt220.start([] {
      ::setenv("TERM", "vt220", 1);
      panelChild();
    });
    ASSERT_TRUE(vt220.pumpUntil([&] {
      return vt220.line(15).starts_with("P") && vt220.line(25).ends_with("Z");
    })) << name;
    vt220.type("\x1b[27;5;13~");
    ASSERT_TRUE(vt220.pumpUntil([&] { return vt220.line(20) == "key 10"; })) << vt220.line(20);
    vt220.type("q");
    ASSERT_TRUE(vt220.pumpUntil([&] { return vt220.line(14) == "END"; })) << name;
    vt220.type("\n");
    ASSERT_TRUE(vt220.waitExit());
    EXPECT_EQ(vt220.countOf("\x1b[>0q"), 1u) << "asked once, with the start-up queries";
    bool xterm = *name != '\0';
    EXPECT_EQ(vt220.countOf("\x1b[>4;1m"), xterm ? 1u : 0u) << name;
    EXPECT_EQ(vt220.lastSwitch("\x1b[>4;1m", "\x1b[>4m"),
              xterm ? std::optional(false) : std::nullopt)
        << "given back at exit";
  }
}

// With kitty's protocol Ctrl+Enter and Alt are told apart already: neither
// modifyOtherKeys nor Meta's setting is touched.
TEST_F(TtySession, WithKittysProtocolTheXtermKeyModesStayOff) {
  term.speakKitty();
  term.start(panelChild);
  waitForPanel();
  term.type("q");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(14) == "END"; })) << term.line(14);
  term.type("\n");
  ASSERT_TRUE(term.waitExit());
  EXPECT_EQ(term.countOf("\x1b[>4;1m"), 0u);
  EXPECT_EQ(term.countOf("\x1b[?1036"), 0u);
  EXPECT_EQ(term.lastSwitch("\x1b[?1h\x1b=", "\x1b[?1l\x1b>"), false);
}

// A program that may hold unsaved work: it draws the panel, reads keys until
// HANGUP, then reports on `report` what it saw ("H" hung up and the session
// over) and ends by a held signal. With `linger` it then waits to be killed.
void unsavedWorkChild(bool unsaved, int report, bool linger) {
  // Started as from an interactive shell: a background start ignores these.
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGQUIT, SIG_DFL);
  for (int k = 1; k <= 20; ++k)
    writeOut("text " + std::to_string(k) + "\n");
  platform::setUnsavedWorkCheck([unsaved] { return unsaved; });
  if (!platform::startSession(15).ok)
    _exit(2);
  writeText(15, 1, "P");
  writeText(25, 80, "Z");
  for (;;) {
    platform::waitForKey();
    if (platform::takeKey() == platform::key::HANGUP)
      break;
  }
  char seen = platform::terminalHungUp() && !platform::sessionActive() ? 'H' : 'x';
  if (::write(report, &seen, 1) != 1)
    _exit(5);
  while (linger)
    ::pause();
  platform::endByHeldSignal();
  _exit(42); // reached only when no signal was held back
}

struct UnsavedWork : TtySession {
  int report[2] = {-1, -1};
  void start(bool unsaved, bool linger = false) {
    ASSERT_EQ(::pipe(report), 0);
    term.start([&] {
      ::close(report[0]);
      unsavedWorkChild(unsaved, report[1], linger);
    });
    ::close(report[1]);
    waitForPanel();
  }
  // What the child reported; empty when it ended without reporting.
  std::string reported() {
    std::string text;
    char c;
    while (::read(report[0], &c, 1) == 1)
      text += c;
    return text;
  }
  ~UnsavedWork() override {
    if (report[0] >= 0)
      ::close(report[0]);
  }
};

TEST_F(UnsavedWork, SigtermEndsTheSessionAsAHangUpAndTheProgramThenEndsByIt) {
  start(true);
  ::kill(term.pid(), SIGTERM);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
  EXPECT_EQ(reported(), "H") << "the program's own code ran after the signal";
  ASSERT_TRUE(term.pumpUntil([&] { return term.panelClear(15); }));
  expectSameModes(term.modes(), term.original());
  EXPECT_EQ(term.cursor(), (std::pair<int, int>{14, 1}));
  EXPECT_EQ(term.line(13), "text 20");
}

TEST_F(UnsavedWork, WithoutUnsavedWorkSigtermEndsTheProgramInTheHandler) {
  start(false);
  ::kill(term.pid(), SIGTERM);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGTERM);
  EXPECT_EQ(reported(), "");
  ASSERT_TRUE(term.pumpUntil([&] { return term.panelClear(15); }));
  expectSameModes(term.modes(), term.original());
}

TEST_F(UnsavedWork, SigintIsNeverHeldBack) {
  start(true);
  ::kill(term.pid(), SIGINT);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGINT);
  EXPECT_EQ(reported(), "");
}

TEST_F(UnsavedWork, OnlySigtermAndSighupAreHeldBack) {
  start(true);
  ::kill(term.pid(), SIGQUIT);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGQUIT);
  EXPECT_EQ(reported(), "");
  ASSERT_TRUE(term.pumpUntil([&] { return term.panelClear(15); }));
  expectSameModes(term.modes(), term.original());
}

TEST_F(UnsavedWork, AHangUpEndsByTheSighupItBringsAfterTheProgramsOwnCode) {
  start(true);
  term.hangUp();
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status) << "the child waited on a terminal that went away";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), SIGHUP);
  EXPECT_EQ(reported(), "H");
}

// The SIGHUP a hang-up brings may come only after the session has ended on
// the terminal's failure, while the program is still keeping its work: it is
// held all the same, and ends the program once that is done.
void slowKeeperChild(int report, int goAhead) {
  for (int k = 1; k <= 20; ++k)
    writeOut("text " + std::to_string(k) + "\n");
  platform::setUnsavedWorkCheck([] { return true; });
  if (!platform::startSession(15).ok)
    _exit(2);
  writeText(15, 1, "P");
  writeText(25, 80, "Z");
  while (!platform::terminalHungUp()) {
    platform::waitForKey();
    platform::takeKey();
  }
  if (::write(report, "H", 1) != 1)
    _exit(5);
  char c;
  while (::read(goAhead, &c, 1) < 0 && errno == EINTR) {
  }
  if (::write(report, "G", 1) != 1) // the work is kept
    _exit(5);
  platform::endByHeldSignal();
  _exit(42);
}

TEST_F(UnsavedWork, ASighupAfterTheHangUpWaitsUntilTheWorkIsKept) {
  int goAhead[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(goAhead), 0);
  term.start([&] {
    ::close(report[0]);
    ::close(goAhead[1]);
    slowKeeperChild(report[1], goAhead[0]);
  });
  ::close(report[1]);
  ::close(goAhead[0]);
  waitForPanel();
  term.hangUp();
  char c = 0;
  ASSERT_EQ(::read(report[0], &c, 1), 1);
  EXPECT_EQ(c, 'H');
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ::kill(term.pid(), SIGHUP); // the shell passes the hang-up on to its jobs
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  auto oldPipe = ::signal(SIGPIPE, SIG_IGN); // the child may be gone already
  EXPECT_EQ(::write(goAhead[1], "g", 1), 1) << "the child ended at the second SIGHUP";
  ::close(goAhead[1]);
  ::signal(SIGPIPE, oldPipe);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  EXPECT_EQ(reported(), "G") << "the signal ended the program before its work was kept";
  ASSERT_TRUE(WIFSIGNALED(*status)) << "exit " << WEXITSTATUS(*status);
  EXPECT_EQ(WTERMSIG(*status), SIGHUP);
}

TEST_F(UnsavedWork, ASecondSignalWhileTheWorkIsKeptEndsAtOnce) {
  start(true, true);
  ::kill(term.pid(), SIGTERM);
  char c = 0;
  ASSERT_EQ(::read(report[0], &c, 1), 1);
  EXPECT_EQ(c, 'H');
  ::kill(term.pid(), SIGHUP);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  ASSERT_TRUE(WIFSIGNALED(*status));
  EXPECT_EQ(WTERMSIG(*status), SIGHUP);
  expectSameModes(term.modes(), term.original());
}

struct RefusalCase {
  const char *what;
  int lines, cols;
  bool stdinIsTerminal;
};

class SessionRefused : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(SessionRefused, FailsAndLeavesTheTerminalUntouched) {
  const RefusalCase &c = GetParam();
  PtyTerminal term(c.lines, c.cols);
  term.start(
      [] {
        platform::SessionResult r = platform::startSession(15);
        _exit(!r.ok && !r.error.empty() && r.error.find('\n') == std::string::npos ? 3 : 4);
      },
      c.stdinIsTerminal);
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 3) << c.what;
  EXPECT_EQ(term.bytesSeen(), 0u) << c.what;
  expectSameModes(term.modes(), term.original());
}

INSTANTIATE_TEST_SUITE_P(Refusals, SessionRefused,
                         ::testing::Values(RefusalCase{"too few lines for the panel", 10, 80, true},
                                           RefusalCase{"too narrow", 25, 79, true},
                                           RefusalCase{"standard input not a terminal", 25, 80,
                                                       false}));

// kitty reports every press for the capture, modifiers too; the flags are
// pushed for each capture and popped after it, and a release that comes
// after the press is not typed.
TEST_F(TtySession, CaptureWithKittyTakesEachPressAsItsMakeCode) {
  constexpr std::string_view PUSH = "\x1b[>11u", POP = "\x1b[<u";
  term.speakKitty();
  term.start(captureChild);
  waitForPanel();
  ASSERT_EQ(term.countOf("\x1b[>1u"), 1u);
  term.type("c");
  ASSERT_TRUE(term.pumpUntil([&] { return term.countOf(PUSH) == 1; }));
  term.type("\x1b[57443;3u"); // Alt pressed
  ASSERT_TRUE(term.pumpUntil([&] { return term.countOf(PUSH) == 2; }));
  EXPECT_EQ(term.countOf(POP), 1u);
  term.type("\x1b[57443;1:3u\x1b[57443;3:2u"); // let go, held again: its repeat
  ASSERT_TRUE(term.pumpUntil([&] { return term.countOf(PUSH) == 3; }));
  term.type("\x1b[57443;1:3u\x1b[32u\x1b[32;1:3u"); // Space pressed and let go
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "codes 56 56 57"; })) << term.line(20);
  EXPECT_EQ(term.countOf(POP), 3u);
  term.type("x");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(21) == "keys: 120"; })) << term.line(21);
  term.type("q");
  ASSERT_TRUE(term.waitExit());
  EXPECT_EQ(term.countOf(POP), 4u); // the session's own flags too
  expectSameModes(term.modes(), term.original());
}

TEST_F(TtySession, SigtermDuringAKittyCapturePopsBothFlags) {
  term.speakKitty();
  term.start(captureChild);
  waitForPanel();
  term.type("c");
  ASSERT_TRUE(term.pumpUntil([&] { return term.countOf("\x1b[>11u") == 1; }));
  ::kill(term.pid(), SIGTERM);
  ASSERT_TRUE(term.waitExit());
  EXPECT_EQ(term.countOf("\x1b[<u"), 2u);
  expectSameModes(term.modes(), term.original());
}

// Without kitty a chord is one key: the capture hands out the make codes a
// PC keyboard sends for it, one per call.
TEST_F(TtySession, CaptureWithoutKittyGivesTheChordsMakeCodes) {
  term.start(captureChild);
  waitForPanel();
  // Each chord waits for its capture: the child takes 'c' as a key first.
  auto capture = [&] {
    term.type("c");
    ASSERT_TRUE(term.pumpUntil([&] { return term.line(19) == "capturing"; }));
  };
  capture();
  term.type("\x1b "); // Alt+Space
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "codes 56 56 57"; })) << term.line(20);
  capture();
  term.type("\x1b[24;6~"); // Ctrl+Shift+F12
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "codes 29 42 88"; })) << term.line(20);
  capture();
  term.type("A"); // an upper-case letter: Shift with it
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "codes 42 42 30"; })) << term.line(20);
  capture();
  term.type("\x1b[21;5~"); // Ctrl+F10
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "codes 29 29 68"; })) << term.line(20);
  EXPECT_EQ(term.countOf("\x1b[>11u"), 0u);
  term.type("z");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(21) == "keys: 122"; })) << term.line(21);
  term.type("q");
  ASSERT_TRUE(term.waitExit());
}

TEST_F(TtySession, CaptureGivesZeroOnceTheTerminalHasGone) {
  term.start([] {
    ::signal(SIGHUP, SIG_IGN); // as under nohup: the hang-up must reach the capture
    if (!platform::startSession(15).ok)
      _exit(2);
    writeText(15, 1, "P");
    writeText(25, 80, "Z");
    writeText(19, 1, "capturing");
    int first = platform::captureScanCode();
    int again = platform::captureScanCode();
    _exit(first == 0 && again == 0 ? 42 : 3);
  });
  waitForPanel();
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(19) == "capturing"; }));
  term.hangUp();
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status) << "the capture waited on a terminal that went away";
  ASSERT_TRUE(WIFEXITED(*status)) << "signal " << WTERMSIG(*status);
  EXPECT_EQ(WEXITSTATUS(*status), 42);
}

// A stop pops the capture's flags with the session's; when the terminal comes
// back the session pushes its own again and the capture its own over them.
TEST_F(TtySession, StopDuringAKittyCaptureGivesBothFlagsBackAndContinuePushesThemAgain) {
  constexpr std::string_view SESSION_PUSH = "\x1b[>1u", CAPTURE_PUSH = "\x1b[>11u", POP = "\x1b[<u";
  int report[2], resume[2];
  ASSERT_EQ(::pipe(report), 0);
  ASSERT_EQ(::pipe(resume), 0);
  term.speakKitty();
  term.start([&] {
    ::close(report[0]);
    ::close(resume[1]);
    shellWithJob(report[1], resume[0], captureChild);
  });
  ::close(report[1]);
  ::close(resume[0]);
  waitForPanel();
  term.type("c");
  ASSERT_TRUE(term.pumpUntil([&] { return term.countOf(CAPTURE_PUSH) == 1; }));
  pid_t job = 0;
  ASSERT_TRUE(term.pumpUntil([&] {
    job = ::tcgetpgrp(term.masterFd());
    return job > 0 && job != term.pid();
  }));
  ::kill(-job, SIGTSTP);
  char c = 0;
  ASSERT_EQ(::read(report[0], &c, 1), 1);
  ASSERT_TRUE(term.pumpUntil([&] { return term.countOf(POP) == 2; }));
  expectSameModes(term.modes(), term.original());

  ASSERT_EQ(::write(resume[1], "c", 1), 1);
  ASSERT_TRUE(term.pumpUntil([&] { return term.countOf(CAPTURE_PUSH) == 2; }));
  EXPECT_EQ(term.countOf(SESSION_PUSH), 2u);
  term.type("\x1b[57443;3u");
  ASSERT_TRUE(term.pumpUntil([&] { return term.countOf(CAPTURE_PUSH) == 3; }));
  term.type("\x1b[57443;3u");
  ASSERT_TRUE(term.pumpUntil([&] { return term.countOf(CAPTURE_PUSH) == 4; }));
  term.type("\x1b[32u");
  ASSERT_TRUE(term.pumpUntil([&] { return term.line(20) == "codes 56 56 57"; })) << term.line(20);
  term.type("q");
  std::optional<int> status = term.waitExit();
  ASSERT_TRUE(status);
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0);
  expectSameModes(term.modes(), term.original());
  ::close(report[0]);
  ::close(resume[1]);
}

} // namespace
