// SPDX-License-Identifier: MIT
// The reads an entry is made of, over the open log: a kind character is one
// read of one character, a line text one read of at most 82 characters
// (newline included; the rest of a longer line is read as the next line),
// and a header field one read of at most its width. Every read stops after
// a newline. At the end of the file a read takes nothing, and nothing of an
// earlier read is ever taken for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "files/text_stream.h"
#include "log/phrase_set.h"

namespace kestravo {

constexpr std::size_t kLineTextMax = 82;

// A line text: at most 82 characters and the terminator, and room for the
// phrase search to read past them.
using LineText = char[kLineTextMax + 1 + kLineSearchPadding];

// A line text where it lies: `length` characters, of which the first zero
// byte (if any) ends the text, followed by at least kLineSearchPadding
// bytes that may be read. A read line text (a LineText) is one, its
// newline counted; so is the text of a line read in place in the stream's
// block, its newline not counted: the byte at text[length] (a newline or a
// carriage return) then stands for it.
struct LineView {
  const char* text;
  std::size_t length;
  bool newline_after = false;
};

class EntryReader {
 public:
  explicit EntryReader(platform::TextStream& log) : log_(log) {}

  // The next character (0 to 255), or -1 at the end of the file.
  int read_kind() { return log_.read_char(); }

  // The line text after a kind character, and its length; empty at the
  // end of the file.
  std::size_t read_text(LineText& line) {
    // Most line texts end at a line end in the block, well within the
    // first kQuickCopy bytes: copied with one move of that fixed size
    // (the block is readable that far), then the newline and the
    // terminator put behind them as the read puts them.
    std::size_t length = 0;
    if (const char* text = log_.take_line(kLineTextMax, kQuickCopy, length)) {
      if (length + 2 <= kQuickCopy)
        std::memcpy(line, text, kQuickCopy);
      else
        std::memcpy(line, text, length);
      line[length] = '\n';
      line[length + 1] = '\0';
      return length + 1;
    }
    const std::size_t read = log_.read_line(line, kLineTextMax);
    if (read == 0) line[0] = '\0';
    return read;
  }

  // The line text after a kind character, read as read_text reads it but
  // left where it stands, when it ends at a line end in the stream's block;
  // the newline is not counted. Else the text is read into `line`.
  LineView read_text_view(LineText& line) {
    std::size_t length = 0;
    if (const char* text = log_.take_line(kLineTextMax, kLineSearchPadding, length))
      return {text, length, true};
    return {line, read_text(line), false};
  }

  // Reads the line text after a kind character without keeping it, then
  // passes over every following line whose kind's class (class_of) is in
  // `pass` likewise; returns the first kind not passed over (-1 at the end).
  int skip_texts(const unsigned char* class_of, std::uint32_t pass) {
    log_.skip_line(kLineTextMax);
    return log_.skip_lines_of_classes(class_of, pass, kLineTextMax);
  }

  // The next `count` characters when they are plain ones of the stream's
  // block, taken as reads of them would take them; else nullptr, nothing taken.
  const char* take_plain(std::size_t count) { return log_.take_plain(count); }

  // The read read_field(buf, width) makes, when it ends at a line end in
  // the stream's block: its characters before the line end left where
  // they stand (their count in `length`, kLineSearchPadding bytes readable
  // after them). nullptr otherwise, and nothing taken.
  const char* take_field_to_line_end(std::size_t width, std::size_t& length) {
    return log_.take_line(width, kLineSearchPadding, length);
  }

  // One read of at most `width` characters into buf (width + 1 bytes);
  // returns the count read, 0 at the end of the file (buf unchanged then).
  std::size_t read_field(char* buf, std::size_t width) { return log_.read_line(buf, width); }

 private:
  static constexpr std::size_t kQuickCopy = 64;
  static_assert(kQuickCopy <= sizeof(LineText));
  platform::TextStream& log_;
};

}  // namespace kestravo
