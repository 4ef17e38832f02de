// SPDX-License-Identifier: MIT
// DOS text-mode file streams: carriage returns are dropped, a Ctrl-Z byte ends
// the file, and positions are byte offsets in the file. Reading is buffered;
// the bytes that end or shorten a read (newline, carriage return, Ctrl-Z) are
// mapped once a block, so that short reads cost no search of their own and a
// search for a line start steps through whole blocks.
//
// A pending termination signal ends every read of a file stream that needs a
// new block: it throws ProgramExit{128 + n}, as the key wait does, so no log
// of any size or kind keeps the program from stopping.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "files/host_file.h"
#include "system/cache_line.h"
#include "system/offset_list.h"
#include "files/page_buffer.h"

namespace platform {

// Aligned to a cache line, and so sized in whole lines: each thread of a
// threaded read writes its own stream at every line.
class alignas(kCacheLine) TextStream {
 public:
  // The bytes a stream of a file reads at a time, and what a stream about
  // to read its whole file, start to end, reads instead (read_long_blocks).
  static constexpr std::size_t kBlockBytes = 64 * 1024;
  static constexpr std::size_t kWholeFileBlockBytes = 256 * 1024;

  // Opens a regular file for reading, its name found in any case (see
  // host_file.h); nullptr when it can't be opened, and then `failure`, when
  // given, says which name failed and why.
  static std::unique_ptr<TextStream> open(const std::string& path, HostFile* failure = nullptr);
  // A stream over bytes held in memory (tests, fuzzing).
  static std::unique_ptr<TextStream> from_bytes(const std::string& bytes);
  // Another stream over the same open file (or a copy of the same bytes),
  // with its own buffer and position, at offset 0: streams of one file may
  // be read in different threads at once. nullptr when no descriptor is left.
  std::unique_ptr<TextStream> share() const;
  // From the next block the stream reads on, blocks of
  // kWholeFileBlockBytes (where there is memory for them): fewer, longer
  // reads for a stream about to read its file whole in one thread. The
  // stream keeps them. Nothing for a stream over memory, nor for one made
  // by share(): those read at once, each its part, in short blocks.
  void read_long_blocks();
  // The size of the file now (of the bytes for a stream over memory); -1
  // when it can't be had.
  std::int64_t size() const;
  // The open file and the name it was found under (a watch of a growing
  // log looks at both); -1 and "" for a stream over memory.
  int descriptor() const { return fd_; }
  const std::string& path() const { return path_; }

  ~TextStream();
  TextStream(const TextStream&) = delete;
  TextStream& operator=(const TextStream&) = delete;

  // Reads at most max_chars characters into buf, which holds max_chars + 1
  // bytes, stopping after a newline, and terminates the text. Returns the
  // count read. A read that finds no character at all leaves buf unchanged
  // and returns 0; meeting the end of the file sets eof().
  std::size_t read_line(char* buf, std::size_t max_chars) {
    // Most reads are plain characters of the block: copied at once.
    if (next_control_ >= pos_ && next_control_ - pos_ >= max_chars && max_chars > 0) {
      std::memcpy(buf, buf_.data() + pos_, max_chars);
      buf[max_chars] = '\0';
      pos_ += max_chars;
      return max_chars;
    }
    // Most other reads end at a newline (or a carriage return and a
    // newline) among the plain characters of the block: copied at once too.
    if (next_control_ >= pos_ && next_control_ - pos_ < max_chars && next_control_ < len_) {
      const std::size_t n = next_control_ - pos_;
      const char* block = buf_.data();
      if (const std::size_t after = after_line_end()) {
        std::memcpy(buf, block + pos_, n);
        buf[n] = '\n';
        buf[n + 1] = '\0';
        pos_ = after;
        return n + 1;
      }
    }
    return read_line_searching(buf, max_chars);
  }

