// The terminal backend and the terminal keyboard against a pseudo-terminal: what
// the terminal receives (glyphs, colours, only changes, the too-small message),
// raw input decoded, and the terminal given back on a signal.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <thread>

#include "runtime/keys.h"
#include "runtime/screen.h"
#include "runtime/terminal.h"
#include "runtime/terminal_input.h"
#include "runtime/terminal_restore.h"
#include "runtime/terminal_screen.h"
#include "support/pty.h"

namespace rt {
namespace {

class TerminalScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.ok()); }
  std::unique_ptr<TerminalScreen> start() {
    std::string why;
    auto ts = TerminalScreen::start(pty.slaveOut(), "xterm-256color", &why);
    EXPECT_TRUE(ts) << why;
    pty.drain();
    return ts;
  }
  Pty pty;
};

std::vector<Cell> blankCells() { return std::vector<Cell>(kRows * kCols); }
void put(std::vector<Cell>& cells, int row, int col, uint8_t ch, uint8_t a) {
  cells[static_cast<size_t>((row - 1) * kCols + col - 1)] = Cell{ch, a};
}

TEST_F(TerminalScreenTest, GlyphsGoOutAsUnicodeAndControlCodesNeverRaw) {
  auto ts = start();
  auto cells = blankCells();
  const uint8_t codes[] = {0x01, 0x07, 0x08, 0x0A, 0x0D, 0x1B, 0x7F, 0xC9, 0xCD, 0x00};
  int col = 1;
  for (uint8_t c : codes) put(cells, 3, col++, c, 0x07);
  ts->present(cells, 0, 0);
  const std::string out = pty.drain();
  for (const char* glyph : {"☺", "•", "◘", "◙", "♪", "←", "⌂", "╔", "═"})
    EXPECT_NE(out.find(glyph), std::string::npos) << glyph;
  EXPECT_EQ(out.find('\a'), std::string::npos);  // 0x07 is the • glyph, no bell
  EXPECT_EQ(out.find('\b'), std::string::npos);
  EXPECT_EQ(out.find('\n'), std::string::npos);
  EXPECT_EQ(out.find(char(0x7F)), std::string::npos);
}

