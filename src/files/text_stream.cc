// SPDX-License-Identifier: MIT
#include "files/text_stream.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdint>
#if defined(__x86_64__)
#include <immintrin.h>
#endif
#include <cerrno>
#include <cstring>

#include "system/program_exit.h"
#include "system/signals.h"

namespace platform {

namespace {
constexpr std::size_t kBlockSize = 64 * 1024;
constexpr char kCtrlZ = 0x1A;
constexpr std::uint64_t kAll = ~std::uint64_t{0};

// The bits of a word from `from` up (from < 64).
std::uint64_t bits_from(std::size_t from) { return kAll << from; }
// The bits of a word below `below` (below <= 64).
std::uint64_t bits_below(std::size_t below) { return below >= 64 ? kAll : ~(kAll << below); }
std::size_t highest_bit(std::uint64_t bits) {
  return 63 - static_cast<std::size_t>(__builtin_clzll(bits));
}
std::size_t count_bits(std::uint64_t bits) { return static_cast<std::size_t>(__builtin_popcountll(bits)); }

// One bit for each of the 64 bytes at p that equals c.
std::uint64_t scalar_mask(const unsigned char* p, unsigned char c) {
  std::uint64_t bits = 0;
  for (std::size_t i = 0; i < 64; ++i)
    if (p[i] == c) bits |= std::uint64_t{1} << i;
  return bits;
}

// Writes the position of each bit of `bits`, a word of the map whose first
// byte is at `base`, at `out` on; returns the end of what it wrote.
[[gnu::noinline]] std::size_t* write_each_position(std::uint64_t bits, std::size_t base,
                                                    std::size_t* out) {
  for (; bits != 0; bits &= bits - 1)
    *out++ = base + static_cast<std::size_t>(__builtin_ctzll(bits));
  return out;
}

// The same, for words of which most have no bit or one.
inline std::size_t* write_positions(std::uint64_t bits, std::size_t base, std::size_t* out) {
  if (bits == 0) return out;
  *out = base + static_cast<std::size_t>(__builtin_ctzll(bits));
  bits &= bits - 1;
  if (bits != 0) [[unlikely]]
    return write_each_position(bits, base, out + 1);
  return out + 1;
}

// From word w on, the words up to `end` whose positions surely fit in
// [at, room_end): as many as 64 a word.
inline std::size_t words_with_room(std::size_t w, std::size_t end, const std::size_t* at,
                                   const std::size_t* room_end) {
  return std::min(end, w + static_cast<std::size_t>(room_end - at) / 64);
}

#if defined(__x86_64__) && defined(__GNUC__)
// AVX2 for mapping the control bytes of a block.
const bool cpu_has_avx2 = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));
bool has_avx2 = cpu_has_avx2;

// Writes a word of 64 bits as the two 32-bit masks of its halves, low half
// first: two stores instead of a shift and a merge.
inline void store_halves(std::uint64_t* word, std::uint32_t low, std::uint32_t high) {
  static_assert(std::endian::native == std::endian::little);
  std::memcpy(reinterpret_cast<char*>(word), &low, sizeof low);
  std::memcpy(reinterpret_cast<char*>(word) + sizeof low, &high, sizeof high);
}

// In the table of line ends below: no byte that a look-up is compared with.
constexpr char kNone = static_cast<char>(0x80);

// The newline and carriage-return bits of 32 bytes, with kWanted their bits
// of `eq` too; their Ctrl-Z bytes are gathered in any_z.
template <bool kWanted>
__attribute__((target("avx2"), always_inline)) inline void avx2_map_half(
    const unsigned char* at, __m256i line_ends, __m256i z, __m256i eq, __m256i& any_z,
    std::uint32_t& control_bits, std::uint32_t& equal_bits) {
  const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
  any_z = _mm256_or_si256(any_z, _mm256_cmpeq_epi8(bytes, z));
  const __m256i ends = _mm256_cmpeq_epi8(_mm256_shuffle_epi8(line_ends, bytes), bytes);
  control_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(ends));
  if constexpr (kWanted)
    equal_bits = static_cast<std::uint32_t>(_mm256_movemask_epi8(_mm256_cmpeq_epi8(bytes, eq)));
}

