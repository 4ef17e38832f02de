// SPDX-License-Identifier: MIT
#include "terminal/transcript.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using platform::GlyphSet;
using platform::ScreenModel;

// The cast matters where char is signed: 0xC9 would otherwise reach put_char as a negative number.
// The cursor stays behind the last character, so a put_char after this call carries on in the same
// row.
void write_text(ScreenModel& screen, int col, int row, const std::string& text) {
  screen.move_to(col, row);
  for (char c : text) screen.put_char(static_cast<unsigned char>(c));
}

// Builds the expected page by topping up the line ends to one for each row, then adding the form
// feed line. With 25 rows, "one\n" has one line end and gets 24 more.
std::string page_of(const std::string& first_rows) {
  std::string page = first_rows;
  for (int n = static_cast<int>(std::count(first_rows.begin(), first_rows.end(), '\n'));
       n < platform::kRows; ++n)
    page += '\n';
  return page + "\f\n";
}

TEST(TranscriptPage, TwentyFiveRowsWithoutTrailingBlanksThenAFormFeedLine) {
  ScreenModel screen;
  write_text(screen, 1, 1, "Command (Q):   ");
  write_text(screen, 5, 3, "x");
  screen.set_attr(0x1E);  // colours don't show in a transcript
  write_text(screen, 1, 25, "last");
  std::string expected = page_of("Command (Q):\n\n    x\n");
  // The page ends in the line end of row 25, the form feed and its line end, so size - 3 is where
  // the empty row 25 ends. Replacing that one character puts the text in the row.
  expected.replace(expected.size() - 3, 1, "last\n");
  EXPECT_EQ(platform::transcript_page(screen, GlyphSet::kUtf8), expected);
}

TEST(TranscriptPage, GlyphsFollowTheLocale) {
  ScreenModel screen;
  write_text(screen, 1, 1, "\xC9\xCD\xBB \x01");
  // Written singly because a NUL would end the string literal above. Cells holding 0 count as
  // blanks, so at the end of the row these two leave no trace in the page.
  screen.put_char(0x00);
  screen.put_char(0x00);
  EXPECT_EQ(platform::transcript_page(screen, GlyphSet::kUtf8),
            page_of("\u2554\u2550\u2557 \u263A\n"));
  EXPECT_EQ(platform::transcript_page(screen, GlyphSet::kAscii), page_of("+=+ o\n"));
}

// Owns both descriptors and closes what is still open at the end of the scope. A closed end is set
// to -1, so closing it early and destroying the object later never closes a descriptor twice.
class Pipe {
 public:
  Pipe() { EXPECT_EQ(::pipe(fds_), 0); }
  ~Pipe() {
    close_read();
    close_write();
  }
  int read_end() const { return fds_[0]; }
  int write_end() const { return fds_[1]; }
  void close_write() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }
  void close_read() {
    if (fds_[0] >= 0) ::close(fds_[0]);
    fds_[0] = -1;
  }
  // Reads until end of file, so the write end must be closed first or the last read would block
  // for good.
  std::string read_all() {
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds_[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    return out;
  }

 private:
  int fds_[2] = {-1, -1};
};

TEST(TranscriptKeys, KeysAreTheInputBytesAndEachWaitWritesThePage) {
  Pipe in;
  Pipe out;
  // The length is given because the bytes include a NUL. That 0 and the scan code after it come
  // back from two separate reads.
  ASSERT_EQ(::write(in.write_end(), "q\0H", 3), 3);
  // With the write end closed, a read past the last byte reports the end of input instead of
  // waiting.
  in.close_write();
  ScreenModel screen;
  platform::TranscriptKeys keys(screen, GlyphSet::kUtf8, in.read_end(), out.write_end());

  write_text(screen, 1, 1, "one");
  EXPECT_EQ(keys.read_key(), 'q');
  write_text(screen, 1, 1, "two");
  EXPECT_EQ(keys.read_key(), 0);
  EXPECT_EQ(keys.read_key(), 'H');
  EXPECT_EQ(keys.read_key(), platform::kEndOfInput);
  EXPECT_EQ(keys.read_key(), platform::kEndOfInput);
  out.close_write();

  const std::string pages = out.read_all();
  // Five calls give five pages, the two at the end of input included. The first shows "one" since
  // the screen changed only after that call.
  EXPECT_EQ(pages, page_of("one\n") + page_of("two\n") + page_of("two\n") + page_of("two\n") +
                       page_of("two\n"));
}

TEST(TranscriptKeys, CtrlLWritesThePageAgainAndIsNoKeyButAsAScanCode) {
  Pipe in;
  Pipe out;
  // The literal is split because "a" is a hex digit and would otherwise be taken into the \x0c
  // escape.
  ASSERT_EQ(::write(in.write_end(), "\x0c" "a\0\x0c", 4), 4);
  in.close_write();
  ScreenModel screen;
  platform::TranscriptKeys keys(screen, GlyphSet::kUtf8, in.read_end(), out.write_end());
  write_text(screen, 1, 1, "one");
  EXPECT_EQ(keys.read_key(), 'a');
  EXPECT_EQ(keys.read_key(), 0);
  EXPECT_EQ(keys.read_key(), 0x0C);  // the scan code after a 0
  EXPECT_EQ(keys.read_key(), platform::kEndOfInput);
  out.close_write();
  std::string four;
  // Four calls write a page each, and the first writes one more for the Ctrl-L it passes over
  // before returning 'a'.
  for (int i = 0; i < 5; ++i) four += page_of("one\n");
  EXPECT_EQ(out.read_all(), four);
}

TEST(KeysWithoutEcho, KeysOneAtATimeWhileItLivesAndTheSettingsBackAfter) {
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  termios before{};
  ASSERT_EQ(::tcgetattr(slave, &before), 0);
  {
    // The inner block ends this object's life before the settings are read again, so its
    // destructor has restored them by then.
    platform::KeysWithoutEcho quiet(slave);
    termios during{};
    ASSERT_EQ(::tcgetattr(slave, &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO), 0u);
    // Signals stay on, so an interrupt key still works while keys are read singly.
    EXPECT_NE(during.c_lflag & ISIG, 0u);
    EXPECT_EQ(during.c_cc[VMIN], 1);
  }
  termios after{};
  ASSERT_EQ(::tcgetattr(slave, &after), 0);
  EXPECT_EQ(after.c_lflag, before.c_lflag);
  EXPECT_EQ(after.c_cc[VMIN], before.c_cc[VMIN]);
  ::close(master);
  ::close(slave);
  // A descriptor that is no terminal is left alone.
  Pipe pipe;
  // Declared after the pipe and so destroyed before it, while the descriptor is still open.
  platform::KeysWithoutEcho nothing(pipe.read_end());
}

}  // namespace
