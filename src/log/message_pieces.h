// SPDX-License-Identifier: MIT
// The pieces of a short line text, found as a Splitter (splitter.h) would
// cut them, but from bit masks of the text's characters and without writing
// into the text. Most message lines are short: their whole text, its
// terminator included, lies in the first 64 bytes of the line buffer, so
// one 64-bit mask a character set covers it and each step is a few bit
// operations instead of a walk over the characters.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "log/char_classes.h"

namespace kestravo {

// Bit i of a mask stands for character i of a short text.
using CharMask = std::uint64_t;

// The bytes a short text and its terminator lie in.
constexpr std::size_t kShortTextLimit = 64;

// The first 64 bytes of a text, all readable, kept for building masks: the
// first 32 alone when the text ends among them, as most do.
class ShortText {
 public:
  explicit ShortText(const char* text) {
#if defined(__SSE2__)
    load(text, 0);
    load(text, 1);
    CharMask zeros = zeros_in(0) | zeros_in(1);
    wide_ = zeros == 0;
    if (wide_) {
      load(text, 2);
      load(text, 3);
      zeros = zeros_in(2) | zeros_in(3);
    }
    end_ = zeros != 0 ? static_cast<std::size_t>(__builtin_ctzll(zeros)) : kShortTextLimit;
#else
    text_ = text;
    end_ = strnlen(text, kShortTextLimit);
#endif
  }

  // Whether the text ends at a zero byte among the 64.
  bool is_short() const { return end_ < kShortTextLimit; }
  // Where the first zero byte stands; 64 when none is among the 64.
  std::size_t end() const { return end_; }

  // Where any of the characters Cs stands, up to the end at least (the
  // bits past it may be clear).
  template <char... Cs>
  CharMask where() const {
#if defined(__SSE2__)
    const CharMask narrow = matches<Cs...>(0) | matches<Cs...>(1);
    return wide_ ? narrow | matches<Cs...>(2) | matches<Cs...>(3) : narrow;
#else
    CharMask m = 0;
    for (std::size_t i = 0; i < kShortTextLimit; ++i)
      if (CharClass<Cs...>::has(text_[i])) m |= CharMask{1} << i;
    return m;
#endif
  }

 private:
#if defined(__SSE2__)
  void load(const char* text, std::size_t chunk) {
    chunks_[chunk] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16 * chunk));
  }
  static CharMask bits(__m128i hits, std::size_t chunk) {
    return static_cast<CharMask>(static_cast<unsigned>(_mm_movemask_epi8(hits))) << (16 * chunk);
  }
  CharMask zeros_in(std::size_t chunk) const {
    return bits(_mm_cmpeq_epi8(chunks_[chunk], _mm_setzero_si128()), chunk);
  }
  template <char... Cs>
  CharMask matches(std::size_t chunk) const {
    return bits(CharClass<Cs...>::hits(chunks_[chunk]), chunk);
  }
  __m128i chunks_[kShortTextLimit / 16];
  bool wide_;  // the text runs past the first 32 bytes
#else
  const char* text_;
#endif
  std::size_t end_;
};

// strnlen(text, most) for most below 32, with 32 bytes readable at text.
inline std::size_t text_length_within(const char* text, std::size_t most) {
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  const auto low = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text)), zero)));
  const auto high = static_cast<unsigned>(_mm_movemask_epi8(
      _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(text + 16)), zero)));
  return static_cast<std::size_t>(__builtin_ctz(low | (high << 16) | (1u << most)));
#else
  return strnlen(text, most);
#endif
}

// A piece, the characters from begin up to end (where the Splitter would
// write its terminator); an empty one is a missing piece.
struct Span {
  std::size_t begin = 0;
  std::size_t end = 0;
  std::size_t length() const { return end - begin; }
};

// The steps of a Splitter over a short text ending at `end` (below 64),
// each with the mask of its delimiter set; the terminator belongs to
// every set. A piece ends at a delimiter, which the Splitter overwrites,
// and the next step starts behind it: no step looks back, so the
// overwritten characters change nothing that follows.
class MaskSplitter {
 public:
  explicit MaskSplitter(std::size_t end) : end_bit_(CharMask{1} << end), from_(end_bit_ - 1) {}