  // The same read as read_line(buf, max_chars) when it ends at a newline (or
  // a carriage return and a newline) among the plain characters of the
  // block, and the block holds `readable_after` bytes from that line end on:
  // taken, and the characters before the line end returned in place, their
  // count in `length`. nullptr otherwise, and nothing taken.
  const char* take_line(std::size_t max_chars, std::size_t readable_after, std::size_t& length) {
    // The block is followed by kPaddingBytes blanks and more up to the
    // word boundary past len_ (map_controls). A control byte found before
    // pos_ makes the difference wrap to more than max_chars; one at len_
    // (none in the rest of the block) is a blank, no line end.
    if (next_control_ - pos_ >= max_chars ||
        (readable_after > kPaddingBytes &&
         next_control_ + readable_after > (len_ + 63) / 64 * 64 + kPaddingBytes))
      return nullptr;
    const std::size_t after = after_line_end();
    if (after == 0) return nullptr;
    const char* text = buf_.data() + pos_;
    length = next_control_ - pos_;
    pos_ = after;
    // The next line's kind is read next: its control byte is found now, so
    // that read is a plain one.
    next_control_ = search_control();
    return text;
  }

  // The next `count` characters, when none of them is a newline, carriage
  // return or Ctrl-Z and all are in the block read last: taken, as reads of them would
  // take them, and returned in place. nullptr otherwise, and nothing taken.
  const char* take_plain(std::size_t count) {
    if (next_control_ < pos_) next_control();
    if (next_control_ - pos_ < count) return nullptr;
    const char* run = buf_.data() + pos_;
    pos_ += count;
    return run;
  }

  // The same read as read_line(buf, max_chars) without keeping the text:
  // returns its first character (0 to 255), or -1 when it found none.
  int skip_line(std::size_t max_chars);

  // Steps from here as repeated skip_line(piece_chars) calls would, up to and
  // including the first read whose first character is `first`, and returns
  // the offset that read started at (tell() just before it). Returns -1 when
  // the file ends first: the stream is then where those reads would have
  // left it, with eof() set. So a line longer than piece_chars is taken in
  // pieces, each tested like a line of its own. piece_chars must be at least
  // 1. The `first` bytes are found by a vectorised search and the lines
  // between them passed over by the block's map of control bytes: the time
  // depends on how many `first` bytes the file holds, not on how many lines.
  std::int64_t skip_to_line_starting(char first, std::size_t piece_chars);

  // Line starts noted as the bytes pass, for one pass over a file that both
  // indexes it and reads what it indexed. From here on, every offset at
  // which a skip_to_line_starting(first, piece_chars) loop from here would
  // find a read beginning with `first` is appended to `starts` (which must
  // outlive the watch), in order, whatever reads the caller makes
  // meanwhile: each block is searched from where the watch stands before it
  // is left. While it watches, a seek goes only to offsets the watch has
  // passed. A Ctrl-Z or the end of the file ends the watch; so does reaching
  // `limit`, at which the search stops: only starts whose character lies
  // before it are noted, and reached_watch_limit() then says so.
  void watch_line_starts(char first, std::size_t piece_chars, OffsetList& starts,
                         std::int64_t limit = kNoLimit);
  static constexpr std::int64_t kNoLimit = INT64_MAX;
  // True once a watch has ended at its limit, before any Ctrl-Z or the end
  // of the file; false while it watches and after any other end.
  bool reached_watch_limit() const { return reached_watch_limit_; }
  // Searches on from where the watch stands until it notes more starts
  // (true: all those of the rest of a block), or the file ends (false; the
  // watch is over). When the watch stands past the block, the stream moves
  // on to it.
  bool watch_next();
  void end_watch() { watch_.reset(); }
  bool watching() const { return watch_ != nullptr; }

  // Called after each block read from the file: long work looks at the
  // clock there. Nothing by default.
  void on_each_block(std::function<void()> hook) { block_hook_ = std::move(hook); }

