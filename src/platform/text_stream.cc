/*
 * Turns the bytes of a file, or a string held in memory, into DOS text one block at a time. After
 * a block is loaded, one bit is set for each byte up to 0x1A and one more for the block's end, and
 * reads copy the plain stretches between those bits whole. The position, length, bit map and kept
 * search result all describe the same block, so code that replaces the block or moves the position
 * back must renew them before the next read. A memory stream is a single block that is never
 * refilled.
 */
#include "platform/text_stream.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cerrno>
#include <cstring>

namespace platform {

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;

}  // namespace

TextStream::TextStream(int fd, std::string bytes) : fd_(fd) {
  if (fd_ < 0) {
    buf_.assign(bytes.begin(), bytes.end());
    len_ = buf_.size();
  } else {
    buf_.resize(kBlockSize);
    // The map needs one bit more than the block has bytes: a full block puts its end mark at bit
    // 65536, which is bit 0 of word 1024.
    controls_.resize(kBlockSize / 64 + 1);
  }
  map_controls();
  next_control_ = search_control();
}

TextStream::~TextStream() {
  if (fd_ >= 0) ::close(fd_);
}

std::unique_ptr<TextStream> TextStream::open(const std::string& path, HostFile* failure) {
  HostFile file = open_host_file(path);
  if (file.fd < 0) {
    if (failure) *failure = std::move(file);
    return nullptr;
  }
  return std::unique_ptr<TextStream>(new TextStream(file.fd, {}));
}

std::unique_ptr<TextStream> TextStream::from_bytes(std::string bytes) {
  return std::unique_ptr<TextStream>(new TextStream(-1, std::move(bytes)));
}

bool TextStream::fill() {
  if (fd_ < 0 || failed_) return false;
  // Adding the old length before it is cleared keeps tell() unchanged across the refill: offset 0
  // with pos_ 65536 becomes offset 65536 with pos_ 0. The empty block is mapped before reading, so
  // the end of the file or an error leaves a consistent state.
  buf_offset_ += static_cast<std::int64_t>(len_);
  pos_ = 0;
  len_ = 0;
  map_controls();
  next_control_ = search_control();
  for (;;) {
    ssize_t got = ::read(fd_, buf_.data(), buf_.size());
    if (got > 0) {
      len_ = static_cast<std::size_t>(got);
      map_controls();
      next_control_ = search_control();
      return true;
    }
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) failed_ = true;
    return false;
  }
}

#if defined(__x86_64__) && defined(__GNUC__)
namespace {
// Sixty-four bytes a word where the processor has AVX2: a byte is a control
// byte when min(byte, 0x1A) is the byte itself. Returns the count of bytes
// mapped, a multiple of 64.
__attribute__((target("avx2"))) std::size_t map_controls_avx2(const unsigned char* p,
                                                               std::size_t len,
                                                               std::uint64_t* words) {
  const __m256i highest = _mm256_set1_epi8(kCtrlZ);
  std::size_t i = 0;
  for (; i + 64 <= len; i += 64) {
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i));
    __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + i + 32));
    // The mask is made unsigned before it is widened; as a negative int, its bit 31 would spread
    // over the upper half of the word.
    auto lo_mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(lo, highest), lo)));
    auto hi_mask = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_min_epu8(hi, highest), hi)));
    words[i / 64] = (std::uint64_t{hi_mask} << 32) | lo_mask;
  }
  return i;
}
const bool has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
}  // namespace
#endif

void TextStream::map_controls() {
  std::size_t words = len_ / 64 + 1;
  if (controls_.size() < words) controls_.resize(words);
  const auto* p = reinterpret_cast<const unsigned char*>(buf_.data());
  std::size_t mapped = 0;
#if defined(__x86_64__) && defined(__GNUC__)
  if (has_avx2) mapped = map_controls_avx2(p, len_, controls_.data());
#endif
  // Takes the bytes the vector code left, or the whole block without it. With len_ 130, the vector
  // code fills words 0 and 1, this loop builds word 2 from bytes 128 and 129, and the end mark
  // becomes its bit 2. Assigning the word clears what an earlier block left there.
  for (std::size_t w = mapped / 64; w < words; ++w) {
    std::uint64_t bits = 0;
    std::size_t end = std::min(len_, (w + 1) * 64);
    for (std::size_t i = w * 64; i < end; ++i)
      if (p[i] <= kCtrlZ) bits |= std::uint64_t{1} << (i % 64);
    controls_[w] = bits;
  }
  controls_[len_ / 64] |= std::uint64_t{1} << (len_ % 64);
}