// Word w of the maps.
template <bool kWanted>
__attribute__((target("avx2"), always_inline)) inline void avx2_map_word(
    const unsigned char* p, std::size_t w, __m256i line_ends, __m256i z, __m256i eq,
    __m256i& any_z, std::uint64_t* controls, std::size_t*& wanted_at) {
  std::uint32_t bits[2];
  std::uint32_t equal[2] = {};
  avx2_map_half<kWanted>(p + w * 64, line_ends, z, eq, any_z, bits[0], equal[0]);
  avx2_map_half<kWanted>(p + w * 64 + 32, line_ends, z, eq, any_z, bits[1], equal[1]);
  store_halves(controls + w, bits[0], bits[1]);
  if constexpr (kWanted)
    wanted_at = write_positions(std::uint64_t{equal[1]} << 32 | equal[0], w * 64, wanted_at);
}

// The newline and carriage-return bits of words of 64 bytes of the block at
// p, from word w on up to `end`, and with kWanted the positions of
// the bytes equal to `wanted` in the same pass, written at `wanted_at` on
// while there is room for all a word may have (up to room_end): w is left
// at the first word not mapped. True when there is a Ctrl-Z.
template <bool kWanted>
__attribute__((target("avx2"))) bool avx2_map(const unsigned char* p, std::size_t& w,
                                              std::size_t end, std::uint64_t* controls,
                                              unsigned char wanted, std::size_t*& wanted_at,
                                              const std::size_t* room_end) {
  // A newline and a carriage return differ in their low four bits, so one
  // table look-up by those bits gives back the byte itself for those two
  // and for no other byte: kNone (0x80) at every other place, which no byte
  // below 0x80 equals, and a byte from 0x80 up looks up 0.
  const __m256i line_ends = _mm256_setr_epi8(
      kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, '\n', kNone, kNone, '\r',
      kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, kNone, '\n', kNone,
      kNone, '\r', kNone, kNone);
  const __m256i z = _mm256_set1_epi8(kCtrlZ);
  const __m256i eq = _mm256_set1_epi8(static_cast<char>(wanted));
  __m256i any_z = _mm256_setzero_si256();
  std::size_t* at = wanted_at;
  std::size_t word = w;
  for (;;) {
    const std::size_t stop = kWanted ? words_with_room(word, end, at, room_end) : end;
    if (word == stop) break;
    // Two words a turn: half the loop's own steps.
    for (; word + 2 <= stop; word += 2) {
      avx2_map_word<kWanted>(p, word, line_ends, z, eq, any_z, controls, at);
      avx2_map_word<kWanted>(p, word + 1, line_ends, z, eq, any_z, controls, at);
    }
    if (word < stop) avx2_map_word<kWanted>(p, word++, line_ends, z, eq, any_z, controls, at);
  }
  w = word;
  wanted_at = at;
  return !_mm256_testz_si256(any_z, any_z);
}

#endif

// The bits of word w that lie in [from, to) (w * 64 < to, w >= from / 64).
std::uint64_t range_bits(std::size_t w, std::size_t from, std::size_t to) {
  return bits_from(w == from / 64 ? from % 64 : 0) & bits_below(to - w * 64);
}

// Takes the candidates from `at` on while each lies in [from, from + count)
// right after a newline, writing low_base plus its position at `out` on;
// returns the first that does not. A loop of its own, kept out of line,
// so that all it works with stays in registers.
[[gnu::noinline]] std::size_t take_after_newlines(const std::size_t*& at, const char* block,
                                                  std::size_t from, std::size_t count,
                                                  std::uint32_t low_base, std::uint32_t*& out) {
  const std::size_t* next_at = at;
  std::uint32_t* next = out;
  std::size_t candidate;
  for (;;) {
    candidate = *next_at++;
    if (candidate - from >= count || block[candidate - 1] != '\n') break;
    *next++ = low_base + static_cast<std::uint32_t>(candidate);
  }
  at = next_at;
  out = next;
  return candidate;
}

