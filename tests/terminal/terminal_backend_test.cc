// SPDX-License-Identifier: MIT
#include "terminal/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>

#include "system/program_exit.h"
#include "terminal/terminal_fixtures.h"

namespace {

using platform::GlyphSet;
using platform::ScreenModel;
using platform::TerminalBackend;

// Compares field by field, as a memcmp of the whole structure would also take in padding. Line
// speeds are not compared.
bool same_settings(const termios& a, const termios& b) {
  return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
         a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// A pseudo-terminal of 80 x 25: the backend gets the terminal side, the test
// plays the user at the other.
class Backend : public ::testing::Test {
 protected:
  void SetUp() override {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, &size), 0);
    // Taken before a backend exists, as the state that finish() has to bring back.
    ASSERT_EQ(::tcgetattr(slave, &before), 0);
  }
  void TearDown() override {
    // A test may have closed this side itself and set it to -1. Closing the old number again could
    // hit a descriptor opened since.
    if (master >= 0) ::close(master);
    ::close(slave);
  }
  // What the backend wrote, as far as it arrives within a short while.
  std::string output() {
    std::string out;
    pollfd p{master, POLLIN, 0};
    // The 200 ms start anew after each chunk, so the call returns once the line has been silent
    // that long. What is read is gone, which is why tests also call output() just to discard
    // earlier drawing.
    while (::poll(&p, 1, 200) > 0) {
      char buf[4096];
      ssize_t n = ::read(master, buf, sizeof buf);
      // After a hangup poll() keeps reporting the descriptor as ready, so without this exit the
      // loop would not end.
      if (n <= 0) break;
      out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
  }
  // The bytes reach the backend as keyboard input through the terminal's line settings. Tests call
  // this after enter(), since in line mode a key without Enter would be held back.
  void type(const std::string& bytes) {
    ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // The user's side sets the terminal's size.
  void set_size(int cols, int rows) {
    winsize size{};
    size.ws_col = static_cast<unsigned short>(cols);
    size.ws_row = static_cast<unsigned short>(rows);
    ASSERT_EQ(::ioctl(master, TIOCSWINSZ, &size), 0);
  }
  termios now() {
    termios t{};
    EXPECT_EQ(::tcgetattr(slave, &t), 0);
    return t;
  }

  int master = -1;
  int slave = -1;
  termios before{};
  // Tests search the output for these same strings, so the backend must be built from this entry.
  platform::TerminalCaps caps = testing_support::terminfo_caps("xterm-256color");
  // Tests write here after the backend is built and expect the terminal to show it, so the backend
  // has to work from this object and not from a copy made at the start.
  ScreenModel screen;
};

TEST_F(Backend, RawWhileShownAndTheSettingsBackAfterFinish) {
  TerminalBackend backend(caps, GlyphSet::kUtf8, screen, slave, slave);
  backend.enter();
  const termios during = now();
  // Without line mode and echo, single keys arrive at once and are not printed by the terminal.
  // ISIG stays on, so Ctrl-C still raises a signal, and with ICRNL off Enter arrives as a carriage
  // return.
  EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
  EXPECT_NE(during.c_lflag & ISIG, 0u);
  EXPECT_EQ(during.c_iflag & ICRNL, 0u);
  EXPECT_NE(output().find(caps.alt_screen_on), std::string::npos);

  backend.finish();
  EXPECT_TRUE(same_settings(now(), before));
  // The output of enter() was drained above, so the sequence found here can only come from
  // finish().
  const std::string left = output();
  EXPECT_NE(left.find(caps.alt_screen_off), std::string::npos);
  backend.finish();  // only once
  EXPECT_EQ(output(), "");
}

TEST_F(Backend, KeysAreDecodedAndTheScreenIsDrawnBeforeTheWait) {
  TerminalBackend backend(caps, GlyphSet::kUtf8, screen, slave, slave);
  backend.enter();
  output();
  screen.move_to(1, 1);
  for (char c : std::string("Hello")) screen.put_char(static_cast<unsigned char>(c));
  // Page Down takes two calls to read, first 0 and then 81, so these bytes make four codes.
  type("x\033[6~\r");
  EXPECT_EQ(backend.read_key(), 'x');
  EXPECT_EQ(backend.read_key(), 0);
  EXPECT_EQ(backend.read_key(), 81);
  EXPECT_EQ(backend.read_key(), '\r');
  EXPECT_NE(output().find("Hello"), std::string::npos);

  // Nothing follows the ESC, so read_key() has to stop waiting for the rest of a sequence and
  // return it as a key.
  type("\033");
  EXPECT_EQ(backend.read_key(), 27);
}

TEST_F(Backend, ThePauseBringsTheTerminalUpToDate) {
  TerminalBackend backend(caps, GlyphSet::kUtf8, screen, slave, slave);
  backend.enter();
  output();
  screen.put_char('Z');
  // No key is read in this test, so the Z can reach the terminal only through the pause.
  backend.wait_ms(20);
  const std::string drawn = output();
  EXPECT_NE(drawn.find("Z"), std::string::npos);
}

// Keys from a pipe end while the terminal is still there: the terminal is
// restored and the screen left on it, as after Q.
TEST_F(Backend, KeysThatEndLeaveTheTerminalAlive) {
  int keys[2];
  // Keys come from the pipe while drawing goes to the terminal. With the writing end closed, the
  // reader gets one byte and then the end of input.
  ASSERT_EQ(::pipe(keys), 0);
  ASSERT_EQ(::write(keys[1], "]", 1), 1);
  ::close(keys[1]);
  TerminalBackend backend(caps, GlyphSet::kUtf8, screen, keys[0], slave);
  backend.enter();
  EXPECT_EQ(backend.read_key(), ']');
  EXPECT_EQ(backend.read_key(), platform::kEndOfInput);
  // Written after the last read_key(), and the output is drained before finish(), so finish()
  // itself must put this text on the terminal.
  screen.move_to(1, 1);
  for (char c : std::string("Bye")) screen.put_char(static_cast<unsigned char>(c));
  output();
  backend.finish();
  const std::string left = output();
  // The two strings are searched for as one, so keypad mode must be switched off directly before
  // leaving the alternate screen.
  EXPECT_NE(left.find(caps.keypad_off + caps.alt_screen_off), std::string::npos) << left;
  EXPECT_NE(left.find("Bye"), std::string::npos) << left;
  ::close(keys[0]);
}

TEST_F(Backend, KeysTypedWhileTheTerminalIsTooSmallAreDropped) {
  TerminalBackend backend(caps, GlyphSet::kUtf8, screen, slave, slave);
  // Must come before enter(), which reads the size.
  set_size(60, 20);
  backend.enter();  // takes the size
  type("]]");
  // While the backend waits, the terminal grows and then a key comes. The
  // test process leads no session, so it signals the resize itself.
  std::thread user([&] {
    // Gives read_key() time to take and drop the two brackets while the terminal is still small.
    // If it grew first, they could count as ordinary keys.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    set_size(80, 25);
    ::kill(::getpid(), SIGWINCH);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    type("q");
  });
  EXPECT_EQ(backend.read_key(), 'q');
  // The thread uses the fixture by reference and must end before it goes away; destroying a thread
  // that was not joined would end the whole process.
  user.join();
}

TEST_F(Backend, QAtATooSmallTerminalQuitsWithStatusZero) {
  TerminalBackend backend(caps, GlyphSet::kUtf8, screen, slave, slave);
  set_size(80, 20);
  backend.enter();
  // A key, and a cursor key whose scan code is Q's letter, are dropped.
  type("x\033[6~q");
  // Quitting arrives as an exception and not as a real exit, so the test can look at the status. A
  // normal return means that some key got through.
  try {
    backend.read_key();
    ADD_FAILURE() << "Q did not quit";
  } catch (const platform::ProgramExit& exit) {
    EXPECT_EQ(exit.status, 0);
  }
  EXPECT_NE(output().find("press Q to quit"), std::string::npos);
}

TEST_F(Backend, CtrlLRepaintsEverythingAndIsNoKey) {
  TerminalBackend backend(caps, GlyphSet::kUtf8, screen, slave, slave);
  backend.enter();
  screen.move_to(1, 1);
  for (char c : std::string("Hello")) screen.put_char(static_cast<unsigned char>(c));
  type("a");
  EXPECT_EQ(backend.read_key(), 'a');
  // Hello has been drawn by now and is discarded, so finding it again below proves a full repaint
  // and not the first drawing.
  output();
  // The literal is in two parts because "\x0cb" would be read as the single hex escape 0xCB.
  type("\x0c" "b");
  EXPECT_EQ(backend.read_key(), 'b');
  const std::string repaint = output();
  EXPECT_NE(repaint.find(caps.clear_all), std::string::npos);
  EXPECT_NE(repaint.find("Hello"), std::string::npos);
  // Nothing changed and no Ctrl-L: nothing is sent.
  type("c");
  EXPECT_EQ(backend.read_key(), 'c');
  EXPECT_EQ(output(), "");
}

TEST_F(Backend, OnlyCarriageReturnEndsAReply) {
  TerminalBackend backend(caps, GlyphSet::kUtf8, screen, slave, slave);
  // Matches the raw mode, in which Enter is not translated to a newline.
  EXPECT_TRUE(backend.ends_reply('\r'));
  EXPECT_FALSE(backend.ends_reply('\n'));
}

TEST_F(Backend, AVanishedTerminalEndsTheInput) {
  TerminalBackend backend(caps, GlyphSet::kUtf8, screen, slave, slave);
  backend.enter();
  ::close(master);
  // Keeps TearDown() from closing the descriptor a second time.
  master = -1;
  EXPECT_EQ(backend.read_key(), platform::kEndOfInput);
  // The end of input is lasting: a further call reports it again and does not block.
  EXPECT_EQ(backend.read_key(), platform::kEndOfInput);
}

}  // namespace