std::size_t TextStream::ctrl_z_before(std::size_t end) const {
  for (std::size_t w = 0; w * 64 < end; ++w) {
    for (std::uint64_t bits = controls_[w]; bits != 0; bits &= bits - 1) {
      std::size_t i = w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
      // seek passes an end no greater than len_, so the end mark returns here before buf_ is read
      // at len_.
      if (i >= end) return end;
      if (buf_[i] == kCtrlZ) return i;
    }
  }
  return end;
}

std::size_t TextStream::search_control() const {
  std::size_t w = pos_ / 64;
  // Drops the bits below pos_: with pos_ 70, word 1 loses bits 0 to 5. The loop needs no bound,
  // because the end mark is never behind pos_.
  std::uint64_t bits = controls_[w] & (~std::uint64_t{0} << (pos_ % 64));
  while (bits == 0) bits = controls_[++w];
  return w * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
}

std::size_t TextStream::next_control() {
  if (next_control_ < pos_) next_control_ = search_control();
  return next_control_;
}

std::size_t TextStream::read(char* buf, std::size_t max_chars, int& first) {
  std::size_t count = 0;
  first = -1;
  while (count < max_chars) {
    if (pos_ == len_ && !fill()) {
      eof_ = true;
      break;
    }
    // The plain characters up to the next control byte or the count.
    std::size_t control = next_control();
    std::size_t end = std::min(control, pos_ + (max_chars - count));
    if (end > pos_) {
      if (count == 0) first = static_cast<unsigned char>(buf_[pos_]);
      if (buf) std::memcpy(buf + count, buf_.data() + pos_, end - pos_);
      count += end - pos_;
      pos_ = end;
    }
    // A full count leaves the control byte unread: with max_chars 2, "ab\r\n" gives "ab" and the
    // next read gives the newline alone. At the block's end there is no byte to examine, so the
    // loop goes back to refill.
    if (pos_ == len_ || pos_ != control || count == max_chars) continue;
    char c = buf_[pos_];
    if (c == kCtrlZ) {
      // The file ends here; the Ctrl-Z stays unread, so every later read
      // meets it again.
      eof_ = true;
      break;
    }
    ++pos_;
    if (c == '\r') {
      // Dropped; a newline right behind it is taken at once.
      if (pos_ < len_ && buf_[pos_] == '\n') c = buf_[pos_++];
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
  if (pos_ < len_ && pos_ < next_control()) return static_cast<unsigned char>(buf_[pos_++]);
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

bool TextStream::seek(std::int64_t offset) {
  if (offset < 0) return false;
  eof_ = false;
  // The block's end counts as inside it: the descriptor already stands there, so the next fill
  // carries on without an lseek.
  bool in_block = offset >= buf_offset_ && offset <= buf_offset_ + static_cast<std::int64_t>(len_);
  if (in_block || fd_ < 0) {
    // Past the end of a memory stream there is nothing more to read; past a
    // Ctrl-Z of this block the file has ended there.
    pos_ = in_block ? static_cast<std::size_t>(offset - buf_offset_) : len_;
    // With "ab", a Ctrl-Z and "cd" in memory, seek(4) leaves pos_ at 2, where the next read meets
    // the Ctrl-Z.
    pos_ = ctrl_z_before(pos_);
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
  const int fd = open_host_file(path).fd;
  if (fd < 0) return -1;
  std::size_t total = 0;
  auto* dst = static_cast<char*>(out);
  while (total < size) {
    ssize_t got = ::read(fd, dst + total, size - total);
    if (got < 0 && errno == EINTR) continue;
    // An error after opening ends the loop as the end of the file does, and the bytes read so far
    // are counted.
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return static_cast<long>(total);
}

}  // namespace platform