// The starts right after a newline among the candidates in [lowest, end) of
// a block, those in the 4 GiB that `lowest` is in: gathered in `run` (room
// for all the block's candidates) by the low words of their offsets, and
// appended to the index a run at a time.
class NewlineStarts {
 public:
  NewlineStarts(OffsetList& starts, std::uint32_t* run, const char* block,
                std::int64_t block_offset, std::size_t lowest, std::size_t end)
      : starts_(starts),
        run_(run),
        block_(block),
        block_offset_(static_cast<std::uint64_t>(block_offset)),
        high_((block_offset_ + lowest) >> 32),
        low_base_(static_cast<std::uint32_t>(block_offset_)),
        lowest_(lowest) {
    const std::uint64_t in_span = ((high_ + 1) << 32) - block_offset_;
    const std::size_t stop = static_cast<std::size_t>(std::min<std::uint64_t>(end, in_span));
    count_ = stop > lowest ? stop - lowest : 0;
  }

  // Takes the candidates from `at` on while each is one of those starts;
  // returns the first that is not.
  std::size_t take(const std::size_t*& at) {
    std::uint32_t* out = run_ + size_;
    const std::size_t candidate = take_after_newlines(at, block_, lowest_, count_, low_base_, out);
    size_ = static_cast<std::size_t>(out - run_);
    if (size_ > 0)
      resume_ = static_cast<std::size_t>(((high_ << 32) | run_[size_ - 1]) - block_offset_) + 1;
    return candidate;
  }

  // Appends the run gathered so far.
  void append() {
    starts_.append_low_words(high_, run_, size_);
    appended_ += size_;
    run_ += size_;
    size_ = 0;
  }

  // Just past the last start taken; 0 before any.
  std::size_t resume() const { return resume_; }
  // How many starts have been appended.
  std::size_t appended() const { return appended_; }

 private:
  OffsetList& starts_;
  std::uint32_t* run_;
  const char* block_;
  std::uint64_t block_offset_;
  std::uint64_t high_;  // offset >> 32 of all the starts gathered
  std::uint32_t low_base_;
  std::size_t lowest_;
  std::size_t count_;  // the starts lie in [lowest_, lowest_ + count_)
  std::size_t resume_ = 0;
  std::size_t appended_ = 0;
  std::size_t size_ = 0;
};

}  // namespace

