// DOS text-mode file streams: carriage returns are dropped, a Ctrl-Z byte ends
// the file, and positions are byte offsets in the file. Reading is buffered;
// the control bytes that end or shorten a read are mapped once a block, so
// that short reads cost no search of their own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/host_file.h"

namespace platform {

class TextStream {
 public:
  // Opens a regular file for reading, its name found in any case (see
  // host_file.h); nullptr when it can't be opened, and then `failure`, when
  // given, says which name failed and why.
  static std::unique_ptr<TextStream> open(const std::string& path, HostFile* failure = nullptr);
  // A stream over bytes held in memory (tests, fuzzing).
  static std::unique_ptr<TextStream> from_bytes(std::string bytes);

  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // Reads at most max_chars characters into buf, which holds max_chars + 1
  // bytes, stopping after a newline, and terminates the text. Returns the
  // count read. A read that finds no character at all leaves buf unchanged
  // and returns 0; meeting the end of the file sets eof().
  std::size_t read_line(char* buf, std::size_t max_chars);

  // The same read as read_line(buf, max_chars) without keeping the text:
  // returns its first character (0 to 255), or -1 when it found none.
  int skip_line(std::size_t max_chars);

  // A read of at most one character, as read_line(buf, 1) would do it: the
  // character (0 to 255), or -1 when the read found none.
  int read_char() {
    if (pos_ < next_control_) return static_cast<unsigned char>(buf_[pos_++]);
    return read_char_searching();
  }

  // The byte offset of the next character to be read.
  std::int64_t tell() const { return buf_offset_ + static_cast<std::int64_t>(pos_); }
  // Moves to a byte offset and clears the end-of-file indicator.
  bool seek(std::int64_t offset);

  bool eof() const { return eof_; }
  // A read of the file failed; the stream then acts as if it had ended.
  bool failed() const { return failed_; }

 private:
  TextStream(int fd, std::string bytes);
  bool fill();
  // The position in buf_ of the next control byte (0x00 to 0x1A, which
  // holds the newline, the carriage return and the Ctrl-Z) at or after pos_,
  // len_ when the block has none. The answer is kept and stays right while
  // pos_ has not passed it, so each byte is looked at once.
  std::size_t next_control();
  std::size_t search_control() const;
  // Marks the control bytes of the block in controls_, and its end.
  void map_controls();
  // The first Ctrl-Z of the block before `end`, or `end`.
  std::size_t ctrl_z_before(std::size_t end) const;
  int read_char_searching();
  // read_line and skip_line: the read, copied into buf unless it is null.
  std::size_t read(char* buf, std::size_t max_chars, int& first);

  int fd_;  // -1 for a stream over memory
  std::vector<char> buf_;
  std::size_t len_ = 0;  // valid bytes in buf_
  std::size_t pos_ = 0;  // next byte in buf_
  std::int64_t buf_offset_ = 0;  // file offset of buf_[0]
  bool eof_ = false;
  bool failed_ = false;
  std::size_t next_control_ = 0;  // see next_control()
  // One bit a byte of buf_: set for the control bytes and for position len_,
  // so that every search ends.
  std::vector<std::uint64_t> controls_;
};

// Reads up to `size` bytes from the start of a regular file, its name found
// in any case, into out. Returns the count read, or -1 when the file can't be
// opened.
long read_binary_prefix(const std::string& path, void* out, std::size_t size);

}  // namespace platform