TEST_F(TerminalScreenTest, DosColoursMapToTheTerminalsWithRedAndBlueSwapped) {
  auto ts = start();
  auto cells = blankCells();
  put(cells, 1, 1, 0x01, attr(14, 1));        // ☺ yellow on blue
  put(cells, 1, 3, 0x02, attr(4, 0));         // ☻ red on black
  put(cells, 1, 5, 0x03, attr(1, 4, true));   // ♥ blinking blue on red
  ts->present(cells, 0, 0);
  const std::string out = pty.drain();
  const auto y = out.find("☺"), r = out.find("☻"), b = out.find("♥");
  ASSERT_NE(y, std::string::npos);
  ASSERT_NE(r, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  // The colours each character is drawn in come just before it.
  const std::string beforeY = out.substr(0, y), beforeR = out.substr(y, r - y),
                    beforeB = out.substr(r, b - r);
  EXPECT_NE(beforeY.rfind("\x1b[93m"), std::string::npos);  // bright yellow (3 + 8)
  EXPECT_NE(beforeY.rfind("\x1b[44m"), std::string::npos);  // blue background (4)
  EXPECT_NE(beforeR.find("\x1b[31m"), std::string::npos);   // red (1)
  EXPECT_NE(beforeB.find("\x1b[34m"), std::string::npos);   // blue foreground
  EXPECT_NE(beforeB.find("\x1b[41m"), std::string::npos);   // red background
  EXPECT_NE(beforeB.find("5m"), std::string::npos);          // blink
}

TEST_F(TerminalScreenTest, WithoutColoursTheBarIsReversedAndTheWindowAroundItIsNot) {
  std::string why;
  auto ts = TerminalScreen::start(pty.slaveOut(), "vt100", &why);
  ASSERT_TRUE(ts) << why;
  pty.drain();
  auto cells = blankCells();
  put(cells, 2, 1, 0x01, attr(15, 1));  // ☺ window body: white on blue
  put(cells, 2, 3, 0x02, attr(0, 7));   // ☻ the bar: black on light grey
  put(cells, 2, 5, 0x03, attr(15, 1));  // ♥ the body again
  ts->present(cells, 0, 0);
  const std::string out = pty.drain();
  // The attributes a character is drawn with: the last SGR sequence before it.
  auto sgrBefore = [&](const char* glyph) {
    const size_t at = out.find(glyph);
    EXPECT_NE(at, std::string::npos) << glyph;
    const size_t esc = out.rfind("\x1b[", at);
    return esc == std::string::npos ? std::string() : out.substr(esc, out.find('m', esc) - esc + 1);
  };
  auto reversed = [](const std::string& sgr) {
    return sgr.find("[7") != std::string::npos || sgr.find(";7") != std::string::npos;
  };
  EXPECT_FALSE(reversed(sgrBefore("☺"))) << sgrBefore("☺");
  EXPECT_TRUE(reversed(sgrBefore("☻"))) << sgrBefore("☻");
  EXPECT_FALSE(reversed(sgrBefore("♥"))) << sgrBefore("♥");
  // vt100's strings carry padding for old hardware ($<2>): never sent as text.
  EXPECT_EQ(out.find("$<"), std::string::npos) << out;
}

TEST_F(TerminalScreenTest, OnlyChangedCellsAreSent) {
  auto ts = start();
  auto cells = blankCells();
  for (int r = 1; r <= kRows; ++r)
    for (int c = 1; c <= kCols; ++c) put(cells, r, c, 'a' + (r + c) % 26, attr(15, 1));
  ts->present(cells, 0, 0);
  const size_t full = pty.drain().size();
  ts->present(cells, 0, 0);
  EXPECT_EQ(pty.drain().size(), 0u);
  put(cells, 10, 40, '#', attr(15, 1));
  ts->present(cells, 0, 0);
  const std::string one = pty.drain();
  EXPECT_NE(one.find('#'), std::string::npos);
  EXPECT_LT(one.size(), 40u);
  EXPECT_GT(full, 2000u);
}

// A terminal left non-blocking (by a shell or another program sharing it) that
// is full when a screen goes out: the screen waits for it, nothing is dropped.
TEST_F(TerminalScreenTest, AFullNonBlockingTerminalGetsTheWholeScreen) {
  auto ts = start();
  const int fd = fileno(pty.slaveOut());
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
  auto cells = blankCells();
  constexpr int kScreens = 40;  // more than a pty holds unread
  std::thread writer([&] {
    for (int i = 0; i < kScreens; ++i) {
      for (int r = 1; r <= kRows; ++r)
        for (int c = 1; c <= kCols; ++c) put(cells, r, c, static_cast<uint8_t>('a' + (r + c + i) % 26), attr(15, 1));
      if (i == kScreens - 1) put(cells, 25, 40, '#', attr(14, 4));
      ts->present(cells, 0, 0);
    }
  });
  std::string out;
  for (int waited = 0; waited < 200 && out.find('#') == std::string::npos; ++waited) out += pty.drain(10, 10);
  writer.join();
  out += pty.drain();
  EXPECT_NE(out.find('#'), std::string::npos) << out.size() << " bytes arrived";
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
}

TEST_F(TerminalScreenTest, ATerminalThatCannotPlaceTheCursorIsRefused) {
  std::string why;
  EXPECT_FALSE(TerminalScreen::start(pty.slaveOut(), "dumb", &why));
  EXPECT_NE(why.find("terminal type dumb cannot place the cursor"), std::string::npos) << why;
}

TEST_F(TerminalScreenTest, ATooSmallTerminalGetsAMessageUntilItIsEnlarged) {
  pty.setSize(20, 60);
  auto ts = start();
  (void)ts;
  // The message went out at start; ask again after a "resize" to the same size.
  ts->resized();
  std::string out = pty.drain();
  EXPECT_TRUE(ts->tooSmall());
  EXPECT_NE(out.find("ZEPH needs a terminal of at least 80x25; this one is 60x20"), std::string::npos)
      << out;
  auto cells = blankCells();
  put(cells, 2, 2, 'Q', 0x07);
  ts->present(cells, 0, 0);
  EXPECT_EQ(pty.drain().find('Q'), std::string::npos);  // not drawn while too small
  pty.setSize(30, 100);
  ts->resized();
  EXPECT_FALSE(ts->tooSmall());
  EXPECT_NE(pty.drain().find('Q'), std::string::npos);  // the screen comes back
}

class TerminalInputTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(pty.ok()); }
  Pty pty;
};

