// DOS text-mode file streams: carriage returns are dropped, a Ctrl-Z byte ends
// the file, and positions are byte offsets in the file. Reading is buffered;
// each byte of a block is searched at most once for each of the newline, the
// carriage return and the Ctrl-Z, however short the reads.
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

  // A read of at most one character, as read_line(buf, 1) would do it: the
  // character (0 to 255), or -1 when the read found none.
  int read_char() {
    if (pos_ < next_cr_ && pos_ < next_ctrl_z_) return static_cast<unsigned char>(buf_[pos_++]);
    char c[2];
    return read_line(c, 1) == 1 ? static_cast<unsigned char>(c[0]) : -1;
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
  // The position in buf_ of the next byte c at or after pos_ (len_ when the
  // block has none). `cache` holds the last answer, which stays right while
  // pos_ has not passed it, so each byte is searched once.
  std::size_t next_of(char c, std::size_t& cache);
  std::size_t search(char c) const;
  // Searches afresh from pos_ (after a fill or a seek).
  void search_from_pos();

  int fd_;  // -1 for a stream over memory
  std::vector<char> buf_;
  std::size_t len_ = 0;  // valid bytes in buf_
  std::size_t pos_ = 0;  // next byte in buf_
  std::int64_t buf_offset_ = 0;  // file offset of buf_[0]
  bool eof_ = false;
  bool failed_ = false;
  // Where the next newline, carriage return and Ctrl-Z stand in buf_ (len_
  // for none), each right while pos_ has not passed it.
  std::size_t next_newline_ = 0;
  std::size_t next_cr_ = 0;
  std::size_t next_ctrl_z_ = 0;
};

// Reads up to `size` bytes from the start of a binary file into out.
// Returns the count read, or -1 when the file can't be opened.
long read_binary_prefix(const std::string& path, void* out, std::size_t size);

}  // namespace platform