  // Passes over lines as "c = read_char(); while c is of a class in `pass`:
  // skip_line(text_chars), c = read_char()" would, and returns that last c
  // (-1 at the end of the file). class_of gives each byte value its class
  // (0 to 31); bit k of `pass` passes over the lines of class k. Lines of
  // plain characters are stepped over without a call each.
  int skip_lines_of_classes(const unsigned char* class_of, std::uint32_t pass,
                            std::size_t text_chars);

  // A read of at most one character, as read_line(buf, 1) would do it: the
  // character (0 to 255), or -1 when the read found none.
  int read_char() {
    if (pos_ < next_control_) return static_cast<unsigned char>(buf_.data()[pos_++]);
    // Right after a read that ended at a line end: the next control byte is
    // found in the map here, once a line.
    if (pos_ < len_ && next_control() > pos_) return static_cast<unsigned char>(buf_.data()[pos_++]);
    return read_char_searching();
  }

  // The byte offset of the next character to be read.
  std::int64_t tell() const { return buf_offset_ + static_cast<std::int64_t>(pos_); }
  // Moves to a byte offset and clears the end-of-file indicator.
  bool seek(std::int64_t offset) {
    // Most seeks are back over the one plain character read last (a pass
    // parses each entry after the read of its kind character that ended
    // the entry before): the control byte found for it is the next one.
    const std::size_t back = pos_ - 1;  // wraps at 0, and then is no byte
    if (offset == tell() - 1 && back < ctrl_z_ && next_control_ >= pos_ &&
        (controls_[back / 64] >> (back % 64) & 1) == 0) {
      eof_ = false;
      pos_ = back;
      return true;
    }
    // Most others are to a start in the block read last: no more than a
    // move and a search.
    if (offset >= buf_offset_ && offset - buf_offset_ <= static_cast<std::int64_t>(ctrl_z_)) {
      eof_ = false;
      pos_ = static_cast<std::size_t>(offset - buf_offset_);
      next_control_ = search_control();
      return true;
    }
    return seek_outside_block(offset);
  }

  bool eof() const { return eof_; }
  // How many blocks the file has been read in so far: a change tells a
  // long task that a step worth a look at the clock has been taken.
  std::uint64_t blocks_read() const { return blocks_read_; }
  // A read of the file failed; the stream then acts as if it had ended.
  bool failed() const { return failed_; }