// The modes the program asks for in the xterm family, the keyboard protocol's
// query after them, and what gives the user's own settings back at the end.
constexpr const char* kXtermModesOn = "\x1b=\x1b[>4;2m\x1b[?1036s\x1b[?1036h\x1b[?u";
constexpr const char* kXtermModesBack = "\x1b>\x1b[>4m\x1b[?1036r";

TEST_F(TerminalInputTest, RawModeKeysAreDecodedAndModesAreSwitched) {
  {
    TerminalInput in(pty.slaveFd(), TerminalFamily::Xterm, nullptr);
    EXPECT_EQ(pty.drain(), kXtermModesOn);
    termios t{};
    tcgetattr(pty.slaveFd(), &t);
    EXPECT_FALSE(t.c_lflag & (ISIG | ICANON | ECHO));
    EXPECT_FALSE(t.c_iflag & (IXON | ICRNL));
    pty.type("\x03\x13\r\x1b[1;5D\xc3\xa9");
    EXPECT_EQ(in.readKey(1000), key::Ctrl('C'));  // no SIGINT: a key
    EXPECT_EQ(in.readKey(1000), key::Ctrl('S'));
    EXPECT_EQ(in.readKey(1000), key::Enter);      // not turned into a line feed
    EXPECT_EQ(in.readKey(1000), key::CtrlLeft);
    EXPECT_EQ(in.readKey(1000), 130);
    EXPECT_EQ(in.readKey(30), 0);  // nothing typed: the time runs out
    EXPECT_FALSE(in.protocolPushed());
  }
  // modifyOtherKeys back to the terminal's configured value, metaSendsEscape to
  // what the user had: not switched off.
  EXPECT_EQ(pty.drain(), kXtermModesBack);
}

// kitty, foot and WezTerm answer the query: the "disambiguate" mode is pushed once,
// its keys decoded, and the mode popped before the other modes are given back.
TEST_F(TerminalInputTest, AnAnsweredKeyboardProtocolIsPushedAndPoppedAtTheEnd) {
  {
    TerminalInput in(pty.slaveFd(), TerminalFamily::Xterm, nullptr);
    EXPECT_EQ(pty.drain(), kXtermModesOn);
    pty.type("\x1b[?0u\x1b[27u\x1b[13;5u\x1b[?1u\x1b[109;5ux");
    EXPECT_EQ(in.readKey(1000), key::Esc);
    EXPECT_TRUE(in.protocolPushed());
    EXPECT_EQ(in.readKey(1000), key::CtrlEnter);
    EXPECT_EQ(in.readKey(1000), key::Ctrl('M'));
    EXPECT_EQ(in.readKey(1000), 'x');
    EXPECT_EQ(pty.drain(), "\x1b[>1u");  // once, though the answer came twice
  }
  EXPECT_EQ(pty.drain(), std::string("\x1b[<u") + kXtermModesBack);
}

// While the terminal is smaller than 80x25 nothing the user types is taken (the
// program would act on keys whose effect cannot be seen, or end): each key beeps
// and is dropped, and after enlarging keys are taken again.
TEST(TerminalTooSmall, KeysAreIgnoredUntilTheTerminalIsEnlarged) {
  Pty pty(20, 70);
  ASSERT_TRUE(pty.ok());
  std::string why;
  auto ts = TerminalScreen::start(pty.slaveOut(), "xterm-256color", &why);
  ASSERT_TRUE(ts) << why;
  ASSERT_TRUE(ts->tooSmall());
  TerminalInput in(pty.slaveFd(), TerminalFamily::Xterm, ts.get());
  int quitCode = -1;
  in.onQuit = [&](int code) { quitCode = code; };
  pty.drain();
  pty.type("q\r\x1b[21~");
  EXPECT_EQ(in.readKey(300), 0);  // the keys came and were not taken
  EXPECT_EQ(quitCode, -1);
  EXPECT_NE(pty.drain().find('\a'), std::string::npos);  // beeped
  pty.setSize(25, 80);
  ts->resized();
  pty.type("y");
  EXPECT_EQ(in.readKey(1000), 'y');
  EXPECT_EQ(quitCode, -1);
}

