#include "platform/text_stream.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cerrno>
#include <cstring>

#include "platform/program_exit.h"
#include "platform/signals.h"

namespace platform {

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
constexpr std::uint64_t kAll = ~std::uint64_t{0};

// The bits of a word from `from` up (from < 64).
std::uint64_t bits_from(std::size_t from) { return kAll << from; }
// The bits of a word below `below` (below <= 64).
std::uint64_t bits_below(std::size_t below) { return below >= 64 ? kAll : ~(kAll << below); }
// The bits of a word above bit `bit`.
std::uint64_t bits_above(std::size_t bit) { return bit >= 63 ? 0 : kAll << (bit + 1); }
std::size_t highest_bit(std::uint64_t bits) {
  return 63 - static_cast<std::size_t>(__builtin_clzll(bits));
}
std::size_t lowest_bit(std::uint64_t bits) { return static_cast<std::size_t>(__builtin_ctzll(bits)); }
std::size_t count_bits(std::uint64_t bits) { return static_cast<std::size_t>(__builtin_popcountll(bits)); }

// One bit for each of the 64 bytes at p that equals c.
std::uint64_t scalar_mask(const unsigned char* p, unsigned char c) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 64; ++i)
    if (p[i] == c) bits |= std::uint64_t{1} << i;
  return bits;
}

#if defined(__x86_64__) && defined(__GNUC__)
const bool has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

__attribute__((target("avx2"))) std::uint64_t avx2_mask(__m256i lo, __m256i hi, __m256i c) {
  auto lo_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(lo, c)));
  auto hi_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(hi, c)));
  return (std::uint64_t{hi_bits} << 32) | lo_bits;
}

__attribute__((target("avx2"))) std::uint64_t avx2_byte_mask(const unsigned char* p,
                                                             unsigned char c) {
  return avx2_mask(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                   _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)),
                   _mm256_set1_epi8(static_cast<char>(c)));
}

// The newline, carriage-return and Ctrl-Z bits of `words` words of 64 bytes.
__attribute__((target("avx2"))) void avx2_map(const unsigned char* p, std::size_t words,
                                              std::uint64_t* newlines, std::uint64_t* returns,
                                              std::uint64_t* ctrl_zs) {
  const __m256i nl = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  const __m256i z = _mm256_set1_epi8(kCtrlZ);
  for (std::size_t w = 0; w < words; ++w) {
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + w * 64));
    __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + w * 64 + 32));
    newlines[w] = avx2_mask(lo, hi, nl);
    returns[w] = avx2_mask(lo, hi, cr);
    ctrl_zs[w] = avx2_mask(lo, hi, z);
  }
}
#endif

std::uint64_t byte_mask(const unsigned char* p, unsigned char c) {
#if defined(__x86_64__) && defined(__GNUC__)
  if (has_avx2) return avx2_byte_mask(p, c);
#endif
  return scalar_mask(p, c);
}

}  // namespace

TextStream::TextStream(int fd, const std::string& bytes)
    : fd_(fd), buf_(fd < 0 ? bytes.size() : kBlockSize) {
  if (fd_ < 0) {
    std::memcpy(buf_.data(), bytes.data(), bytes.size());
    len_ = bytes.size();
  }
  map_controls();
  next_control_ = search_control();
}

TextStream::~TextStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<TextStream> TextStream::open(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  return std::unique_ptr<TextStream>(new TextStream(fd, {}));
}

std::unique_ptr<TextStream> TextStream::from_bytes(const std::string& bytes) {
  return std::unique_ptr<TextStream>(new TextStream(-1, bytes));
}