TextStream::TextStream(int fd, const std::string& bytes)
    : fd_(fd), buf_((fd < 0 ? bytes.size() : kBlockSize) + kPaddingBytes) {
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

std::unique_ptr<TextStream> TextStream::open(const std::string& path, HostFile* failure) {
  HostFile file = open_host_file(path);
  if (file.fd < 0) {
    if (failure) *failure = std::move(file);
    return nullptr;
  }
  std::unique_ptr<TextStream> stream(new TextStream(file.fd, {}));
  stream->path_ = std::move(file.path);
  return stream;
}

std::unique_ptr<TextStream> TextStream::from_bytes(const std::string& bytes) {
  return std::unique_ptr<TextStream>(new TextStream(-1, bytes));
}

std::unique_ptr<TextStream> TextStream::share() const {
  if (fd_ < 0) return from_bytes(std::string(buf_.data(), len_));
  // The streams never move the descriptor's own offset (see fill), so they
  // may share it.
  const int fd = ::fcntl(fd_, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return nullptr;
  std::unique_ptr<TextStream> stream(new TextStream(fd, {}));
  stream->path_ = path_;
  return stream;
}

std::int64_t TextStream::size() const {
  if (fd_ < 0) return static_cast<std::int64_t>(len_);
  struct stat st {};
  if (::fstat(fd_, &st) != 0) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool TextStream::fill() {
  if (fd_ < 0 || failed_) return false;
  if (watch_) scan_watch();
  buf_offset_ += static_cast<std::int64_t>(len_);
  pos_ = 0;
  len_ = 0;
  map_controls();
  next_control_ = search_control();
  for (;;) {
    // Once a block, however the file reads: an endless or a huge empty
    // file still ends on a signal.
    if (int sig = pending_termination()) throw ProgramExit{128 + sig};
    // Read at the stream's own offset, so that shared descriptors keep
    // their streams apart.
    ssize_t got = ::pread(fd_, buf_.data(), kBlockSize, buf_offset_);
    if (got > 0) {
      len_ = static_cast<std::size_t>(got);
      ++blocks_read_;
      map_controls();
      next_control_ = search_control();
      if (block_hook_) block_hook_();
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
  // Three words more, never consulted, so that a search may take the four
  // words from any word of the block at once (control_from).
  if (controls_.size() < words + 3) controls_.resize(words + 3);
  std::memset(buf_.data() + len_, ' ', byte_words * 64 - len_ + kPaddingBytes);
  const auto* p = reinterpret_cast<const unsigned char*>(buf_.data());
  bool any_ctrl_z = false;
  // A watch searches the block for its byte: mapped in the same pass, its
  // positions written while there is room for them, the room made larger
  // when a stretch of the block has so many that it runs out.
  wanted_mapped_ = watch_ ? watch_->wanted : -1;
  wanted_count_ = 0;
  for (std::size_t w = 0; w < byte_words;) {
    std::size_t* at = nullptr;
    const std::size_t* room_end = nullptr;
    if (watch_) {
      // Room for a word's positions at least, and len_ after the last.
      if (wanted_at_.size() < wanted_count_ + 64 + 1)
        wanted_at_.resize(std::max<std::size_t>(2 * wanted_at_.size(), 4096 + 1));
      at = wanted_at_.data() + wanted_count_;
      room_end = wanted_at_.data() + wanted_at_.size() - 1;
    }
#if defined(__x86_64__) && defined(__GNUC__)
    if (has_avx2) {
      any_ctrl_z |=
          watch_ ? avx2_map<true>(p, w, byte_words, controls_.data(), watch_->wanted, at, room_end)
                 : avx2_map<false>(p, w, byte_words, controls_.data(), 0, at, room_end);
    } else
#endif
    {
      const std::size_t stop = watch_ ? words_with_room(w, byte_words, at, room_end) : byte_words;
      for (; w < stop; ++w) {
        controls_[w] = scalar_mask(p + w * 64, '\n') | scalar_mask(p + w * 64, '\r');
        any_ctrl_z |= scalar_mask(p + w * 64, kCtrlZ) != 0;
        if (watch_) at = write_positions(scalar_mask(p + w * 64, watch_->wanted), w * 64, at);
      }
    }
    if (watch_) wanted_count_ = static_cast<std::size_t>(at - wanted_at_.data());
  }
  if (watch_) {
    if (wanted_at_.size() == wanted_count_) wanted_at_.resize(wanted_count_ + 1);
    wanted_at_[wanted_count_++] = len_;
  }
  if (byte_words < words) controls_[byte_words] = 0;
  ctrl_z_ = any_ctrl_z ? static_cast<std::size_t>(
                             static_cast<const char*>(std::memchr(p, kCtrlZ, len_)) -
                             buf_.data())
                       : len_;
  // No byte behind the first Ctrl-Z is ever read, so its bit is the only
  // one a Ctrl-Z needs.
  controls_[ctrl_z_ / 64] |= std::uint64_t{1} << (ctrl_z_ % 64);
  controls_[len_ / 64] |= std::uint64_t{1} << (len_ % 64);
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

std::size_t TextStream::read_line_searching(char* buf, std::size_t max_chars) {
  int first;
  return read(buf, max_chars, first);
}

int TextStream::skip_line(std::size_t max_chars) {
  int first;
  read(nullptr, max_chars, first);
  return first;
}

std::int64_t TextStream::skip_to_line_starting(char first, std::size_t piece_chars) {
  const auto wanted = static_cast<unsigned char>(first);
  ReadState at;
  for (;;) {
    if (pos_ == len_ && !fill()) {
      eof_ = true;
      return -1;
    }
    const std::size_t end = ctrl_z_;
    const std::size_t found = find_read_start(pos_, end, wanted, piece_chars, at);
    pos_ = found;
    if (found < end) {
      const std::int64_t start = tell() - at.returns_before;
      skip_line(piece_chars);
      return start;
    }
    if (end < len_) {
      eof_ = true;  // at a Ctrl-Z
      return -1;
    }
  }
}

void TextStream::watch_line_starts(char first, std::size_t piece_chars, OffsetList& starts,
                                   std::int64_t limit) {
  reached_watch_limit_ = false;
  watch_ = std::make_unique<Watch>(
      Watch{static_cast<unsigned char>(first), piece_chars, &starts, tell(), limit});
}

// The rule, written once. Reads of at most `piece` characters fall one after
// another: each ends after a newline or at its piece-th character, carriage
// returns dropped and not counted, and the next starts right behind it. So
// a read starts at a character when the characters before it on its line
// (since its last newline, or since the search began) are a multiple of the
// piece; the read then starts at the carriage returns right in front of it.
// pass_bytes carries that count (modulo the piece) and the run of carriage
// returns over bytes of the block before its first Ctrl-Z.
void TextStream::pass_bytes(std::size_t from, std::size_t to, std::size_t piece,
                            ReadState& at) const {
  if (from >= to) return;
  const char* p = buf_.data();
  // One plain character, as a candidate is: the count grows by one.
  if (to == from + 1 && (controls_[from / 64] >> (from % 64) & 1) == 0) {
    at.line_chars = at.line_chars + 1 < piece ? at.line_chars + 1 : 0;
    at.returns_before = 0;
    return;
  }
  // Bytes that end in a newline, as those before a line start mostly do:
  // the line after it has no characters yet, and no carriage return.
  if (p[to - 1] == '\n') {
    at.line_chars = 0;
    at.returns_before = 0;
    return;
  }
  // The last newline of the bytes ends the line before it: the last of
  // their control bytes that is one.
  std::size_t line_from = from;
  for (std::size_t w = (to - 1) / 64 + 1; w-- > from / 64 && line_from == from;) {
    for (std::uint64_t bits = controls_[w] & range_bits(w, from, to); bits != 0;) {
      const std::size_t at_byte = w * 64 + highest_bit(bits);
      if (p[at_byte] == '\n') {
        line_from = at_byte + 1;
        at.line_chars = 0;
        break;
      }
      bits ^= std::uint64_t{1} << (at_byte % 64);
    }
  }
  // Behind the last newline and before the first Ctrl-Z, the control bytes
  // are carriage returns.
  std::size_t returns = 0;
  for (std::size_t w = line_from / 64; w * 64 < to; ++w)
    returns += count_bits(controls_[w] & range_bits(w, line_from, to));
  // A division only where the count reaches the piece: most do not.
  const std::size_t chars = at.line_chars + (to - line_from - returns);
  at.line_chars = chars < piece ? chars : chars % piece;
  std::size_t run = to;
  while (run > from && p[run - 1] == '\r') --run;
  at.returns_before = run == from ? at.returns_before + static_cast<std::int64_t>(to - from)
                                  : static_cast<std::int64_t>(to - run);
}

// The block search only finds candidates, the bytes equal to `wanted`
// (memchr, which is vectorised); pass_bytes decides which of them starts a read.
std::size_t TextStream::find_read_start(std::size_t from, std::size_t end, unsigned char wanted,
                                        std::size_t piece, ReadState& at) const {
  const char* p = buf_.data();
  std::size_t passed = from;
  while (passed < end) {
    const void* hit = std::memchr(p + passed, wanted, end - passed);
    if (hit == nullptr) break;
    const auto candidate = static_cast<std::size_t>(static_cast<const char*>(hit) - p);
    pass_bytes(passed, candidate, piece, at);
    if (at.line_chars == 0) return candidate;
    pass_bytes(candidate, candidate + 1, piece, at);
    passed = candidate + 1;
  }
  pass_bytes(passed, end, piece, at);
  return end;
}

std::size_t TextStream::note_read_starts(std::size_t from, std::size_t end) {
  Watch& w = *watch_;
  if (from >= end) return 0;
  const char* p = buf_.data();
  // The positions of the block's bytes equal to the one wanted, mapped with
  // the block's control bytes; a watch begun in a block mapped before it
  // maps the block again.
  if (wanted_mapped_ != w.wanted) map_controls();
  std::size_t noted = 0;
  std::size_t passed = from;  // `state` holds at this byte
  ReadState state = w.state;
  // The wanted byte is a plain character: right after one, the line holds one.
  const ReadState after_start{std::size_t{1 < w.piece ? 1u : 0u}, 0};
  OffsetList& starts = *w.starts;

  // Most candidates stand right after a newline, where a read always starts:
  // no carriage return before it, none of the line's characters. Those past
  // `from` are taken in runs (a newline before `from` may lie outside the
  // watch; and when the wanted byte is a newline itself, the one before it
  // may be a candidate: then none is). Every other candidate is carried
  // over by pass_bytes, the run before it appended first.
  if (run_.size() < wanted_count_) run_.resize(wanted_count_);
  NewlineStarts runs(starts, run_.data(), p, buf_offset_, from + 1,
                     w.wanted == '\n' ? from + 1 : end);
  // Past the last start taken, `state` holds as after_start.
  const auto catch_up = [&] {
    if (runs.resume() > passed) {
      passed = runs.resume();
      state = after_start;
    }
  };
  // The positions end with len_ (>= end), where the search for candidates stops.
  const std::size_t* at =
      std::lower_bound(wanted_at_.data(), wanted_at_.data() + wanted_count_, from);
  for (;;) {
    const std::size_t candidate = runs.take(at);
    if (candidate >= end) break;
    catch_up();
    pass_bytes(passed, candidate, w.piece, state);
    if (state.line_chars != 0) {
      pass_bytes(candidate, candidate + 1, w.piece, state);
      passed = candidate + 1;
      continue;
    }
    runs.append();
    starts.push_back(buf_offset_ + static_cast<std::int64_t>(candidate) - state.returns_before);
    ++noted;
    state = after_start;
    passed = candidate + 1;
  }
  runs.append();
  noted += runs.appended();
  catch_up();
  pass_bytes(passed, end, w.piece, state);
  w.state = state;
  return noted;
}

bool TextStream::scan_watch() {
  Watch& w = *watch_;
  const std::int64_t block_end = buf_offset_ + static_cast<std::int64_t>(len_);
  if (w.at < buf_offset_ || w.at >= block_end) return false;
  const auto from = static_cast<std::size_t>(w.at - buf_offset_);
  // The search ends at the first Ctrl-Z, or at the limit when that comes first.
  const bool limit_first = w.limit - buf_offset_ <= static_cast<std::int64_t>(ctrl_z_);
  const std::size_t end =
      limit_first ? static_cast<std::size_t>(std::max(w.limit - buf_offset_, w.at - buf_offset_))
                  : ctrl_z_;
  if (from > end) return false;
  const bool noted = note_read_starts(from, end) > 0;
  w.at = buf_offset_ + static_cast<std::int64_t>(end);
  if (limit_first) {
    reached_watch_limit_ = true;
    watch_.reset();
  } else if (end < len_) {
    watch_.reset();  // nothing after a Ctrl-Z is ever read
  }
  return noted;
}

bool TextStream::watch_next() {
  while (watch_) {
    if (scan_watch()) return true;
    if (!watch_) break;
    pos_ = len_;
    if (!fill()) {
      eof_ = true;
      watch_.reset();
    }
  }
  return false;
}

// The first control byte at or after q (<= len_). The four words of the map
// from q's on are taken at once and the first that holds a bit is chosen
// without a branch: how far the next line end is comes in no order.
[[gnu::always_inline]] inline std::size_t TextStream::control_from(std::size_t q) const {
  constexpr std::uint64_t kTop = std::uint64_t{1} << 63;
  const std::uint64_t* word = controls_.data() + q / 64;
  const std::size_t shift = q % 64;
  const std::uint64_t x0 = word[0] >> shift;
  const std::uint64_t x1 = word[1];
  const std::uint64_t x2 = word[2];
  const std::uint64_t x3 = word[3];
  // With the top bit set, a word's count is right whenever it holds a bit.
  const std::size_t d0 = static_cast<std::size_t>(__builtin_ctzll(x0 | kTop));
  const std::size_t d1 = 64 - shift + static_cast<std::size_t>(__builtin_ctzll(x1 | kTop));
  const std::size_t d2 = 128 - shift + static_cast<std::size_t>(__builtin_ctzll(x2 | kTop));
  const std::size_t d3 = 192 - shift + static_cast<std::size_t>(__builtin_ctzll(x3 | kTop));
  // Chosen by masks: a compiler turns a chain of choices into branches.
  const std::size_t in2 = std::size_t{0} - static_cast<std::size_t>(x2 != 0);
  const std::size_t in1 = std::size_t{0} - static_cast<std::size_t>(x1 != 0);
  const std::size_t in0 = std::size_t{0} - static_cast<std::size_t>(x0 != 0);
  std::size_t d = (d2 & in2) | (d3 & ~in2);
  d = (d1 & in1) | (d & ~in1);
  d = (d0 & in0) | (d & ~in0);
  if ((x0 | x1 | x2 | x3) != 0) return q + d;
  std::size_t w = q / 64 + 4;
  while (controls_[w] == 0) ++w;
  return w * 64 + static_cast<std::size_t>(__builtin_ctzll(controls_[w]));
}

void TextStream::pass_over_plain_lines(const unsigned char* class_of, std::uint32_t pass,
                                       std::size_t text_chars) {
  const char* block = buf_.data();
  const std::size_t piece = text_chars + 1;  // a kind and its text
  std::size_t p = pos_;
  std::size_t control = next_control();
  const auto passes = [&](std::size_t at) {
    return (pass >> class_of[static_cast<unsigned char>(block[at])]) & 1u;
  };
  // The first kind alone first: most runs are short, ended by a line of a
  // kind not passed over.
  while (p < control && passes(p) != 0) {
    // Kinds stand at p, p + piece and p + 2 piece while before the control.
    // A line with a kind further on, a piece that would start at the
    // control, an end other than a newline or a carriage return and a
    // newline, and a kind not passed over are left to the general way.
    const std::size_t n = control - p;
    if (n >= 3 * piece || n == piece || n == 2 * piece) break;
    const bool return_newline = block[control] == '\r' && block[control + 1] == '\n';
    if (!return_newline && block[control] != '\n') break;
    // Read whether there or not (at the control then), and let pass when not.
    const unsigned second = passes(std::min(p + piece, control)) | unsigned{n <= piece};
    const unsigned third = passes(std::min(p + 2 * piece, control)) | unsigned{n <= 2 * piece};
    if ((second & third) == 0) break;
    p = control + (return_newline ? 2 : 1);
    control = control_from(p);
  }
  pos_ = p;
  next_control_ = control;
}

int TextStream::skip_lines_of_classes(const unsigned char* class_of, std::uint32_t pass,
                                      std::size_t text_chars) {
  for (;;) {
    pass_over_plain_lines(class_of, pass, text_chars);
    // The general way, a kind at a time: plain characters up to the next
    // control byte, a kind and its text stepped over together while the
    // text ends before the control.
    const char* block = buf_.data();
    const std::size_t control = next_control();
    if (pos_ < control) {
      const auto c = static_cast<unsigned char>(block[pos_++]);
      if (((pass >> class_of[c]) & 1u) == 0) return c;
      if (control - pos_ >= text_chars) {
        pos_ += text_chars;
        continue;
      }
      // The text ends at the control byte: a newline, or a carriage return
      // and a newline, end the read with it (it is shorter than its count).
      if (control < len_ && block[control] == '\n')
        pos_ = control + 1;
      else if (control + 1 < len_ && block[control] == '\r' && block[control + 1] == '\n')
        pos_ = control + 2;
      else
        skip_line(text_chars);
      continue;
    }
    const int c = read_char();
    if (c < 0 || ((pass >> class_of[c]) & 1u) == 0) return c;
    skip_line(text_chars);
  }
}

bool use_vector_search(bool on) {
#if defined(__x86_64__) && defined(__GNUC__)
  const bool was = has_avx2;
  has_avx2 = on && cpu_has_avx2;
  return was;
#else
  (void)on;
  return false;
#endif
}

bool TextStream::seek_outside_block(std::int64_t offset) {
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
  if (watch_) scan_watch();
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
    if (got <= 0) break;
    total += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return static_cast<long>(total);
}

}  // namespace platform