// Typed bytes reach the program side a moment later; a peek only sees them then.
void waitReadable(int fd) {
  pollfd p{fd, POLLIN, 0};
  poll(&p, 1, 2000);
}

TEST_F(TerminalInputTest, ALoneEscIsAKeyAfterItsPauseEvenForAPeek) {
  TerminalInput in(pty.slaveFd(), TerminalFamily::Xterm, nullptr);
  pty.type("\x1b");
  waitReadable(pty.slaveFd());
  EXPECT_EQ(in.readKey(0), key::Esc);
  pty.type("\x1bOR");
  waitReadable(pty.slaveFd());
  EXPECT_EQ(in.readKey(0), key::F(3));
  EXPECT_EQ(in.readKey(0), 0);
}

TEST_F(TerminalInputTest, TheConsoleGetsOnlyTheKeypadModeAndItsOwnKeys) {
  {
    TerminalInput in(pty.slaveFd(), TerminalFamily::LinuxConsole, nullptr);
    EXPECT_EQ(pty.drain(), "\x1b=");  // no xterm modes, no keyboard-protocol query
    pty.type("\x1bOR\x1b[?1u");
    EXPECT_EQ(in.readKey(1000), key::KeypadStar);
    EXPECT_EQ(in.readKey(50), 0);
    EXPECT_FALSE(in.protocolPushed());
  }
  EXPECT_EQ(pty.drain(), "\x1b>");
}

TEST_F(TerminalInputTest, TheEndOfTheTerminalQuits) {
  TerminalInput in(pty.slaveFd(), TerminalFamily::Xterm, nullptr);
  int quitCode = -1;
  in.onQuit = [&](int code) { quitCode = code; };
  pty.type("a");
  EXPECT_EQ(in.readKey(1000), 'a');
  pty.hangUp();
  EXPECT_EQ(in.readKey(1000), 0);
  EXPECT_EQ(quitCode, 1);
}

// Runs `child` in a process of its own with the pty as its terminal, answering
// the keyboard-protocol query as kitty does; what the terminal received from it.
std::string runAsKittyChild(Pty& pty, const std::function<void()>& child, int* status) {
  const pid_t pid = fork();
  if (pid == 0) {
    child();
    _exit(3);
  }
  std::string out;
  for (int i = 0; i < 50 && out.find("\x1b[?u") == std::string::npos; ++i) out += pty.drain(10, 100);
  pty.type("\x1b[?0u" "k");
  waitpid(pid, status, 0);
  return out + pty.drain();
}

// A process that set the terminal to raw mode and is killed gives it back.
TEST(TerminalRestore, ASignalRestoresModesAndSendsTheUndoBytes) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  termios before{};
  tcgetattr(pty.slaveFd(), &before);
  ASSERT_TRUE(before.c_lflag & ICANON);
  const pid_t child = fork();
  if (child == 0) {
    term::installHandlers();
    term::saveModes(pty.slaveFd());
    term::setRestore(pty.slaveFd(), "<undo>");
    TerminalInput in(pty.slaveFd(), TerminalFamily::Xterm, nullptr);
    kill(getpid(), SIGTERM);
    _exit(3);  // not reached when the signal ends the process
  }
  int status = 0;
  waitpid(child, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_NE(pty.drain().find("<undo>"), std::string::npos);
  termios after{};
  tcgetattr(pty.slaveFd(), &after);
  EXPECT_TRUE(after.c_lflag & ICANON);
  EXPECT_TRUE(after.c_lflag & ISIG);
  EXPECT_TRUE(after.c_iflag & ICRNL);
}

