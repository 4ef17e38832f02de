// DOS text-mode file streams: carriage returns are dropped, a Ctrl-Z byte ends
// the file, and positions are byte offsets in the file. Reading is buffered;
// the newline search runs over whole blocks.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform {

class TextStream {
 public:
  // Opens a file for reading; nullptr when it can't be opened.
  static std::unique_ptr<TextStream> open(const std::string& path);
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
  // Where the readable bytes of buf_ end: at the first Ctrl-Z, if any.
  void find_limit();

  int fd_;  // -1 for a stream over memory
  std::vector<char> buf_;
  std::size_t len_ = 0;  // valid bytes in buf_
  std::size_t limit_ = 0;  // end of the readable bytes: len_, or a Ctrl-Z in buf_
  std::size_t pos_ = 0;  // next byte in buf_
  std::int64_t buf_offset_ = 0;  // file offset of buf_[0]
  bool eof_ = false;
  bool failed_ = false;
};

// Reads up to `size` bytes from the start of a binary file into out.
// Returns the count read, or -1 when the file can't be opened.
long read_binary_prefix(const std::string& path, void* out, std::size_t size);

}  // namespace platform