bool TextStream::fill() {
  if (fd_ < 0 || failed_) return false;
  buf_offset_ += static_cast<std::int64_t>(len_);
  pos_ = 0;
  len_ = 0;
  map_controls();
  next_control_ = search_control();
  for (;;) {
    // Once a block, however the file reads: an endless or a huge empty
    // file still ends on a signal.
    if (int sig = pending_termination()) throw ProgramExit{128 + sig};
    ssize_t got = ::read(fd_, buf_.data(), kBlockSize);
    if (got > 0) {
      len_ = static_cast<std::size_t>(got);
      ++blocks_read_;
      map_controls();
      next_control_ = search_control();
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    return false;
  }
}

void TextStream::map_controls() {
  // The whole words of bytes, the last one padded with plain bytes; and one
  // more word when len_ falls on a word's start, for the bit at len_.
  const std::size_t byte_words = (len_ + 63) / 64;
  const std::size_t words = len_ / 64 + 1;
  if (controls_.size() < words) {
    controls_.resize(words);
    newlines_.resize(words);
    returns_.resize(words);
  }
  std::memset(buf_.data() + len_, ' ', byte_words * 64 - len_);
  const auto* p = reinterpret_cast<const unsigned char*>(buf_.data());
  std::uint64_t* ctrl_zs = controls_.data();
#if defined(__x86_64__) && defined(__GNUC__)
  if (has_avx2) {
    avx2_map(p, byte_words, newlines_.data(), returns_.data(), ctrl_zs);
  } else
#endif
  {
    for (std::size_t w = 0; w < byte_words; ++w) {
      newlines_[w] = scalar_mask(p + w * 64, '\n');
      returns_[w] = scalar_mask(p + w * 64, '\r');
      ctrl_zs[w] = scalar_mask(p + w * 64, kCtrlZ);
    }
  }
  if (byte_words < words) newlines_[byte_words] = returns_[byte_words] = ctrl_zs[byte_words] = 0;
  ctrl_z_ = len_;
  for (std::size_t w = 0; w < words; ++w) {
    if (ctrl_z_ == len_ && ctrl_zs[w] != 0) ctrl_z_ = w * 64 + lowest_bit(ctrl_zs[w]);
    controls_[w] = ctrl_zs[w] | newlines_[w] | returns_[w];
  }
  controls_[len_ / 64] |= std::uint64_t{1} << (len_ % 64);
}

std::size_t TextStream::search_control() const {
  std::size_t w = pos_ / 64;
  std::uint64_t bits = controls_[w] & bits_from(pos_ % 64);
  while (bits == 0) bits = controls_[++w];
  return w * 64 + lowest_bit(bits);
}

std::size_t TextStream::next_control() {
  if (next_control_ < pos_) next_control_ = search_control();
  return next_control_;
}

std::size_t TextStream::read(char* buf, std::size_t max_chars, int& first) {
  std::size_t count = 0;
  first = -1;
  const char* block = buf_.data();
  while (count < max_chars) {
    if (pos_ == len_) {
      if (!fill()) {
        eof_ = true;
        break;
      }
      block = buf_.data();
    }
    // The plain characters up to the next control byte or the count.
    std::size_t control = next_control();
    std::size_t end = std::min(control, pos_ + (max_chars - count));
    if (end > pos_) {
      if (count == 0) first = static_cast<unsigned char>(block[pos_]);
      if (buf) std::memcpy(buf + count, block + pos_, end - pos_);
      count += end - pos_;
      pos_ = end;
    }
    if (pos_ == len_ || pos_ != control || count == max_chars) continue;
    char c = block[pos_];
    if (c == kCtrlZ) {
      // The file ends here; the Ctrl-Z stays unread, so every later read
      // meets it again.
      eof_ = true;
      break;
    }
    ++pos_;
    if (c == '\r') {
      // Dropped; a newline right behind it is taken at once.
      if (pos_ < len_ && block[pos_] == '\n') c = block[pos_++];
      else continue;
    }
    if (count == 0) first = static_cast<unsigned char>(c);
    if (buf) buf[count] = c;
    ++count;
    if (c == '\n') break;
  }
  if (buf && (count > 0 || max_chars == 0)) buf[count] = '\0';
  return count;
}

int TextStream::read_char_searching() {
  if (pos_ < len_ && pos_ < next_control()) return static_cast<unsigned char>(buf_.data()[pos_++]);
  return skip_line(1);
}

std::size_t TextStream::read_line(char* buf, std::size_t max_chars) {
  int first;
  return read(buf, max_chars, first);
}

int TextStream::skip_line(std::size_t max_chars) {
  int first;
  read(nullptr, max_chars, first);
  return first;
}

std::int64_t TextStream::skip_to_line_starting(char first, std::size_t piece_chars) {
  // The reads from here fall into pieces: each ends after a newline or at its
  // piece_chars-th character, carriage returns not counted. So a character
  // starts a read when the characters before it on its line (since the last
  // newline, or since here) are a multiple of piece_chars; and that read
  // starts at the carriage returns right in front of the character.
  const auto wanted = static_cast<unsigned char>(first);
  std::size_t line_chars = 0;  // on the line so far, modulo piece_chars
  std::int64_t returns_before = 0;  // carriage returns right before the next byte
  for (;;) {
    if (pos_ == len_ && !fill()) {
      eof_ = true;
      return -1;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(buf_.data());
    const std::size_t end = ctrl_z_;
    for (std::size_t w = pos_ / 64; w * 64 < end; ++w) {
      const std::uint64_t valid = bits_from(w * 64 < pos_ ? pos_ % 64 : 0) &
                                  bits_below(end - w * 64);
      const std::uint64_t newlines = newlines_[w] & valid;
      const std::uint64_t returns = returns_[w] & valid;
      const std::uint64_t chars = valid & ~returns;
      for (std::uint64_t hits = byte_mask(p + w * 64, wanted) & valid; hits != 0;
           hits &= hits - 1) {
        const std::size_t bit = lowest_bit(hits);
        const std::uint64_t before = bits_below(bit);
        const std::uint64_t line_start = newlines & before;
        const std::size_t on_line =
            line_start != 0 ? count_bits(chars & before & bits_above(highest_bit(line_start)))
                            : line_chars + count_bits(chars & before);
        if (on_line % piece_chars != 0) continue;
        // Not a carriage return, or outside this search: where the run of
        // carriage returns in front of the character begins.
        const std::uint64_t stops = ~returns & before;
        const std::int64_t run = stops != 0 ? static_cast<std::int64_t>(bit - 1 - highest_bit(stops))
                                            : static_cast<std::int64_t>(bit) + returns_before;
        const std::int64_t start = buf_offset_ + static_cast<std::int64_t>(w * 64 + bit) - run;
        pos_ = w * 64 + bit;
        skip_line(piece_chars);
        return start;
      }
      if (newlines != 0) {
        line_chars = count_bits(chars & bits_above(highest_bit(newlines))) % piece_chars;
      } else {
        line_chars = (line_chars + count_bits(chars)) % piece_chars;
      }
      const std::uint64_t stops = valid & ~returns;
      returns_before = stops != 0 ? static_cast<std::int64_t>(count_bits(returns & bits_above(highest_bit(stops))))
                                  : returns_before + static_cast<std::int64_t>(count_bits(valid));
    }
    pos_ = end;
    if (end < len_) {
      eof_ = true;  // at a Ctrl-Z
      return -1;
    }
  }
}

bool TextStream::seek(std::int64_t offset) {
  if (offset < 0) return false;
  eof_ = false;
  bool in_block = offset >= buf_offset_ && offset <= buf_offset_ + static_cast<std::int64_t>(len_);
  if (in_block || fd_ < 0) {
    // Past the end of a memory stream there is nothing more to read; past a
    // Ctrl-Z of this block the file has ended there.
    pos_ = in_block ? static_cast<std::size_t>(offset - buf_offset_) : len_;
    pos_ = std::min(pos_, ctrl_z_);
    next_control_ = search_control();
    return true;
  }
  if (::lseek(fd_, offset, SEEK_SET) < 0) return false;
  buf_offset_ = offset;
  pos_ = 0;
  len_ = 0;
  map_controls();
  next_control_ = search_control();
  return true;
}

long read_binary_prefix(const std::string& path, void* out, std::size_t size) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  std::size_t total = 0;
  auto* dst = static_cast<char*>(out);
  while (total < size) {
    ssize_t got = ::read(fd, dst + total, size - total);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return static_cast<long>(total);
}

}  // namespace platform
