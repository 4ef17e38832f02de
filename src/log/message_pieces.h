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

#if defined(__SSE2__)
// The first 16 * kChunks bytes of a short text, its terminator among them,
// kept in registers for building masks: 2 chunks when the text ends within
// the first 32 bytes, as most do, else 4.
template <std::size_t kChunks>
class ShortText {
  static_assert(kChunks == 2 || kChunks == 4);

 public:
  ShortText(const __m128i (&chunks)[kChunks], std::size_t end) : end_(end) {
    for (std::size_t i = 0; i < kChunks; ++i) chunks_[i] = chunks[i];
  }

  // Where the first zero byte stands (below 16 * kChunks).
  std::size_t end() const { return end_; }

  // Where any of the characters Cs stands, up to the end at least (the
  // bits past it may be set or clear).
  template <char... Cs>
  CharMask where() const {
    CharMask m = bits<Cs...>(0) | bits<Cs...>(1) << 16;
    if constexpr (kChunks == 4) m |= bits<Cs...>(2) << 32 | bits<Cs...>(3) << 48;
    return m;
  }

 private:
  template <char... Cs>
  CharMask bits(std::size_t chunk) const {
    return static_cast<unsigned>(_mm_movemask_epi8(CharClass<Cs...>::hits(chunks_[chunk])));
  }
  __m128i chunks_[kChunks];
  std::size_t end_;
};

namespace message_pieces_detail {
inline __m128i chunk_at(const char* text) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(text));
}
inline unsigned zeros_of(__m128i low, __m128i high) {
  const __m128i zero = _mm_setzero_si128();
  return static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(low, zero))) |
         static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(high, zero))) << 16;
}
}  // namespace message_pieces_detail

// on_short(text) with the ShortText of `line` (64 bytes readable) when its
// first zero byte lies among the first 64, else on_other().
template <class OnShort, class OnOther>
[[gnu::always_inline]] inline void read_short_text(const char* line, OnShort on_short,
                                                   OnOther on_other) {
  using message_pieces_detail::chunk_at;
  using message_pieces_detail::zeros_of;
  const __m128i low[2] = {chunk_at(line), chunk_at(line + 16)};
  if (const unsigned zeros = zeros_of(low[0], low[1]); zeros != 0)
    return on_short(ShortText<2>(low, static_cast<std::size_t>(__builtin_ctz(zeros))));
  const __m128i all[4] = {low[0], low[1], chunk_at(line + 32), chunk_at(line + 48)};
  if (const unsigned zeros = zeros_of(all[2], all[3]); zeros != 0)
    return on_short(ShortText<4>(all, 32 + static_cast<std::size_t>(__builtin_ctz(zeros))));
  on_other();
}
#else
// The same without vector registers: the text where it stands.
template <std::size_t kChunks>
class ShortText {
 public:
  ShortText(const char* text, std::size_t end) : text_(text), end_(end) {}
  std::size_t end() const { return end_; }
  template <char... Cs>
  CharMask where() const {
    CharMask m = 0;
    for (std::size_t i = 0; i < kShortTextLimit; ++i)
      if (CharClass<Cs...>::has(text_[i])) m |= CharMask{1} << i;
    return m;
  }

 private:
  const char* text_;
  std::size_t end_;
};

template <class OnShort, class OnOther>
inline void read_short_text(const char* line, OnShort on_short, OnOther on_other) {
  const std::size_t end = strnlen(line, kShortTextLimit);
  if (end < kShortTextLimit) return on_short(ShortText<4>(line, end));
  on_other();
}
#endif

// strnlen(text, most) for most below 32, with 32 bytes readable at text.
inline std::size_t text_length_within(const char* text, std::size_t most) {
#if defined(__SSE2__)
  using message_pieces_detail::chunk_at;
  const unsigned zeros = message_pieces_detail::zeros_of(chunk_at(text), chunk_at(text + 16));
  return static_cast<std::size_t>(__builtin_ctz(zeros | (1u << most)));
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

// The first characters of a text (at most 4) as one word to store: a
// prefix written with one move, the bytes past it overwritten by what
// follows it.
struct TextPrefix {
  std::uint32_t word = 0;
  std::size_t length = 0;
  constexpr TextPrefix() = default;
  constexpr explicit TextPrefix(const char* text) {
    for (; text[length] != '\0'; ++length) {
      word |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[length])) << (8 * length);
    }
  }
};

// A text built in a field from a prefix and pieces of a short text. The
// caller makes sure the field holds them all: a short text's pieces and
// separators together are shorter than 64 characters.
class PieceWriter {
 public:
  template <std::size_t N>
  explicit PieceWriter(char (&field)[N]) : at_(field), end_(field + N) {}
  // The text begun with a prefix.
  template <std::size_t N>
  PieceWriter(char (&field)[N], TextPrefix prefix) : at_(field + prefix.length), end_(field + N) {
    static_assert(N >= sizeof prefix.word);
    std::memcpy(field, &prefix.word, sizeof prefix.word);
  }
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