// With an orderly end, SIGTERM and SIGHUP run the program's end at its next wait
// for a key instead of in the handler; a second signal before that ends it at once.
// Stopped by another process, the program gives the terminal back as when it
// ends; continued, it takes it again and draws its screen anew.
TEST(TerminalRestore, AStopGivesTheTerminalBackAndContinuingTakesItAgain) {
  Pty pty;
  ASSERT_TRUE(pty.ok());
  const pid_t child = fork();
  if (child == 0) {
    setpgid(0, 0);  // a group of its own, which a stop signal may stop
    term::installHandlers();
    term::saveModes(pty.slaveFd());
    term::setRestore(pty.slaveFd(), "<undo>");
    term::setResume("<again>");
    TerminalInput in(pty.slaveFd(), TerminalFamily::Xterm, nullptr);
    (void)term::takeResize();
    kill(getpid(), SIGTSTP);
    termios now{};
    tcgetattr(pty.slaveFd(), &now);
    _exit(!term::takeResize() ? 5 : (now.c_lflag & ICANON) ? 6 : 0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
  ASSERT_TRUE(WIFSTOPPED(status)) << status;
  const std::string given = pty.drain();
  EXPECT_NE(given.find(std::string(kXtermModesBack) + "<undo>"), std::string::npos) << given;
  termios stopped{};
  tcgetattr(pty.slaveFd(), &stopped);
  EXPECT_TRUE(stopped.c_lflag & ICANON);
  kill(child, SIGCONT);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  const std::string taken = pty.drain();
  EXPECT_NE(taken.find(std::string("<again>") + TerminalInput::modesOn(TerminalFamily::Xterm)), std::string::npos)
      << taken;
}

TEST(TerminalRestore, AnOrderlyEndRunsAtTheNextWaitAndASecondSignalEndsAtOnce) {
  struct Case {
    int sig;
    bool twice;
  };
  for (const Case c : {Case{SIGTERM, false}, Case{SIGHUP, false}, Case{SIGTERM, true}}) {
    SCOPED_TRACE(std::to_string(c.sig) + (c.twice ? " twice" : ""));
    Pty pty;
    ASSERT_TRUE(pty.ok());
    const pid_t child = fork();
    if (child == 0) {
      term::installHandlers();
      term::saveModes(pty.slaveFd());
      term::setRestore(pty.slaveFd(), "<undo>");
      term::setOrderlyEnd([](int sig) { _exit(100 + sig); });
      TerminalInput in(pty.slaveFd(), TerminalFamily::Xterm, nullptr);
      kill(getpid(), c.sig);   // noted only: the handler returns
      if (c.twice) kill(getpid(), c.sig);
      in.readKey(2000);        // the end runs here
      _exit(3);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (c.twice) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.sig) << status;
      EXPECT_NE(pty.drain().find("<undo>"), std::string::npos);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 100 + c.sig) << status;
    }
  }
}

// Giving the terminal back, on a signal and at a normal end: the keyboard
// protocol is popped and the modes given back before the screen's own undo bytes,
// so on the alternate screen where they were pushed (kitty keeps a stack per
// screen), and only once.
TEST(TerminalRestore, TheKeyboardIsGivenBackFirstAndOnce) {
  for (bool bySignal : {true, false}) {
    SCOPED_TRACE(bySignal ? "signal" : "normal end");
    Pty pty;
    ASSERT_TRUE(pty.ok());
    int status = 0;
    const std::string out = runAsKittyChild(pty, [&] {
      term::installHandlers();
      term::saveModes(pty.slaveFd());
      term::setRestore(pty.slaveFd(), "<undo>");
      auto* in = new TerminalInput(pty.slaveFd(), TerminalFamily::Xterm, nullptr);
      if (in->readKey(2000) != 'k' || !in->protocolPushed()) _exit(4);
      if (bySignal) kill(getpid(), SIGTERM);
      term::restore();
      delete in;  // its own give-back finds nothing left to send
      _exit(0);
    }, &status);
    if (bySignal) {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
    } else {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    const std::string back = std::string("\x1b[<u") + kXtermModesBack + "<undo>";
    const size_t at = out.find(back);
    EXPECT_NE(at, std::string::npos) << out;
    EXPECT_EQ(out.find("\x1b[<u", at + 1), std::string::npos) << "popped twice: " << out;
  }
}

}  // namespace
}  // namespace rt
