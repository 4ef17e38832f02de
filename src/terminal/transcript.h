// SPDX-License-Identifier: MIT
// The program without a terminal: keys are the bytes of standard input, and
// each time the program waits for a key, and once at exit, the screen as it
// stands is written out as text, so that runs can be scripted and compared.
#pragma once

#include <termios.h>

#include <cstddef>
#include <string>

#include "system/cp437.h"
#include "system/delay.h"
#include "terminal/key_source.h"
#include "terminal/screen_model.h"
#include "system/write_all.h"

namespace platform {

// One page of a transcript: the 25 rows, glyph-mapped, trailing blanks
// removed, each ended by "\n", then a line holding only a form feed.
std::string transcript_page(const ScreenModel& screen, GlyphSet glyphs);

// Keys from a file descriptor, byte by byte (0 and a scan code stand for a
// cursor or function key); the page is written before each wait, and again
// for Ctrl-L, which is no key. A signal
// that ends the program throws ProgramExit{128 + n}, a page that can't be
// written ProgramExit{1}.
class TranscriptKeys : public KeySource {
 public:
  TranscriptKeys(const ScreenModel& screen, GlyphSet glyphs, int in_fd, int out_fd)
      : screen_(screen), glyphs_(glyphs), in_fd_(in_fd), out_fd_(out_fd) {}
  int read_key() override;
  // Writes the page as the screen stands now; false (and the failure noted
  // for the exit status) when standard output takes it no more.
  bool write_page();

 private:
  bool fill();

  const ScreenModel& screen_;
  GlyphSet glyphs_;
  int in_fd_;
  int out_fd_;
  unsigned char buf_[256];
  std::size_t len_ = 0;
  std::size_t pos_ = 0;
  bool ended_ = false;
  bool scan_code_next_ = false;  // the byte after a 0 is a scan code
};

// Keys read from a terminal one at a time without echo, for as long as this
// lives (and restored by a crash too); nothing is changed on a descriptor
// that is no terminal.
class KeysWithoutEcho {
 public:
  explicit KeysWithoutEcho(int fd);
  ~KeysWithoutEcho();
  KeysWithoutEcho(const KeysWithoutEcho&) = delete;
  KeysWithoutEcho& operator=(const KeysWithoutEcho&) = delete;

 private:
  int fd_;
  bool set_ = false;
  termios original_{};
};

// A pause is a wait like that for a key: its page is written, but nobody
// watches a transcript, so the time itself is skipped.
class TranscriptDelay : public Delay {
 public:
  explicit TranscriptDelay(TranscriptKeys& keys) : keys_(keys) {}
  void wait_ms(int) override { keys_.write_page(); }

 private:
  TranscriptKeys& keys_;
};

// Writes all of `bytes` to fd; false when the descriptor fails.
bool write_all(int fd, const std::string& bytes);

}  // namespace platform