 private:
  TextStream(int fd, const std::string& bytes);
  bool fill();
  // When the control byte at next_control_ (< len_) is a newline, or a
  // carriage return and a newline, the position right after them; else 0.
  std::size_t after_line_end() const {
    const char* block = buf_.data();
    // The two bytes at once (the byte at len_ is a blank of the padding):
    // a carriage return and a newline first, as the host ends its lines.
    std::uint16_t two;
    std::memcpy(&two, block + next_control_, sizeof two);
    if (two == kReturnNewline) return next_control_ + 2;
    if (block[next_control_] == '\n') return next_control_ + 1;
    return 0;
  }
  static constexpr std::uint16_t kReturnNewline = std::endian::native == std::endian::little
                                                      ? std::uint16_t{'\r' | '\n' << 8}
                                                      : std::uint16_t{'\r' << 8 | '\n'};
  // Every block is followed in its buffer by this many blanks.
  static constexpr std::size_t kPaddingBytes = 64;
  // The position in the block of the next newline, carriage return or
  // Ctrl-Z at or after pos_, len_ when the block has none. The answer is
  // kept and stays right while pos_ has not passed it, so each byte is
  // looked at once.
  std::size_t next_control() {
    if (next_control_ < pos_) next_control_ = search_control();
    return next_control_;
  }
  std::size_t search_control() const {
    std::size_t w = pos_ / 64;
    std::uint64_t bits = controls_[w] & (~std::uint64_t{0} << (pos_ % 64));
    while (bits == 0) bits = controls_[++w];
    return w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
  }
  // What search_control finds from q (<= len_) on, with no branch on how
  // far it lies within four words of the map.
  std::size_t control_from(std::size_t q) const;
  // Passes over the lines from pos_ on that skip_lines_of_classes would,
  // while each is plain: pos_ is left at the first kind it did not take.
  void pass_over_plain_lines(const unsigned char* class_of, std::uint32_t pass,
                             std::size_t text_chars);
  // Maps the control bytes of the block and finds its first Ctrl-Z.
  void map_controls();
  int read_char_searching();
  bool seek_outside_block(std::int64_t offset);
  std::size_t read_line_searching(char* buf, std::size_t max_chars);
  // read_line and skip_line: the read, copied into buf unless it is null.
  std::size_t read(char* buf, std::size_t max_chars, int& first);
  // Where a search for read starts stands: the characters of the line so
  // far, modulo the piece, and the carriage returns right before the next
  // byte (the first of which a read starting at that byte starts at).
  struct ReadState {
    std::size_t line_chars = 0;
    std::int64_t returns_before = 0;
  };
  // Carries `at` over block bytes [from, to) (at most the first Ctrl-Z):
  // the one rule for where reads of at most `piece` characters fall.
  void pass_bytes(std::size_t from, std::size_t to, std::size_t piece, ReadState& at) const;
  // The first byte `wanted` in [from, end) at which a read starts, `at`
  // carried to just before it; end (and `at` carried to it) when none does.
  std::size_t find_read_start(std::size_t from, std::size_t end, unsigned char wanted,
                              std::size_t piece, ReadState& at) const;
  // Searches the watched bytes of this block from where the watch stands,
  // noting the starts. True when it noted one.
  bool scan_watch();
  // Notes the read starts of the watched byte in block bytes [from, end),
  // the watch's state carried from `from` to `end`; returns how many.
  std::size_t note_read_starts(std::size_t from, std::size_t end);

  struct Watch {
    unsigned char wanted;
    std::size_t piece;
    OffsetList* starts;
    std::int64_t at;  // the next byte to search
    std::int64_t limit;  // where the search stops
    ReadState state{};  // as it stands at `at`
  };

  void lengthen_block();

  int fd_;  // -1 for a stream over memory
  std::size_t block_bytes_;  // read at a time; the bytes' size for a stream over memory
  bool long_blocks_wanted_ = false;  // read_long_blocks, until the next block
  bool shared_ = false;  // made by share()
  std::string path_;
  PageBuffer buf_;
  std::size_t len_ = 0;  // valid bytes in buf_
  std::size_t pos_ = 0;  // next byte in buf_
  std::int64_t buf_offset_ = 0;  // file offset of buf_[0]
  bool eof_ = false;
  bool failed_ = false;
  std::size_t next_control_ = 0;  // see next_control()
  std::uint64_t blocks_read_ = 0;
  std::size_t ctrl_z_ = 0;  // the first Ctrl-Z of the block, or len_
  // One bit a byte of the block, set for the newlines and carriage returns,
  // for the first Ctrl-Z (no byte behind it is ever read) and for position
  // len_ (so that every search ends).
  std::vector<std::uint64_t> controls_;
  std::unique_ptr<Watch> watch_;
  // The positions of the watched byte in the block, in order, and then len_
  // (wanted_count_ in all); mapped with the block's control bytes for the
  // byte wanted_mapped_ (-1: none).
  std::vector<std::size_t> wanted_at_;
  std::size_t wanted_count_ = 0;
  // Room for the low words of the starts a watch notes in a block.
  std::vector<std::uint32_t> run_;
  int wanted_mapped_ = -1;
  bool reached_watch_limit_ = false;
  std::function<void()> block_hook_;
};

// The byte searches use AVX2 where the processor has it. Tests turn it off
// to run the plain path on the same machine; returns the earlier setting.
bool use_vector_search(bool on);

// Reads up to `size` bytes from the start of a regular file, its name found
// in any case, into out. Returns the count read, or -1 when the file can't be
// opened.
long read_binary_prefix(const std::string& path, void* out, std::size_t size);

}  // namespace platform