  Span next(CharMask delims) { return piece(1, delims); }

  // Steps 1 to n, all with `delims`: piece n. Pieces are runs of
  // characters outside the set, so piece n starts at the n-th run start.
  Span piece(int n, CharMask delims) {
    const CharMask open = ~delims & from_;  // characters pieces are made of
    CharMask starts = open & ~(open << 1);
    for (int i = 1; i < n; ++i) starts &= starts - 1;
    if (starts == 0) {
      from_ = 0;  // no more pieces, for this step and every later one
      return {};
    }
    const auto begin = static_cast<std::size_t>(__builtin_ctzll(starts));
    // The first delimiter behind the piece or the terminator: whatever
    // the bits past the terminator say, the search stops there.
    const CharMask stops = (delims | end_bit_) & (~CharMask{0} << begin);
    const auto stop = static_cast<std::size_t>(__builtin_ctzll(stops));
    // The next step starts behind the delimiter; behind the terminator
    // nothing is left.
    from_ &= (~CharMask{0} << stop) << 1;
    return {begin, stop};
  }

 private:
  CharMask end_bit_;  // the terminator
  CharMask from_;     // where the next piece may be: behind the last, before the terminator
};

// Copies n characters, sizeof(Word) to twice that many, as two words that
// may overlap.
template <class Word>
inline void copy_as_two_words(char* dst, const char* src, std::size_t n) {
  Word head, tail;
  std::memcpy(&head, src, sizeof head);
  std::memcpy(&tail, src + n - sizeof tail, sizeof tail);
  std::memcpy(dst, &head, sizeof head);
  std::memcpy(dst + n - sizeof tail, &tail, sizeof tail);
}

// Copies n characters (fewer than 64), writing no byte beyond them.
inline void copy_piece(char* dst, const char* src, std::size_t n) {
  if (n >= 16) {
#if defined(__SSE2__)
    for (std::size_t i = 0; i + 16 < n; i += 16)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + n - 16),
                     _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + n - 16)));
#else
    std::memcpy(dst, src, n);
#endif
  } else if (n >= 8) {
    copy_as_two_words<std::uint64_t>(dst, src, n);
  } else if (n >= 4) {
    copy_as_two_words<std::uint32_t>(dst, src, n);
  } else if (n >= 2) {
    copy_as_two_words<std::uint16_t>(dst, src, n);
  } else if (n == 1) {
    dst[0] = src[0];
  }
}

// A text built in a field from a prefix and pieces of a short text. The
// caller makes sure the field holds them all: a short text's pieces and
// separators together are shorter than 64 characters.
class PieceWriter {
 public:
  template <std::size_t N>
  explicit PieceWriter(char (&field)[N]) : at_(field), end_(field + N) {}
  void add(const char* text, std::size_t n) {
    copy_piece(at_, text, n);
    at_ += n;
  }
  // The same for characters of a line text, which has 16 bytes readable
  // from any place of a short text: most pieces are short and far from the
  // field's end, and are copied sixteen bytes at once, the ones past the
  // piece overwritten later or left behind the terminator.
  void add_from_line(const char* text, std::size_t n) {
#if defined(__SSE2__)
    if (n <= 16 && end_ - at_ >= 16) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(at_),
                       _mm_loadu_si128(reinterpret_cast<const __m128i*>(text)));
      at_ += n;
      return;
    }
#endif
    add(text, n);
  }
  void add(const char* line, Span piece) { add_from_line(line + piece.begin, piece.length()); }
  void add(char c) { *at_++ = c; }
  ~PieceWriter() { *at_ = '\0'; }

  PieceWriter(const PieceWriter&) = delete;
  PieceWriter& operator=(const PieceWriter&) = delete;

 private:
  char* at_;
  const char* end_;
};

}  // namespace kestravo
